// The text in the screen's corner: the run's number and the pet's status.
using NorvaEngine;

public class StatusText : MonoBehaviour
{
    public Pet pet;

    void Update()
    {
        GetComponent<GUIText>().text = "run " + RunCounter.runs + "\nPet: " + pet.status;
    }
}
