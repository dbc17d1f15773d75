// Stands in for the sample's Pet in a damaged copy of the sample: its Awake
// throws. The other scripts are the sample's own.
using System;
using NorvaEngine;

public class Pet : MonoBehaviour
{
    // What the sample's text on screen shows of the pet.
    public string status { get { return "refuses to wake up"; } }

    void Awake()
    {
        throw new InvalidOperationException("the pet refuses to wake up");
    }

    void Feed(int apples)
    {
        Debug.Log("Pet: the " + name + " ate " + apples + " apples from the house");
    }
}
