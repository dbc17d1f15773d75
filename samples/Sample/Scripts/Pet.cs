// The pet counts the seconds it spends in the garden (a coroutine) and eats
// what the house sends it (a message); its status says the latest of both.
using System.Collections;
using NorvaEngine;

public class Pet : MonoBehaviour
{
    const int kSecondsToCount = 4;

    // For the text on screen; not a field of the scene.
    public string status { get; private set; }

    void Awake()
    {
        status = "in the house";
    }

    void Start()
    {
        status = "in the garden";
        StartCoroutine(CountSeconds());
    }

    IEnumerator CountSeconds()
    {
        for (int second = 1; second <= kSecondsToCount; ++second)
        {
            yield return new WaitForSeconds(1f);
            Debug.Log("Pet: " + second + " second(s) in the garden");
            status = second + " second(s) in the garden";
        }
    }

    void Feed(int apples)
    {
        Debug.Log("Pet: the " + name + " ate " + apples + " apples from the house");
        status = "ate " + apples + " apples";
    }
}
