// Turns a label into an editable text field: keeps and validates the value,
// limits its length, shows a placeholder while empty, saves the value in the
// preferences when given a key, runs submit and change callbacks, and takes
// the keyboard focus through the event camera's selection. On touch platforms
// the on-screen keyboard opens one frame after the selection; elsewhere typed
// characters and the input-method composition are read every frame.
using System;
using System.Collections.Generic;
using NorvaEngine;

public partial class UITextInput : MonoBehaviour
{
    public UITextWidget label;
    public string prefsKey;
    public GameObject tabTarget;
    public List<UIEventHook> submitCallbacks = new List<UIEventHook>();
    public List<UIEventHook> changeCallbacks = new List<UIEventHook>();
    [NonSerialized] public UITextValidator customValidator;
    public string value;
    public string defaultText = "";
    [NonSerialized] public UITextureWidget highlightWidget;
    [NonSerialized] public UITextureWidget caretWidget;
    [NonSerialized] public Texture2D blankTexture;
    [NonSerialized] public string keyboardText = "";
    public UITextInputKind inputKind = UITextInputKind.Standard;
    public UIReturnKeyMode returnKeyMode = UIReturnKeyMode.ReturnDefault;
    public int keyboardKind;
    public bool hideInput;
    public UITextValidation validation = UITextValidation.NoValidation;
    public int characterLimit;
    public Color activeTextColor = Color.white;
    public Color caretColor = new Color(1f, 1f, 1f, 0.8f);
    public Color selectionColor = new Color(1f, 223f / 255f, 141f / 255f, 0.5f);
    public Color defaultColor = Color.white;
    [NonSerialized] public float labelPositionX;
    [NonSerialized] public bool needsInit = true;
    [NonSerialized] public UIPivot labelPivot = UIPivot.TopLeft;
    [NonSerialized] public bool loadSavedPending = true;
    [NonSerialized] public int selectionStart;
    [NonSerialized] public int selectionEnd;
    [NonSerialized] public float nextBlinkTime;
    [NonSerialized] public float lastLabelAlpha;
    [NonSerialized] public int selectFrame = -1;

    public static UITextInput selectedInput;
    public static TouchScreenKeyboard keyboard;
    public static bool waitingForKeyboard;
    public static string lastComposition = "";
    public static int scrollOffset;
    // The field whose submit or change callbacks run; callbacks read it.
    public static UITextInput callbackInput;

    public string text { get { return GetValue(); } set { SetValue(value); } }

    public bool isSelected { get { return IsSelected(); } set { SetSelected(value); } }

    public string GetValue()
    {
        if (needsInit)
            Initialize();
        return value;
    }

    public string GetDefaultText() { return defaultText; }

    public void SetDefaultText(string text)
    {
        if (needsInit)
            Initialize();
        defaultText = text;
        UpdateLabel();
    }

    public bool IsSelected() { return selectedInput == this; }

    public void SetSelected(bool selected)
    {
        if (selected)
            UICamera.Select(gameObject);
        else if (IsSelected())
            UICamera.Select(null);
    }

    bool KeyboardTextVisible() { return keyboard != null && !IsKeyboardTextHidden(); }

    public int GetCaret() { return GetSelectionEnd(); }

    public int GetSelectionEnd()
    {
        string v = value ?? "";
        if (KeyboardTextVisible())
            return v.Length;
        return IsSelected() ? selectionEnd : v.Length;
    }

    public int GetSelectionStart()
    {
        string v = value ?? "";
        if (KeyboardTextVisible())
            return 0;
        return IsSelected() ? selectionStart : v.Length;
    }

    public void SetCaret(int index) { SetSelectionEnd(index); }

    public void SetSelectionEnd(int index)
    {
        if (!IsSelected() || KeyboardTextVisible())
            return;
        selectionEnd = index;
        UpdateLabel();
    }

    public void SetSelectionStart(int index)
    {
        if (!IsSelected() || KeyboardTextVisible())
            return;
        selectionStart = index;
        UpdateLabel();
    }

    public UITextureWidget GetCaretWidget() { return caretWidget; }

    public bool IsKeyboardTextHidden()
    {
        return hideInput && label != null && label.GetMaxLines() == 1 && inputKind != UITextInputKind.Password;
    }

    protected void Initialize()
    {
        if (label == null)
            return;
        needsInit = false;
        defaultText = label.GetText();
        defaultColor = label.color;
        label.SetMarkupEnabled(false);
        if (label.GetAlignment() == UITextAlignment.Justified)
        {
            label.SetAlignment(UITextAlignment.Left);
            Debug.LogWarning(UIKitTexts.JustifiedInputLabel, this);
        }
        labelPivot = label.pivot;
        labelPositionX = label.transform.localPosition.x;
        UpdateLabel();
    }

    public void SetValue(string v)
    {
        if (needsInit)
            Initialize();
        scrollOffset = 0;
        if (UITools.GetPlatform() == 22 && v != null)
            v = v.Replace(UIKitTexts.Platform22Before, UIKitTexts.Platform22After);
        v = ValidateText(v);
        if (IsSelected() && keyboard != null && keyboardText != v)
        {
            keyboard.text = v;
            keyboardText = v;
        }
        if (string.Equals(value, v, StringComparison.Ordinal))
            return;
        value = v;
        loadSavedPending = false;
        if (!IsSelected())
            SaveValue(v);
        else
            selectionStart = selectionEnd = v.Length;
        UpdateLabel();
        NotifyChange();
    }

    public string ValidateText(string t)
    {
        if (string.IsNullOrEmpty(t))
            return "";
        System.Text.StringBuilder result = new System.Text.StringBuilder(t.Length);
        for (int i = 0; i < t.Length; ++i)
        {
            char c = Validate(result.ToString(), result.Length, t[i]);
            if (c != 0)
                result.Append(c);
        }
        if (characterLimit > 0 && result.Length > characterLimit)
            return result.ToString(0, characterLimit);
        return result.ToString();
    }

    char Validate(string text, int position, char c)
    {
        if (customValidator != null)
            return customValidator(text, position, c);
        if (validation != UITextValidation.NoValidation)
            return ValidateChar(text, position, c);
        return c;
    }

    public char ValidateChar(string text, int pos, char c)
    {
        if (validation == UITextValidation.NoValidation || !enabled)
            return c;
        char prev = ' ';
        char next = '\n';
        if (!string.IsNullOrEmpty(text))
        {
            int last = text.Length - 1;
            prev = text[Mathf.Clamp(pos, 0, last)];
            next = text[Mathf.Clamp(pos + 1, 0, last)];
        }
        bool digit = c >= '0' && c <= '9';
        bool upper = c >= 'A' && c <= 'Z';
        bool lower = c >= 'a' && c <= 'z';
        string t = text ?? "";
        switch (validation)
        {
            case UITextValidation.IntegerText:
                if (digit || (c == '-' && pos == 0 && !t.Contains(UIKitTexts.MinusMarker)))
                    return c;
                return (char)0;
            case UITextValidation.DecimalText:
                if (digit || (c == '-' && pos == 0 && !t.Contains(UIKitTexts.MinusMarker)) ||
                    (c == '.' && !t.Contains(UIKitTexts.PointMarker)))
                    return c;
                return (char)0;
            case UITextValidation.LettersAndDigits:
                return digit || upper || lower ? c : (char)0;
            case UITextValidation.UserName:
                if (upper)
                    return (char)(c - 'A' + 'a');
                return digit || lower ? c : (char)0;
            case UITextValidation.PersonName:
                if (lower)
                    return prev == ' ' ? (char)(c - 'a' + 'A') : c;
                if (upper)
                    return prev == ' ' || prev == '\'' ? c : (char)(c - 'A' + 'a');
                if (c == '\'')
                {
                    if (prev == ' ' || prev == '\'' || next == '\'' || t.Contains(UIKitTexts.ApostropheMarker))
                        return (char)0;
                    return c;
                }
                if (c == ' ')
                {
                    if (prev == ' ' || prev == '\'' || next == ' ' || next == '\'')
                        return (char)0;
                    return c;
                }
                return (char)0;
        }
        return c;
    }

    // Selection, from the event camera.

    void UiSelect(bool selected) { OnSelectChange(selected); }

    protected virtual void OnSelectChange(bool selected)
    {
        if (selected)
            OnSelected();
        else
            OnDeselected();
    }

    void OnSelected()
    {
        selectedInput = this;
        if (needsInit)
            Initialize();
        if (label != null && UITools.GetActive(this))
            selectFrame = Time.frameCount;
    }

    void OnDeselected()
    {
        if (needsInit)
            Initialize();
        if (label != null && UITools.GetActive(this))
        {
            if (keyboard != null)
            {
                waitingForKeyboard = false;
                keyboard.active = false;
                keyboard = null;
            }
            if (string.IsNullOrEmpty(value))
            {
                label.SetText(defaultText);
                label.SetColor(defaultColor);
            }
            else
            {
                label.SetText(value);
            }
            Input.imeCompositionMode = IMECompositionMode.Auto;
            RestoreLabelPivot();
        }
        selectedInput = null;
        UpdateLabel();
    }

    // Persistence and start. A password never goes into the preferences.

    public void SaveValue(string v)
    {
        if (string.IsNullOrEmpty(prefsKey) || inputKind == UITextInputKind.Password)
            return;
        if (!string.IsNullOrEmpty(v))
            PlayerPrefs.SetString(prefsKey, v);
        else
            PlayerPrefs.DeleteKey(prefsKey);
    }

    public void SaveCurrentValue() { SaveValue(value); }

    static string Unescape(string v) { return v != null ? v.Replace(UIKitTexts.LineBreakEscape, UIKitTexts.LineBreak) : v; }

    public void LoadValue()
    {
        if (string.IsNullOrEmpty(prefsKey))
            return;
        string v = Unescape(value);
        value = "";
        if (inputKind != UITextInputKind.Password && PlayerPrefs.HasKey(prefsKey))
            v = PlayerPrefs.GetString(prefsKey);
        SetValue(v);
    }

    void Start()
    {
        if (loadSavedPending && !string.IsNullOrEmpty(prefsKey))
            LoadValue();
        else
            SetValue(Unescape(value));
    }

    // Callbacks: one field's callbacks at a time, so a change made by a
    // callback runs no nested ones; the guard is cleared even when one throws.

    public void Submit()
    {
        if (!UITools.GetActive(this))
            return;
        if (needsInit)
            Initialize();
        if (callbackInput == null)
        {
            callbackInput = this;
            try
            {
                UIEventHook.Execute(submitCallbacks);
            }
            finally
            {
                callbackInput = null;
            }
        }
        SaveValue(value);
    }

    public void NotifyChange()
    {
        if (callbackInput != null || !UIEventHook.IsValid(changeCallbacks))
            return;
        callbackInput = this;
        try
        {
            UIEventHook.Execute(changeCallbacks);
        }
        finally
        {
            callbackInput = null;
        }
    }

    static bool HasOnScreenKeyboard(int platform)
    {
        return platform == 8 || platform == 11 || (platform >= 18 && platform <= 22);
    }

    void Update()
    {
        if (!IsSelected())
            return;
        if (needsInit)
            Initialize();
        // A keyboard closed before it was ever seen active ends the wait too,
        // or the field would wait for it for ever.
        if (waitingForKeyboard)
        {
            if (keyboard != null && !keyboard.active && !keyboard.done && !keyboard.wasCanceled)
                return;
            waitingForKeyboard = false;
        }
        if (selectFrame != -1 && selectFrame != Time.frameCount)
        {
            OpenKeyboard();
            return;
        }
        if (keyboard == null)
        {
            if (ReadTypedInput())
                return;
        }
        else
        {
            ReadKeyboard();
        }
        if (caretWidget != null && nextBlinkTime < UIClock.Time())
        {
            nextBlinkTime = UIClock.Time() + 0.5f;
            caretWidget.enabled = !caretWidget.enabled;
        }
        if (IsSelected() && label != null && lastLabelAlpha != label.finalAlpha)
            UpdateLabel();
    }

    void OpenKeyboard()
    {
        selectFrame = -1;
        string v = value ?? "";
        selectionStart = 0;
        selectionEnd = v.Length;
        scrollOffset = 0;
        if (label != null)
            label.SetColor(activeTextColor);
        if (HasOnScreenKeyboard(UITools.GetPlatform()))
        {
            string start;
            int type;
            bool hidden = IsKeyboardTextHidden();
            if (hidden)
            {
                TouchScreenKeyboard.hideInput = true;
                start = UIKitTexts.HiddenKeyboardText;
                type = keyboardKind;
            }
            else
            {
                TouchScreenKeyboard.hideInput = false;
                start = v;
                type = inputKind == UITextInputKind.Password ? 0 : keyboardKind;
                selectionStart = selectionEnd;
            }
            waitingForKeyboard = true;
            if (inputKind == UITextInputKind.Password)
                keyboard = TouchScreenKeyboard.Open(start, (TouchScreenKeyboardType)type, false, false, true);
            else
                keyboard = TouchScreenKeyboard.Open(start, (TouchScreenKeyboardType)type,
                                                    !hidden && inputKind == UITextInputKind.AutoCorrect,
                                                    label != null && label.IsMultiLine() && !hideInput, false, false, defaultText);
            keyboardText = start;
        }
        else if (label != null)
        {
            Vector3 corner = label.GetWorldCorners()[0];
            Camera cam = UICamera.activeEventCamera != null ? UICamera.activeEventCamera.GetCamera() : null;
            Vector2 pos = corner;
            if (cam != null)
            {
                Vector3 screen = cam.WorldToScreenPoint(corner);
                pos = new Vector2(screen.x, Screen.height - screen.y);
            }
            Input.imeCompositionMode = IMECompositionMode.On;
            Input.compositionCursorPos = pos;
        }
        UpdateLabel();
    }

    // True when the selection moved to the tab target.
    bool ReadTypedInput()
    {
        if (tabTarget != null && Input.GetKeyDown((int)KeyCode.Tab))
        {
            UICamera.Select(tabTarget);
            return true;
        }
        string ime = Input.compositionString ?? "";
        string typed = Input.inputString;
        if (ime.Length == 0 && !string.IsNullOrEmpty(typed))
        {
            for (int i = 0; i < typed.Length; ++i)
            {
                char c = typed[i];
                if (c >= ' ' && (c < '\uF700' || c > '\uF703'))
                    Insert(c.ToString());
            }
        }
        if (lastComposition != ime)
        {
            selectionEnd = ime.Length == 0 ? selectionStart : (value ?? "").Length + ime.Length;
            lastComposition = ime;
            UpdateLabel();
            NotifyChange();
        }
        return false;
    }

    void ReadKeyboard()
    {
        string t = keyboard.text ?? "";
        if (!IsKeyboardTextHidden())
        {
            if (keyboardText != t)
            {
                keyboardText = t;
                SetValue(t);
            }
        }
        else if (t != UIKitTexts.HiddenKeyboardText)
        {
            if (t.Length > 0)
                Insert(t.Substring(1));
            else
                DeleteBackward();
            keyboard.text = UIKitTexts.HiddenKeyboardText;
        }
        if (keyboard != null && (keyboard.done || !keyboard.active))
        {
            if (!keyboard.wasCanceled)
                Submit();
            keyboard = null;
            SetSelected(false);
            keyboardText = "";
        }
    }

    // Caret by pointer.

    void UiPress(bool pressed) { OnPressed(pressed); }

    void UiDrag(Vector2 delta) { OnDragged(delta); }

    static bool PointerScheme()
    {
        return UICamera.activeScheme == UIInputScheme.MouseInput || UICamera.activeScheme == UIInputScheme.TouchInput;
    }

    protected virtual void OnPressed(bool pressed)
    {
        if (!pressed || !IsSelected() || label == null || !PointerScheme())
            return;
        SetSelectionEnd(GetCharacterUnderPointer());
        if (!Input.GetKey((int)KeyCode.LeftShift) && !Input.GetKey((int)KeyCode.RightShift))
            SetSelectionStart(selectionEnd);
    }

    protected virtual void OnDragged(Vector2 delta)
    {
        if (label == null || !PointerScheme())
            return;
        SetSelectionEnd(GetCharacterUnderPointer());
    }

    int GetCharacterUnderPointer()
    {
        Vector3[] corners = label.GetWorldCorners();
        Plane plane = new Plane(corners[0], corners[1], corners[2]);
        Ray ray = UICamera.GetPointerRay();
        float distance;
        if (!plane.Raycast(ray, out distance))
            return 0;
        return scrollOffset + label.CharacterIndexAt(ray.GetPoint(distance), false);
    }

    void OnDisable() { Cleanup(); }
}
