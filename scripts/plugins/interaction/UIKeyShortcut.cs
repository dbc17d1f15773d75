// Binds a key, with an optional modifier, to an object: the key presses and
// clicks it like a tap, or selects it.
using System;
using NorvaEngine;

public class UIKeyShortcut : MonoBehaviour
{
    public KeyCode boundKey;
    public UIShortcutModifier modifier = UIShortcutModifier.None;
    public UIShortcutAction action = UIShortcutAction.PressAndClick;
    [NonSerialized] bool skipNextRelease;
    [NonSerialized] bool guardsInput;
    [NonSerialized] bool pressed;

    void Start()
    {
        UITextInput input = GetComponent<UITextInput>();
        guardsInput = input != null;
        if (guardsInput)
            UIEventHook.Add(input.submitCallbacks, HandleSubmit);
    }

    // Submitting the field with the bound key must not select it again at once.
    void HandleSubmit()
    {
        if (UICamera.activeKey == (int)boundKey && ModifierHeld())
            skipNextRelease = true;
    }

    static bool Held(int a, int b) { return UICamera.keyHeldQuery(a) || UICamera.keyHeldQuery(b); }

    public bool ModifierHeld()
    {
        switch (modifier)
        {
            case UIShortcutModifier.None: return true;
            case UIShortcutModifier.Shift: return Held(304, 303);
            case UIShortcutModifier.Control: return Held(306, 305);
            case UIShortcutModifier.Alt: return Held(308, 307);
            default: return false;
        }
    }

    void Update()
    {
        int key = (int)boundKey;
        if (key == 0 || !ModifierHeld())
            return;
        if (action == UIShortcutAction.PressAndClick)
        {
            if (UICamera.textInputFocused)
                return;
            UICamera.activePointer = UICamera.padPointer;
            UICamera.activeScheme = UIInputScheme.MouseInput;
            UICamera.padPointer.currentTarget = gameObject;
            if (UICamera.keyDownQuery(key))
            {
                pressed = true;
                UICamera.SendEvent(gameObject, UIKitTexts.PressMessage, true);
            }
            if (UICamera.keyUpQuery(key))
            {
                UICamera.SendEvent(gameObject, UIKitTexts.PressMessage, false);
                if (pressed)
                {
                    UICamera.SendEvent(gameObject, UIKitTexts.ClickMessage, null);
                    pressed = false;
                }
            }
            UICamera.padPointer.currentTarget = null;
            return;
        }
        if (!UICamera.keyUpQuery(key))
            return;
        if (guardsInput)
        {
            if (!skipNextRelease && !UICamera.textInputFocused)
                UICamera.Select(gameObject);
            skipNextRelease = false;
        }
        else
            UICamera.Select(gameObject);
    }
}
