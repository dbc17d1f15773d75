// Takes the pet out of the house: parents it to the garden and moves it.
using NorvaEngine;

public class Gardener : MonoBehaviour
{
    void Start()
    {
        Transform pet = FindObjectOfType<Pet>().transform;
        Debug.Log("Gardener: the " + pet.name + " is in the " + pet.parent.name);
        pet.parent = transform;
        pet.position = new Vector3(2f, 0f, -1f);
        Debug.Log("Gardener: moved the " + pet.name + " to the " + pet.parent.name + " at " + pet.position);
    }
}
