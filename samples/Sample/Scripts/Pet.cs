// The pet counts the seconds it spends in the garden (a coroutine) and eats
// what the house sends it (a message).
using System.Collections;
using NorvaEngine;

public class Pet : MonoBehaviour
{
    const int kSecondsToCount = 4;

    void Start()
    {
        StartCoroutine(CountSeconds());
    }

    IEnumerator CountSeconds()
    {
        for (int second = 1; second <= kSecondsToCount; ++second)
        {
            yield return new WaitForSeconds(1f);
            Debug.Log("Pet: " + second + " second(s) in the garden");
        }
    }

    void Feed(int apples)
    {
        Debug.Log("Pet: the " + name + " ate " + apples + " apples from the house");
    }
}
