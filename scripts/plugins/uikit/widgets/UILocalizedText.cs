// Fills the widget on its object with the localized text of a key (a label's
// text, a text field's placeholder, an atlas sprite's name) at start and again
// whenever the language changes. Without a key, the label's first text is the key.
using NorvaEngine;

public class UILocalizedText : MonoBehaviour
{
    public string key;
    [System.NonSerialized] bool started;

    void Start()
    {
        started = true;
        Localize();
    }

    void UiLanguageChanged()
    {
        if (started)
            Localize();
    }

    public void Localize()
    {
        if (string.IsNullOrEmpty(key))
        {
            UITextWidget label = GetComponent<UITextWidget>();
            if (label != null)
                key = label.GetText();
        }
        if (string.IsNullOrEmpty(key))
            return;
        SetValue(UILocalization.Get(key));
    }

    public void SetValue(string value)
    {
        if (string.IsNullOrEmpty(value))
            return;
        UIWidget w = GetComponent<UIWidget>();
        UITextWidget label = w as UITextWidget;
        if (label != null)
        {
            UITextInput input = UITools.FindInParents<UITextInput>(label.gameObject);
            if (input != null && input.label == label)
                input.SetDefaultText(value);
            else
                label.SetText(value);
            return;
        }
        UISprite sprite = w as UISprite;
        if (sprite != null)
        {
            sprite.SetSpriteName(value);
            sprite.MakePixelPerfect();
        }
    }
}
