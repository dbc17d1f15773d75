// A light button: one of four atlas sprite names on a target sprite by
// pointer state, with the object's collider as its on switch.
using NorvaEngine;

public class UISpriteButton : MonoBehaviour
{
    public UISprite target;
    public string idleSprite;
    public string overSprite;
    public string downSprite;
    public string offSprite;
    public bool pixelSnap = true;

    public bool IsEnabled()
    {
        Collider c = GetComponent<Collider>();
        return c != null && c.enabled;
    }

    public void SetEnabled(bool value)
    {
        Collider c = GetComponent<Collider>();
        if (c == null || c.enabled == value)
            return;
        c.enabled = value;
        RefreshSprite();
    }

    void OnEnable()
    {
        if (target == null)
            target = GetComponentInChildren<UISprite>();
        RefreshSprite();
    }

    void OnValidate()
    {
        if (target == null)
            return;
        string name = target.GetSpriteName();
        if (string.IsNullOrEmpty(idleSprite))
            idleSprite = name;
        if (string.IsNullOrEmpty(overSprite))
            overSprite = name;
        if (string.IsNullOrEmpty(downSprite))
            downSprite = name;
        if (string.IsNullOrEmpty(offSprite))
            offSprite = name;
    }

    public void RefreshSprite()
    {
        if (target == null)
            return;
        if (IsEnabled())
            Show(UICamera.IsHighlightedObject(gameObject) ? overSprite : idleSprite);
        else
            Show(offSprite);
    }

    void UiHover(bool over)
    {
        if (IsEnabled() && target != null)
            Show(over ? overSprite : idleSprite);
    }

    void UiPress(bool pressed)
    {
        if (pressed)
            Show(downSprite);
        else
            RefreshSprite();
    }

    // A name the atlas lacks keeps the sprite that shows.
    void Show(string name)
    {
        if (target == null || target.atlas == null || string.IsNullOrEmpty(name) || target.atlas.GetSprite(name) == null)
            return;
        target.SetSpriteName(name);
        if (pixelSnap)
            target.MakePixelPerfect();
    }
}
