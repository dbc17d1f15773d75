// Takes the pet out of the house: parents it to the garden and moves it to its
// spot (both set in the scene description).
using NorvaEngine;

public class Gardener : MonoBehaviour
{
    public Transform pet;
    public Vector3 spot;

    void Start()
    {
        Debug.Log("Gardener: the " + pet.name + " is in the " + pet.parent.name);
        pet.parent = transform;
        pet.position = spot;
        Debug.Log("Gardener: moved the " + pet.name + " to the " + pet.parent.name + " at " + pet.position);
    }
}
