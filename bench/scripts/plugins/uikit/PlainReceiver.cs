// A script component that only counts the click's messages it receives.
using NorvaEngine;

public class PlainReceiver : MonoBehaviour
{
    public int received;

    void UiPress(bool pressed) { ++received; }
    void UiClick() { ++received; }
    void UiSelect(bool selected) { ++received; }
}
