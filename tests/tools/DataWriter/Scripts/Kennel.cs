// Script classes for the data writer's script-field tests.
using System;
using NorvaEngine;

[Serializable]
public class Collar
{
    public int size = 2;
    public string tag = "none";
}

public class Kennel : MonoBehaviour
{
    public int dogs = 1;
    public float width = 1.5f;
    public string label = "kennel";
    public Vector3 door;
    public Collar collar = new Collar();
    public int[] bowls = new int[0];
    public Transform yard;
    public GameObject keeper;
    int hidden = 7;

    public int Hidden { get { return hidden; } }
}
