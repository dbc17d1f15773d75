// A value bar the user operates: a press on the background jumps to the
// touched point and the finger drags on from there; the thumb is grabbed
// where it is touched; the arrow keys step the value.
using System;
using NorvaEngine;

public class UIValueSlider : UIValueBar
{
    public Transform legacyForeground;
    public float legacyValue = 1f;
    public int legacyDirection = 2;
    public bool legacyInverted;

    public float GetLegacyValue() { return GetValue(); }

    public void SetLegacyValue(float v) { SetValue(v); }

    public bool GetLegacyInverted() { return IsInverted(); }

    public void SetLegacyInverted(bool value) { }

    protected override void OnBarStart()
    {
        GameObject touchTarget = background != null && HasCollider(background.gameObject) ? background.gameObject : gameObject;
        UIEventReceiver r = UIEventReceiver.GetOrAdd(touchTarget);
        r.pressCallback += OnPressBackground;
        r.dragCallback += OnDragBackground;
        if (thumb != null && HasCollider(thumb.gameObject) && (foreground == null || thumb != foreground.GetCachedTransform()))
            AddThumbCallbacks(thumb.gameObject);
    }

    protected static bool HasCollider(GameObject go)
    {
        return go.GetComponent<Collider>() != null || go.GetComponent<Collider2D>() != null;
    }

    protected void AddThumbCallbacks(GameObject go)
    {
        UIEventReceiver r = UIEventReceiver.GetOrAdd(go);
        r.pressCallback += OnPressThumb;
        r.dragCallback += OnDragThumb;
    }

    protected override void UpgradeLegacy()
    {
        if (legacyDirection == 2)
            return;
        rawValue = legacyValue;
        if (legacyForeground != null)
            foreground = legacyForeground.GetComponent<UIWidget>();
        direction = legacyDirection == 0 ? (legacyInverted ? Direction.Leftward : Direction.Rightward)
                                         : (legacyInverted ? Direction.Downward : Direction.Upward);
        legacyDirection = 2;
    }

    float ValueUnderPointer()
    {
        cachedCamera = UICamera.activeCamera;
        return ValueAtScreenPoint(UICamera.lastPointerPosition);
    }

    public void OnPressBackground(GameObject go, bool pressed)
    {
        if (UICamera.activeScheme == UIInputScheme.PadInput)
            return;
        SetValue(ValueUnderPointer());
        if (!pressed && onDragEnd != null)
            onDragEnd();
    }

    public void OnDragBackground(GameObject go, Vector2 delta)
    {
        if (UICamera.activeScheme == UIInputScheme.PadInput)
            return;
        SetValue(ValueUnderPointer());
    }

    public void OnPressThumb(GameObject go, bool pressed)
    {
        if (UICamera.activeScheme == UIInputScheme.PadInput)
            return;
        if (pressed)
        {
            cachedCamera = UICamera.activeCamera;
            dragOffset = foreground == null ? 0f : GetValue() - ValueAtScreenPoint(UICamera.lastPointerPosition);
        }
        else if (onDragEnd != null)
            onDragEnd();
    }

    public void OnDragThumb(GameObject go, Vector2 delta)
    {
        if (UICamera.activeScheme == UIInputScheme.PadInput)
            return;
        SetValue(dragOffset + ValueUnderPointer());
    }

    void UiKey(KeyCode key) { HandleKey(key); }

    // The direction's inversion is not applied to keys.
    public void HandleKey(KeyCode key)
    {
        if (!enabled)
            return;
        float step = stepCount > 1 ? 1f / (stepCount - 1) : 0.125f;
        int code = (int)key;
        if (IsHorizontal())
        {
            if (code == 276)
                SetValue(rawValue - step);
            else if (code == 275)
                SetValue(rawValue + step);
        }
        else if (code == 274)
            SetValue(rawValue - step);
        else if (code == 273)
            SetValue(rawValue + step);
    }
}
