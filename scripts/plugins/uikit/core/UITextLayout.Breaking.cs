// How much room a text needs and where its lines break: measuring a broken
// text, the index from which a text's end fits one line, and breaking a text
// into the lines that fit the box and the line limit.
using System.Text;
using NorvaEngine;

public static partial class UITextLayout
{
    // Characters above this begin eastern text, which breaks at any character.
    const int kLastWesternCharacter = 12287;

    public static bool IsBreakSpace(int ch) { return ch == 32 || ch == 8202 || ch == 8203; }

    public static void CloseLine(ref StringBuilder s)
    {
        if (s.Length >= 2 && IsBreakSpace(s[s.Length - 1]))
            s[s.Length - 1] = '\n';
        else
            s.Append('\n');
    }

    public static void CloseLineKeepCount(ref StringBuilder s)
    {
        if (s.Length >= 2 && IsBreakSpace(s[s.Length - 1]))
            s[s.Length - 1] = '\n';
    }

    // The pen advance of a symbol, spacing included.
    static float SymbolStep(UIFontSymbol symbol) { return advanceGap + symbol.advance * sizeScale; }

    // The pen step of the character at i, spacing included, in w: a symbol's
    // (whose sequence begins there) or the glyph's; false for a character
    // without glyph, which takes no room.
    static bool StepAt(string text, int i, int prev, out UIFontSymbol symbol, out float w)
    {
        symbol = symbolsActive ? FindSymbolAt(text, i, text.Length) : null;
        if (symbol != null)
        {
            w = SymbolStep(symbol);
            return true;
        }
        float a = PassAdvance(text[i], prev);
        w = a + advanceGap;
        return a != 0f;
    }

    public static Vector2 MeasureText(string text)
    {
        BeginPass();
        try
        {
            return MeasureTextInPass(text);
        }
        finally
        {
            EndPass();
        }
    }

    static Vector2 MeasureTextInPass(string text)
    {
        if (string.IsNullOrEmpty(text))
            return Vector2.zero;
        if (markupOn)
            text = RemoveTags(text);
        RequestGlyphs(text);
        float x = 0f, y = 0f, maxX = 0f;
        int prev = 0;
        int length = text.Length;
        for (int i = 0; i < length; ++i)
        {
            int ch = text[i];
            if (ch == '\n')
            {
                if (x > maxX)
                    maxX = x;
                x = 0f;
                y += lineStep;
                continue;
            }
            if (ch < 32)
                continue;
            UIFontSymbol symbol;
            float w;
            if (!StepAt(text, i, prev, out symbol, out w))
                continue;
            if (RoundsAbove(x + w, scaledBoxWidth))
            {
                if (x > maxX)
                    maxX = x - advanceGap;
                x = w;
                y += lineStep;
            }
            else
                x += w;
            if (symbol != null)
            {
                i += symbol.GetLength() - 1;
                prev = 0;
            }
            else
                prev = ch;
        }
        if (x > maxX)
            maxX = x - advanceGap;
        return new Vector2(maxX, y + lineStep);
    }

    public static int FirstFittingIndex(string text)
    {
        BeginPass();
        try
        {
            return FirstFittingIndexInPass(text);
        }
        finally
        {
            EndPass();
        }
    }

    static int FirstFittingIndexInPass(string text)
    {
        if (string.IsNullOrEmpty(text) || scaledBoxWidth < 1)
            return 0;
        RequestGlyphs(text);
        int prev = 0;
        int length = text.Length;
        for (int i = 0; i < length; ++i)
        {
            UIFontSymbol symbol = symbolsActive ? FindSymbolAt(text, i, length) : null;
            if (symbol != null)
            {
                advanceScratch.Append(SymbolStep(symbol));
                int n = symbol.GetLength();
                for (int k = 1; k < n; ++k)
                    advanceScratch.Append(0f);
                i += n - 1;
                prev = 0;
                continue;
            }
            int ch = text[i];
            float a = PassAdvance(ch, prev);
            if (a != 0f)
                advanceScratch.Append(advanceGap + a);
            prev = ch;
        }
        float remaining = scaledBoxWidth;
        int entries = advanceScratch.count;
        while (entries > 0 && remaining > 0f)
            remaining -= advanceScratch[--entries];
        advanceScratch.Empty();
        return remaining < 0f ? entries + 1 : entries;
    }

    public static string FittingTail(string text) { return text.Substring(FirstFittingIndex(text)); }

    public static bool BreakLines(string text, out string result) { return BreakLines(text, out result, false); }

    public static bool BreakLines(string text, out string result, bool keepCharCount)
    {
        BeginPass();
        try
        {
            return BreakLinesInPass(text, out result, keepCharCount);
        }
        finally
        {
            EndPass();
        }
    }

    static bool BreakLinesInPass(string text, out string result, bool keepCharCount)
    {
        if (scaledBoxWidth < 1 || scaledBoxHeight < 1 || lineStep < 1f)
        {
            result = "";
            return false;
        }
        float height = scaledBoxHeight;
        if (lineLimit > 0)
            height = Mathf.Min(height, lineStep * lineLimit);
        int maxLines = lineLimit > 0 ? lineLimit : 1000000;
        int lineCount = Mathf.FloorToInt(Mathf.Min(maxLines, height / lineStep) + 0.01f);
        if (lineCount == 0)
        {
            result = "";
            return false;
        }
        if (string.IsNullOrEmpty(text))
            text = UIKitTexts.EmptyTextPlaceholder;
        RequestGlyphs(text);
        StringBuilder s = new StringBuilder();
        int length = text.Length;
        float remaining = scaledBoxWidth;
        int start = 0;
        int lineNo = 1;
        int prev = 0;
        bool lineIsEmpty = true;
        bool fits = true;
        bool eastern = false;
        int offset = 0;
        for (; offset < length; ++offset)
        {
            int ch = text[offset];
            if (ch > kLastWesternCharacter)
                eastern = true;
            if (ch == '\n')
            {
                if (lineNo == lineCount)
                    break;
                remaining = scaledBoxWidth;
                if (start < offset)
                    s.Append(text, start, offset - start + 1);
                else
                    s.Append('\n');
                lineIsEmpty = true;
                ++lineNo;
                start = offset + 1;
                prev = 0;
                continue;
            }
            if (markupOn && ch == '[')
            {
                int end = offset;
                if (SkipTag(text, ref end))
                {
                    offset = end - 1;
                    continue;
                }
            }
            UIFontSymbol symbol;
            float w;
            if (!StepAt(text, offset, prev, out symbol, out w))
                continue;
            remaining -= w;
            bool space = IsBreakSpace(ch);
            if (space && !eastern && start < offset)
            {
                int count = offset - start + 1;
                // On the last line a space that overflows is left out with the
                // rest; one that still fits by the rounded test below stays, or
                // the words around it would run together.
                if (lineNo == lineCount && remaining < -0.5f && offset < length)
                    --count;
                s.Append(text, start, count);
                lineIsEmpty = false;
                start = offset + 1;
                prev = ch;
            }
            // The engine's rounding of the remaining width is below 0 exactly below -0.5.
            if (remaining < -0.5f)
            {
                if (!lineIsEmpty && lineNo != lineCount)
                {
                    // The pending word moves to a new line and is read again.
                    lineIsEmpty = true;
                    remaining = scaledBoxWidth;
                    offset = start - 1;
                    prev = 0;
                    ++lineNo;
                    EndLine(ref s, keepCharCount);
                    continue;
                }
                // With the character count kept, a space that ends the line stays
                // in the text as its line feed (CloseLineKeepCount turns it).
                int take = offset - start;
                if (space && keepCharCount && lineNo != lineCount)
                    ++take;
                if (take > 0)
                    s.Append(text, start, take);
                if (!space && !eastern)
                    fits = false;
                if (lineNo == lineCount)
                {
                    start = offset;
                    break;
                }
                ++lineNo;
                EndLine(ref s, keepCharCount);
                lineIsEmpty = true;
                prev = 0;
                if (space)
                {
                    start = offset + 1;
                    remaining = scaledBoxWidth;
                }
                else
                {
                    start = offset;
                    remaining = scaledBoxWidth - w;
                }
            }
            else
                prev = ch;
            if (symbol != null)
            {
                offset += symbol.GetLength() - 1;
                prev = 0;
            }
        }
        if (start < offset)
            s.Append(text, start, offset - start);
        result = s.ToString();
        return fits && (offset == length || lineNo <= Mathf.Min(lineLimit, lineCount));
    }

    static void EndLine(ref StringBuilder s, bool keepCharCount)
    {
        if (keepCharCount)
            CloseLineKeepCount(ref s);
        else
            CloseLine(ref s);
    }
}
