// Shows or hides another object, with its children, when clicked.
using NorvaEngine;

public class UIClickActivator : MonoBehaviour
{
    public GameObject target;
    public bool state = true;

    void UiClick() { HandleClick(); }

    public void HandleClick()
    {
        if (target != null)
            UITools.SetActive(target, state);
    }
}
