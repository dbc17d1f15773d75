// Binds the slider on its object to the kit's global sound volume.
using NorvaEngine;

public class UIVolumeControl : MonoBehaviour
{
    UIValueSlider slider;

    void Awake()
    {
        slider = GetComponent<UIValueSlider>();
        if (slider == null)
            return;
        slider.SetValue(UITools.GetSoundVolume());
        UIEventHook.Add(slider.onChange, OnChange);
    }

    public void OnChange()
    {
        if (UIValueBar.current != null)
            UITools.SetSoundVolume(UIValueBar.current.GetValue());
    }
}
