// The kit's button: the state tint, a collider as its on switch, a picture
// per state (an atlas sprite name or an engine sprite) and click callbacks,
// with the button whose callbacks run published while they run.
using System;
using System.Collections.Generic;
using NorvaEngine;

public class UIPushButton : UIStateTint
{
    public static UIPushButton current;

    public string hoverSprite;
    public string pressedSprite;
    public string disabledSprite;
    public Sprite hoverEngineSprite;
    public Sprite pressedEngineSprite;
    public Sprite disabledEngineSprite;
    public List<UIEventHook> onClick = new List<UIEventHook>();
    public bool dragHighlight;
    public bool pixelSnap;
    [NonSerialized] protected UISprite sprite;
    [NonSerialized] protected UISpriteAssetWidget engineSpriteWidget;
    [NonSerialized] protected string normalSprite;
    [NonSerialized] protected Sprite normalEngineSprite;
    [NonSerialized] Collider ownCollider;
    [NonSerialized] Collider2D ownCollider2D;

    // Every message asks: the colliders are looked up again only while missing.
    Collider OwnCollider()
    {
        if (ownCollider == null)
            ownCollider = GetComponent<Collider>();
        return ownCollider;
    }

    Collider2D OwnCollider2D()
    {
        if (ownCollider2D == null)
            ownCollider2D = GetComponent<Collider2D>();
        return ownCollider2D;
    }

    public override bool GetInteractable()
    {
        if (!enabled)
            return false;
        Collider c = OwnCollider();
        if (c != null && c.enabled)
            return true;
        Collider2D c2 = OwnCollider2D();
        return c2 != null && c2.enabled;
    }

    // Without a collider the button is never interactable, so only the
    // component's own flag can tell whether a change is due.
    public override void SetInteractable(bool value)
    {
        Collider c = OwnCollider();
        Collider2D c2 = c == null ? OwnCollider2D() : null;
        if (c == null && c2 == null)
        {
            enabled = value;
            return;
        }
        if (value == GetInteractable())
            return;
        if (c != null)
            c.enabled = value;
        else
            c2.enabled = value;
        ApplyState(value ? State.Normal : State.Disabled, false);
    }

    public string GetNormalSprite()
    {
        if (!initialized)
            Initialize();
        return normalSprite;
    }

    public void SetNormalSprite(string name)
    {
        if (!initialized)
            Initialize();
        if (sprite != null && !string.IsNullOrEmpty(normalSprite) && normalSprite == sprite.GetSpriteName())
        {
            normalSprite = name;
            ShowSpriteName(name);
            return;
        }
        normalSprite = name;
        if (state == State.Normal)
            ShowSpriteName(name);
    }

    public Sprite GetNormalEngineSprite()
    {
        if (!initialized)
            Initialize();
        return normalEngineSprite;
    }

    public void SetNormalEngineSprite(Sprite value)
    {
        if (!initialized)
            Initialize();
        if (engineSpriteWidget != null && normalEngineSprite == engineSpriteWidget.GetSprite())
        {
            normalEngineSprite = value;
            ShowEngineSprite(value);
            return;
        }
        normalEngineSprite = value;
        if (state == State.Normal)
            ShowEngineSprite(value);
    }

    protected override void Initialize()
    {
        base.Initialize();
        sprite = targetWidget as UISprite;
        engineSpriteWidget = targetWidget as UISpriteAssetWidget;
        if (sprite != null)
            normalSprite = sprite.GetSpriteName();
        if (engineSpriteWidget != null)
            normalEngineSprite = engineSpriteWidget.GetSprite();
    }

    public override void ApplyState(State value, bool instant)
    {
        base.ApplyState(value, instant);
        if (sprite != null)
        {
            switch (value)
            {
                case State.Normal: ShowSpriteName(normalSprite); break;
                case State.Hover: ShowSpriteName(hoverSprite); break;
                case State.Pressed: ShowSpriteName(pressedSprite); break;
                case State.Disabled: ShowSpriteName(disabledSprite); break;
            }
        }
        else if (engineSpriteWidget != null)
        {
            switch (value)
            {
                case State.Normal: ShowEngineSprite(normalEngineSprite); break;
                case State.Hover: ShowEngineSprite(hoverEngineSprite); break;
                case State.Pressed: ShowEngineSprite(pressedEngineSprite); break;
                case State.Disabled: ShowEngineSprite(disabledEngineSprite); break;
            }
        }
    }

    // An empty name keeps the picture that shows.
    protected void ShowSpriteName(string name)
    {
        if (sprite == null || string.IsNullOrEmpty(name) || sprite.GetSpriteName() == name)
            return;
        sprite.SetSpriteName(name);
        if (pixelSnap)
            sprite.MakePixelPerfect();
    }

    protected void ShowEngineSprite(Sprite value)
    {
        if (value == null || engineSpriteWidget == null || engineSpriteWidget.GetSprite() == value)
            return;
        engineSpriteWidget.SetSprite(value);
        if (pixelSnap)
            engineSpriteWidget.MakePixelPerfect();
    }

    protected override void OnEnable()
    {
        if (!GetInteractable())
        {
            ApplyState(State.Disabled, true);
            return;
        }
        if (!initialized)
            return;
        if (UICamera.activeScheme == UIInputScheme.PadInput)
            HandleHover(UICamera.GetSelection() == gameObject);
        else if (UICamera.activeScheme == UIInputScheme.MouseInput)
            HandleHover(UICamera.hoverObject == gameObject);
        else
            ApplyState(State.Normal, false);
    }

    bool DragHighlights()
    {
        if (!GetInteractable())
            return false;
        if (dragHighlight)
            return true;
        return UICamera.activePointer != null && UICamera.activePointer.pressTarget == gameObject;
    }

    public override void HandleDragOver()
    {
        if (DragHighlights())
            base.HandleDragOver();
    }

    public override void HandleDragOut()
    {
        if (DragHighlights())
            base.HandleDragOut();
    }

    void UiClick() { HandleClick(); }

    // A click that arrives while another button's callbacks run is ignored.
    public virtual void HandleClick()
    {
        if (current == null && GetInteractable())
            UIAnnouncement.Run(ref current, this, onClick);
    }
}
