// Plays a clip through the kit's sound player on one pointer event, or when
// code asks; a push button on the object that is not interactable silences it.
using System;
using NorvaEngine;

public class UISoundTrigger : MonoBehaviour
{
    public AudioClip clip;
    public UISoundCondition condition = UISoundCondition.Click;
    [NonSerialized] bool lastState;
    public float volume = 1f;
    public float pitch = 1f;

    [NonSerialized] UIPushButton button;

    bool CanPlay()
    {
        if (!enabled)
            return false;
        if (button == null)
            button = GetComponent<UIPushButton>();
        return button == null || button.GetInteractable();
    }

    void UiHover(bool over) { HandleHover(over); }
    void UiPress(bool pressed) { HandlePress(pressed); }
    void UiClick() { HandleClick(); }
    void UiSelect(bool selected) { HandleSelect(selected); }

    public void HandleHover(bool over)
    {
        if (condition == UISoundCondition.PointerEnter)
        {
            if (lastState == over)
                return;
            lastState = over;
        }
        if (((over && condition == UISoundCondition.PointerEnter) || (!over && condition == UISoundCondition.PointerLeave)) && CanPlay())
            Play();
    }

    public void HandlePress(bool pressed)
    {
        if (condition == UISoundCondition.Press)
        {
            if (lastState == pressed)
                return;
            lastState = pressed;
        }
        if (((pressed && condition == UISoundCondition.Press) || (!pressed && condition == UISoundCondition.Release)) && CanPlay())
            Play();
    }

    public void HandleClick()
    {
        if (condition == UISoundCondition.Click && CanPlay())
            Play();
    }

    public void HandleSelect(bool selected)
    {
        if ((!selected || UICamera.activeScheme == UIInputScheme.PadInput) && CanPlay())
            HandleHover(selected);
    }

    public void Play() { UITools.PlaySound(clip, volume, pitch); }
}
