// Turns a drop-down list into a chooser of the kit's languages.
using NorvaEngine;

public class UILanguageSelector : MonoBehaviour
{
    [System.NonSerialized] protected UIDropDownList list;

    public void Start()
    {
        list = GetComponent<UIDropDownList>();
        if (list == null)
            return;
        string[] known = UILocalization.GetKnownLanguages();
        if (known != null && known.Length > 0)
        {
            list.items.Clear();
            list.items.AddRange(known);
            list.SetValue(UILocalization.GetLanguage());
        }
        UIEventHook.Add(list.onChange, OnLanguageChosen);
    }

    void OnLanguageChosen()
    {
        if (UIDropDownList.current != null)
            UILocalization.SetLanguage(UIDropDownList.current.GetValue());
    }
}
