// The house rings its bell every second (a repeating invoke); at the first ring
// it sends the pet its food (a message from one object to another), as many
// apples as the scene description gives.
using NorvaEngine;

public class House : MonoBehaviour
{
    public int apples = 1;
    int rings;

    void Start()
    {
        InvokeRepeating("RingBell", 0.5f, 1f);
    }

    void RingBell()
    {
        ++rings;
        Debug.Log("House: the bell rings (" + rings + ")");
        if (rings == 1)
            FindObjectOfType<Pet>().gameObject.SendMessage("Feed", apples);
    }
}
