// The text field's editing keys, insertion at the caret, and its display
// through the label: placeholder, password mask, horizontal scrolling of a
// clamped single-line label, and the caret and selection drawn by two
// texture widgets under the label.
using System.Text;
using NorvaEngine;

public partial class UITextInput
{
    void OnGUI()
    {
        Event e = Event.current;
        if (IsSelected() && e != null && (int)e.rawType == 4)
            ProcessKeyEvent(e);
    }

    protected virtual bool ProcessKeyEvent(Event e)
    {
        if (label == null)
            return false;
        int platform = UITools.GetPlatform();
        int modifiers = (int)e.modifiers;
        bool ctrl = platform == 0 || platform == 1 || platform == 3 ? (modifiers & 8) != 0 : (modifiers & 2) != 0;
        bool shift = (modifiers & 1) != 0;
        string v = value ?? "";
        int key = (int)e.keyCode;
        switch (key)
        {
            case 8:
                e.Use();
                DeleteBackward();
                return true;
            case 127:
                e.Use();
                if (v.Length > 0)
                {
                    if (selectionStart == selectionEnd)
                    {
                        if (selectionEnd >= v.Length)
                            return true;
                        selectionEnd += 1;
                    }
                    Insert("");
                }
                return true;
            case 276:
            case 275:
            case 280:
            case 281:
            case 278:
            case 279:
            case 273:
            case 274:
                e.Use();
                if (v.Length > 0)
                {
                    selectionEnd = MovedCaret(key, v);
                    if (!shift)
                        selectionStart = selectionEnd;
                    UpdateLabel();
                }
                return true;
            case 97:
                if (ctrl)
                {
                    e.Use();
                    selectionStart = 0;
                    selectionEnd = v.Length;
                    UpdateLabel();
                }
                return true;
            case 99:
                if (ctrl)
                {
                    e.Use();
                    UITools.SetClipboardText(ClipboardCopy());
                }
                return true;
            case 118:
                if (ctrl)
                {
                    e.Use();
                    Insert(UITools.GetClipboardText());
                }
                return true;
            case 120:
                if (ctrl)
                {
                    e.Use();
                    UITools.SetClipboardText(ClipboardCopy());
                    Insert("");
                }
                return true;
            case 13:
            case 271:
                e.Use();
                bool newLine = returnKeyMode == UIReturnKeyMode.ReturnNewLine ||
                               (returnKeyMode == UIReturnKeyMode.ReturnDefault && label.IsMultiLine() && !ctrl &&
                                label.GetOverflow() != UITextOverflow.ClampToBounds && validation == UITextValidation.NoValidation);
                if (newLine)
                {
                    Insert(UIKitTexts.LineBreak);
                }
                else
                {
                    UICamera.activeScheme = UIInputScheme.PadInput;
                    UICamera.activeKey = key;
                    try
                    {
                        Submit();
                    }
                    finally
                    {
                        UICamera.activeKey = 0;
                    }
                }
                return true;
        }
        return false;
    }

    // A password's characters never reach the clipboard.
    string ClipboardCopy() { return inputKind == UITextInputKind.Password ? "" : GetSelectedText(); }

    int MovedCaret(int key, string v)
    {
        switch (key)
        {
            case 276:
                return Mathf.Max(selectionEnd - 1, 0);
            case 275:
                return Mathf.Min(selectionEnd + 1, v.Length);
            case 280:
                return 0;
            case 281:
                return v.Length;
            case 278:
                return label.IsMultiLine() ? label.MoveCharacterIndex(selectionEnd, key) : 0;
            case 279:
                return label.IsMultiLine() ? label.MoveCharacterIndex(selectionEnd, key) : v.Length;
            case 273:
            {
                int i = label.MoveCharacterIndex(selectionEnd, key);
                return i != 0 ? i + scrollOffset : i;
            }
            default:
            {
                int i = label.MoveCharacterIndex(selectionEnd, key);
                string shown = label.GetProcessedText() ?? "";
                return i != shown.Length ? i + scrollOffset : v.Length;
            }
        }
    }

    public virtual void Insert(string text)
    {
        string left = GetTextBeforeSelection();
        string right = GetTextAfterSelection();
        text = text ?? "";
        StringBuilder builder = new StringBuilder(left.Length + right.Length + text.Length);
        builder.Append(left);
        for (int i = 0; i < text.Length; ++i)
        {
            char c = text[i];
            if (c == '\b')
            {
                DeleteBackward();
                continue;
            }
            if (characterLimit > 0 && builder.Length + right.Length >= characterLimit)
                break;
            c = Validate(builder.ToString(), builder.Length, c);
            if (c != 0)
                builder.Append(c);
        }
        selectionStart = selectionEnd = builder.Length;
        for (int i = 0; i < right.Length; ++i)
        {
            char c = Validate(builder.ToString(), builder.Length, right[i]);
            if (c != 0)
                builder.Append(c);
        }
        value = builder.ToString();
        UpdateLabel();
        NotifyChange();
    }

    public void DeleteBackward()
    {
        if (string.IsNullOrEmpty(value))
            return;
        if (selectionStart == selectionEnd)
        {
            if (selectionEnd < 1)
                return;
            selectionEnd -= 1;
        }
        Insert("");
    }

    public string GetTextBeforeSelection()
    {
        if (string.IsNullOrEmpty(value))
            return "";
        int i = Mathf.Min(Mathf.Min(selectionStart, selectionEnd), value.Length);
        return i >= 0 ? value.Substring(0, i) : "";
    }

    public string GetTextAfterSelection()
    {
        if (string.IsNullOrEmpty(value))
            return "";
        int i = Mathf.Max(Mathf.Max(selectionStart, selectionEnd), 0);
        return i < value.Length ? value.Substring(i) : "";
    }

    public string GetSelectedText()
    {
        if (string.IsNullOrEmpty(value) || selectionStart == selectionEnd)
            return "";
        int from = Mathf.Clamp(Mathf.Min(selectionStart, selectionEnd), 0, value.Length);
        int to = Mathf.Clamp(Mathf.Max(selectionStart, selectionEnd), 0, value.Length);
        return value.Substring(from, to - from);
    }

    string PasswordMask()
    {
        UIFontAsset asset = label.GetBitmapFont();
        UIBitmapFont data = asset != null ? asset.GetBitmapData() : null;
        if (data != null && data.GetGlyph(42, false) == null)
            return UIKitTexts.PasswordMaskFallback;
        return UIKitTexts.PasswordMask;
    }

    public void UpdateLabel()
    {
        if (label == null)
            return;
        if (needsInit)
            Initialize();
        bool selected = IsSelected();
        string full = GetValue() ?? "";
        string composition = Input.compositionString ?? "";
        bool empty = full.Length == 0 && composition.Length == 0;
        label.SetColor(!empty || selected ? activeTextColor : defaultColor);
        string shown;
        if (empty)
        {
            shown = selected ? "" : defaultText;
            RestoreLabelPivot();
        }
        else
        {
            string p = full;
            if (inputKind == UITextInputKind.Password)
            {
                string mask = PasswordMask();
                StringBuilder masked = new StringBuilder(full.Length * mask.Length);
                for (int i = 0; i < full.Length; ++i)
                    masked.Append(mask);
                p = masked.ToString();
            }
            int k = selected ? Mathf.Clamp(GetCaret(), 0, p.Length) : 0;
            shown = selected ? p.Substring(0, k) + composition + p.Substring(k) : p;
            if (selected && label.GetMaxLines() == 1 && label.GetOverflow() == UITextOverflow.ClampToBounds)
            {
                int o = label.GetFitOffset(shown);
                if (o == 0)
                {
                    scrollOffset = 0;
                    RestoreLabelPivot();
                }
                else if (k < scrollOffset)
                {
                    scrollOffset = k;
                    AlignLabelLeft();
                }
                else if (o < scrollOffset)
                {
                    scrollOffset = o;
                    AlignLabelLeft();
                }
                else
                {
                    int o2 = label.GetFitOffset(shown.Substring(0, k));
                    if (o2 > scrollOffset)
                    {
                        scrollOffset = o2;
                        AlignLabelRight();
                    }
                }
                if (scrollOffset != 0)
                    shown = shown.Substring(Mathf.Min(scrollOffset, shown.Length));
            }
            else
            {
                scrollOffset = 0;
                RestoreLabelPivot();
            }
        }
        label.SetText(shown);
        if (!selected || KeyboardTextVisible())
        {
            Cleanup();
            return;
        }
        DrawCaretAndSelection();
    }

    void DrawCaretAndSelection()
    {
        int s = selectionStart - scrollOffset;
        int e = selectionEnd - scrollOffset;
        if (blankTexture == null)
        {
            blankTexture = new Texture2D(2, 2, (TextureFormat)5, false);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    blankTexture.SetPixel(x, y, Color.white);
            blankTexture.Apply();
        }
        if (s != e)
            highlightWidget = MakeReady(highlightWidget, UIKitTexts.SelectionName);
        caretWidget = MakeReady(caretWidget, UIKitTexts.CaretName);
        if (s == e)
        {
            label.BuildCaretAndSelection(s, e, caretWidget.geometry, null, caretColor, selectionColor);
            if (highlightWidget != null)
                highlightWidget.enabled = false;
        }
        else
        {
            label.BuildCaretAndSelection(s, e, caretWidget.geometry, highlightWidget.geometry, caretColor, selectionColor);
            highlightWidget.enabled = highlightWidget.geometry.positions.count > 0;
        }
        nextBlinkTime = UIClock.Time() + 0.5f;
        lastLabelAlpha = label.finalAlpha;
    }

    UITextureWidget MakeReady(UITextureWidget widget, string name)
    {
        if (widget != null)
        {
            widget.pivot = label.pivot;
            widget.SetMainTexture(blankTexture);
            widget.MarkAsChanged();
            widget.enabled = true;
            return widget;
        }
        GameObject child = UITools.CreateChild(label.gameObject);
        child.name = name;
        widget = child.AddComponent<UITextureWidget>();
        widget.SetMainTexture(blankTexture);
        widget.rebuildVertices = false;
        widget.pivot = label.pivot;
        Transform target = label.transform;
        widget.leftAnchor.Set(target, 0f, 0f);
        widget.rightAnchor.Set(target, 1f, 0f);
        widget.bottomAnchor.Set(target, 0f, 0f);
        widget.topAnchor.Set(target, 1f, 0f);
        return widget;
    }

    protected virtual void Cleanup()
    {
        if (highlightWidget != null)
            highlightWidget.enabled = false;
        if (caretWidget != null)
            caretWidget.enabled = false;
        if (blankTexture != null)
        {
            UITools.DestroyObject(blankTexture);
            blankTexture = null;
        }
    }

    static UIPivot PivotWithX(UIPivot pivot, float x)
    {
        Vector2 offset = UIMath.PivotToOffset(pivot);
        return UIMath.OffsetToPivot(x, offset.y);
    }

    public void AlignLabelLeft() { label.SetPivot(PivotWithX(labelPivot, 0f)); }

    public void AlignLabelRight() { label.SetPivot(PivotWithX(labelPivot, 1f)); }

    public void RestoreLabelPivot()
    {
        if (label != null && label.pivot != labelPivot)
            label.SetPivot(labelPivot);
    }
}
