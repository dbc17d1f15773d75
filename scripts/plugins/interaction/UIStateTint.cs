// Shows a control's interaction state (normal, hovered, pressed, disabled) by
// tweening the colour of a target: its widget, else its renderer's material,
// else its light. The event camera's messages drive the state.
using System;
using NorvaEngine;

public class UIStateTint : UIControlBase
{
    public enum State
    {
        Normal = 0,
        Hover = 1,
        Pressed = 2,
        Disabled = 3,
    }

    public GameObject tweenTarget;
    [NonSerialized] protected UIWidget targetWidget;
    public Color hoverColor = new Color(225f / 255f, 200f / 255f, 150f / 255f, 1f);
    public Color pressedColor = new Color(183f / 255f, 163f / 255f, 123f / 255f, 1f);
    public Color disabledColor = Color.grey;
    public float duration = 0.2f;
    [NonSerialized] protected Color startingColor;
    [NonSerialized] protected Color normalColor;
    [NonSerialized] protected bool initialized;
    [NonSerialized] protected State state = State.Normal;

    public State GetState() { return state; }

    public void SetState(State value) { ApplyState(value, false); }

    public Color GetNormalColor()
    {
        if (!initialized)
            Initialize();
        return normalColor;
    }

    // Re-applies the state through Disabled so that the new colour shows at once.
    public void SetNormalColor(Color value)
    {
        if (!initialized)
            Initialize();
        normalColor = value;
        State old = state;
        state = State.Disabled;
        ApplyState(old, false);
    }

    public void RestoreStartingColor() { SetNormalColor(startingColor); }

    public virtual bool GetInteractable() { return enabled; }

    public virtual void SetInteractable(bool value) { enabled = value; }

    protected virtual void Start()
    {
        if (!initialized)
            Initialize();
        if (!GetInteractable())
            ApplyState(State.Disabled, true);
    }

    protected virtual void Initialize()
    {
        initialized = true;
        if (tweenTarget == null)
            tweenTarget = gameObject;
        targetWidget = tweenTarget.GetComponent<UIWidget>();
        if (targetWidget != null)
        {
            normalColor = startingColor = targetWidget.color;
            return;
        }
        Renderer r = tweenTarget.GetComponent<Renderer>();
        if (r != null)
        {
            Material m = Application.isPlaying ? r.material : r.sharedMaterial;
            if (m != null)
            {
                normalColor = startingColor = m.color;
                return;
            }
        }
        Light l = tweenTarget.GetComponent<Light>();
        if (l != null)
        {
            normalColor = startingColor = l.color;
            return;
        }
        tweenTarget = null;
        initialized = false;
    }

    // Without a target the state is still recorded; there is nothing to tween.
    public virtual void ApplyState(State value, bool instant)
    {
        if (!initialized)
        {
            initialized = true;
            Initialize();
        }
        if (state == value)
            return;
        state = value;
        TweenToStateColor(instant);
    }

    public void TweenToStateColor(bool instant)
    {
        if (tweenTarget == null)
            return;
        Color c;
        switch (state)
        {
            case State.Hover: c = hoverColor; break;
            case State.Pressed: c = pressedColor; break;
            case State.Disabled: c = disabledColor; break;
            default: c = normalColor; break;
        }
        UIColorTween tween = UIColorTween.Launch(tweenTarget, duration, c);
        if (instant && tween != null)
        {
            tween.startValue = tween.endValue;
            tween.SetValue(tween.endValue);
            tween.enabled = false;
        }
    }

    bool ReadyForPointer()
    {
        if (!GetInteractable())
            return false;
        if (!initialized)
            Initialize();
        return tweenTarget != null;
    }

    // The receivers bear the event camera's message names.
    void UiHover(bool over) { HandleHover(over); }
    void UiPress(bool pressed) { HandlePress(pressed); }
    void UiSelect(bool selected) { HandleSelect(selected); }
    void UiDragOver(GameObject dragged) { HandleDragOver(); }
    void UiDragOut(GameObject dragged) { HandleDragOut(); }

    public virtual void HandleHover(bool over)
    {
        if (ReadyForPointer())
            ApplyState(over ? State.Hover : State.Normal, false);
    }

    public virtual void HandlePress(bool pressed)
    {
        if (!ReadyForPointer() || UICamera.activePointer == null)
            return;
        if (pressed)
        {
            ApplyState(State.Pressed, false);
            return;
        }
        State next = State.Normal;
        if (UICamera.activePointer.currentTarget == gameObject)
        {
            if (UICamera.activeScheme == UIInputScheme.PadInput)
                next = State.Hover;
            else if (UICamera.activeScheme == UIInputScheme.MouseInput && UICamera.hoverObject == gameObject)
                next = State.Hover;
        }
        ApplyState(next, false);
    }

    public virtual void HandleDragOver()
    {
        if (ReadyForPointer())
            ApplyState(State.Pressed, false);
    }

    public virtual void HandleDragOut()
    {
        if (ReadyForPointer())
            ApplyState(State.Normal, false);
    }

    public virtual void HandleSelect(bool selected)
    {
        if (!GetInteractable() || tweenTarget == null)
            return;
        if (UICamera.activeScheme == UIInputScheme.PadInput)
            HandleHover(selected);
        else if (!selected && UICamera.CountPressedPointers() < 2)
            HandleHover(false);
    }

    protected virtual void OnEnable()
    {
        if (initialized)
            HandleHover(UICamera.IsHighlightedObject(gameObject));
        UICamera.MouseOrTouch t = UICamera.activePointer;
        if (t == null)
            return;
        if (t.pressTarget == gameObject)
            HandlePress(true);
        else if (t.currentTarget == gameObject)
            HandleHover(true);
    }

    protected virtual void OnDisable()
    {
        if (!initialized || tweenTarget == null)
            return;
        ApplyState(State.Normal, true);
        UIColorTween tween = tweenTarget.GetComponent<UIColorTween>();
        if (tween != null)
        {
            tween.SetValue(normalColor);
            tween.enabled = false;
        }
    }
}
