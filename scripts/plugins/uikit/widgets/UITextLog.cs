// A growing list of entries (a chat, a message log) shown in one label: the
// oldest entries go beyond a fixed count, every entry is broken into lines at
// the label's width, and the window of lines that fits the label's height is
// shown at the scroll position, which the event camera's scroll and drag
// messages move.
using System;
using System.Text;
using NorvaEngine;

public class UITextLog : MonoBehaviour
{
    public UITextWidget label;
    public char[] lineSeparator = { '\n' };
    [NonSerialized] public GrowList<UITextLogEntry> entries = new GrowList<UITextLogEntry>();
    public UITextLogStyle style = UITextLogStyle.TopAligned;
    public int maxEntries = 50;
    [NonSerialized] float scrollValue;
    [NonSerialized] int totalLines;
    [NonSerialized] int lastWidth;
    [NonSerialized] int lastHeight;

    const int LineHeightWithoutLabel = 20;

    public bool IsValid() { return label != null && label.GetFontObject() != null; }

    public float GetLineHeight() { return label != null ? label.GetFontSize() + label.GetSpacingY() : LineHeightWithoutLabel; }

    public int GetScrollHeight()
    {
        if (!IsValid())
            return 0;
        int shown = Mathf.FloorToInt(label.height / GetLineHeight());
        return Mathf.Max(0, totalLines - shown);
    }

    public float GetScrollValue() { return scrollValue; }

    public void SetScrollValue(float value)
    {
        value = Mathf.Clamp01(value);
        if (!IsValid() || value == scrollValue)
            return;
        scrollValue = value;
        UpdateVisibleText();
    }

    public void Add(string text) { Add(text, true); }

    public void Add(string text, bool updateVisible)
    {
        UITextLogEntry entry;
        if (entries.count < maxEntries)
            entry = new UITextLogEntry();
        else
        {
            entry = entries[0];
            entries.RemoveAtIndex(0);
        }
        entry.text = text;
        entries.Append(entry);
        Rebuild();
    }

    public void Clear()
    {
        entries.Empty();
        UpdateVisibleText();
    }

    protected virtual void Start()
    {
        if (label == null)
            label = GetComponentInChildren<UITextWidget>();
        if (label == null)
            return;
        label.SetOverflow(UITextOverflow.ClampToBounds);
        label.SetPivot(style == UITextLogStyle.BottomAligned ? UIPivot.BottomLeft : UIPivot.TopLeft);
        SetScrollValue(style == UITextLogStyle.BottomAligned ? 1f : 0f);
    }

    protected virtual void Update()
    {
        if (!IsValid() || (label.width == lastWidth && label.height == lastHeight))
            return;
        lastWidth = label.width;
        lastHeight = label.height;
        Rebuild();
    }

    // Every entry broken at the label's width, with no height limit.
    public void Rebuild()
    {
        if (!IsValid())
            return;
        totalLines = 0;
        for (int i = 0; i < entries.count; ++i)
        {
            UITextLogEntry entry = entries[i];
            string broken;
            label.WrapText(entry.text, out broken);
            entry.lines = broken.Split(lineSeparator);
            totalLines += entry.lines.Length;
        }
        UpdateVisibleText();
    }

    public void UpdateVisibleText()
    {
        if (!IsValid())
            return;
        if (totalLines == 0)
        {
            label.SetText("");
            return;
        }
        int visible = Mathf.FloorToInt(label.height / GetLineHeight());
        int hidden = Mathf.Max(0, totalLines - visible);
        int skip = Mathf.Max(0, Mathf.RoundToInt(scrollValue * hidden));
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < entries.count && visible > 0; ++i)
        {
            string[] lines = entries[i].lines;
            if (lines == null)
                continue;
            for (int j = 0; j < lines.Length && visible > 0; ++j)
            {
                if (skip > 0)
                {
                    --skip;
                    continue;
                }
                if (text.Length > 0)
                    text.Append(lineSeparator[0]);
                text.Append(lines[j]);
                --visible;
            }
        }
        label.SetText(text.ToString());
    }

    void UiScroll(float amount)
    {
        int h = GetScrollHeight();
        if (h != 0)
            SetScrollValue(scrollValue - amount * GetLineHeight() / h);
    }

    void UiDrag(Vector2 delta)
    {
        int h = GetScrollHeight();
        if (h != 0)
            SetScrollValue(scrollValue + delta.y / GetLineHeight() / h);
    }
}
