// Where each character of a laid-out text sits, for text input and touch
// selection: character positions and boxes, the lookups from a point back to
// a character index, and the caret and selection highlight quads. The walk
// is the geometry emitter's (same advances, breaking, tags and alignment).
using NorvaEngine;

public static partial class UITextLayout
{
    const float kCaretHalfWidth = 1f;
    const float kLineEndBlockWidth = 2f;

    static string OrPlaceholder(string text) { return string.IsNullOrEmpty(text) ? UIKitTexts.EmptyTextPlaceholder : text; }

    // The width of the character at i (symbol or glyph, without spacing), or 0.
    static float CharacterWidth(string text, int i, int prev, out UIFontSymbol symbol)
    {
        symbol = symbolsActive ? FindSymbolAt(text, i, text.Length) : null;
        return symbol != null ? symbol.advance * sizeScale : GetAdvance(text[i], prev);
    }

    public static void EmitNearestCharPositions(string text, GrowList<Vector3> positions, GrowList<int> indices)
    {
        BeginPass();
        try
        {
            EmitCharacters(text, positions, indices, false);
        }
        finally
        {
            EndPass();
        }
    }

    public static void EmitExactCharBoxes(string text, GrowList<Vector3> boxes, GrowList<int> indices)
    {
        BeginPass();
        try
        {
            EmitCharacters(text, boxes, indices, true);
        }
        finally
        {
            EndPass();
        }
    }

    // The common walk of the two position emitters. Nearest positions: every
    // index gets its start position, a character with width also its end
    // position (a wrapped one starts on the old line and ends on the new).
    // Exact boxes: every visible character gets its box's left-bottom and
    // right-top corners; one that overflows is laid out again on the next line.
    static void EmitCharacters(string text, GrowList<Vector3> output, GrowList<int> indices, bool exactBoxes)
    {
        text = OrPlaceholder(text);
        RequestGlyphs(text);
        float full = requestedSize * sizeScale;
        float half = full * 0.5f;
        float x = 0f, y = 0f;
        int prev = 0;
        int lineStart = output.count;
        for (int i = 0; i < text.Length; ++i)
        {
            int ch = text[i];
            if (!exactBoxes)
            {
                output.Append(new Vector3(x, -y - half, 0f));
                indices.Append(i);
            }
            if (ch == '\n')
            {
                AlignIfNeeded(output, ref lineStart, x);
                x = 0f;
                y += lineStep;
                prev = 0;
                continue;
            }
            if (ch < 32)
            {
                prev = 0;
                continue;
            }
            int end = i;
            if (markupOn && ch == '[' && SkipTag(text, ref end))
            {
                i = end - 1;
                continue;
            }
            UIFontSymbol symbol;
            float w = CharacterWidth(text, i, prev, out symbol);
            if (w == 0f)
                continue;
            w += advanceGap;
            if (RoundsAbove(x + w, scaledBoxWidth))
            {
                if (x == 0f)
                    return;
                AlignIfNeeded(output, ref lineStart, x);
                y += lineStep;
                if (exactBoxes)
                {
                    x = 0f;
                    prev = 0;
                    --i;
                    continue;
                }
                x = w;
            }
            else if (exactBoxes)
            {
                indices.Append(i);
                output.Append(new Vector3(x, -y - full, 0f));
                output.Append(new Vector3(x + w, -y, 0f));
                x += w;
            }
            else
                x += w;
            if (!exactBoxes)
            {
                output.Append(new Vector3(x, -y - half, 0f));
                indices.Append(i + 1);
            }
            if (symbol != null)
            {
                i += symbol.GetLength() - 1;
                prev = 0;
            }
            else
                prev = ch;
        }
        AlignIfNeeded(output, ref lineStart, x);
    }

    public static int FindCharAtExact(GrowList<Vector3> boxes, GrowList<int> indices, Vector2 point)
    {
        for (int i = 0; i < indices.count; ++i)
        {
            Vector3 lo = boxes[2 * i];
            Vector3 hi = boxes[2 * i + 1];
            if (lo.x <= point.x && point.x <= hi.x && lo.y <= point.y && point.y <= hi.y)
                return indices[i];
        }
        return 0;
    }

    // The nearest row first, then the nearest position in it; ties keep the
    // earlier position.
    public static int FindCharNearest(GrowList<Vector3> positions, GrowList<int> indices, Vector2 point)
    {
        float bestX = float.MaxValue, bestY = float.MaxValue;
        int best = 0;
        for (int i = 0; i < positions.count; ++i)
        {
            Vector3 p = positions[i];
            float dy = Mathf.Abs(point.y - p.y);
            if (dy > bestY)
                continue;
            float dx = Mathf.Abs(point.x - p.x);
            if (dy < bestY)
            {
                bestY = dy;
                bestX = dx;
                best = i;
            }
            else if (dx < bestX)
            {
                bestX = dx;
                best = i;
            }
        }
        return indices[best];
    }

    static void AppendVertex(GrowList<Vector3> list, float x, float y) { list.Append(new Vector3(x, y, 0f)); }

    public static void EmitCaretAndSelection(string text, int start, int end, GrowList<Vector3> caret, GrowList<Vector3> highlight)
    {
        BeginPass();
        try
        {
            EmitCaretAndSelectionInPass(text, start, end, caret, highlight);
        }
        finally
        {
            EndPass();
        }
    }

    static void EmitCaretAndSelectionInPass(string text, int start, int end, GrowList<Vector3> caret, GrowList<Vector3> highlight)
    {
        int caretIndex = end;
        if (start > end)
        {
            int swap = start;
            start = end;
            end = swap;
        }
        text = OrPlaceholder(text);
        RequestGlyphs(text);
        float full = requestedSize * sizeScale;
        int caretFirst = caret != null ? caret.count : 0;
        int highlightFirst = highlight != null ? highlight.count : 0;
        bool caretPlaced = false, selecting = false;
        Vector2 lastTop = Vector2.zero, lastBottom = Vector2.zero;
        float x = 0f, y = 0f;
        int prev = 0;
        int length = text.Length;
        int i = 0;
        for (; i < length; ++i)
        {
            int ch = text[i];
            if (caret != null && !caretPlaced && i >= caretIndex)
            {
                AppendCaret(caret, x, y, full);
                caretPlaced = true;
            }
            if (ch == '\n')
            {
                EndSelectionLine(ref caret, caretFirst, caretPlaced, highlight, ref highlightFirst, ref selecting, lastTop, lastBottom, start,
                                 end, i, x, y, full);
                x = 0f;
                y += lineStep;
                prev = 0;
                continue;
            }
            if (ch < 32)
            {
                prev = 0;
                continue;
            }
            int tagEnd = i;
            if (markupOn && ch == '[' && SkipTag(text, ref tagEnd))
            {
                i = tagEnd - 1;
                continue;
            }
            UIFontSymbol symbol;
            float w = CharacterWidth(text, i, prev, out symbol);
            if (w == 0f)
                continue;
            float v0x = x, v1x = x + w, vy0 = -y - full, vy1 = -y;
            if (RoundsAbove(v1x + advanceGap, scaledBoxWidth))
            {
                if (x == 0f)
                    return;
                EndSelectionLine(ref caret, caretFirst, caretPlaced, highlight, ref highlightFirst, ref selecting, lastTop, lastBottom, start,
                                 end, i, x, y, full);
                v0x -= x;
                v1x -= x;
                vy0 -= lineStep;
                vy1 -= lineStep;
                x = 0f;
                y += lineStep;
            }
            x += w + advanceGap;
            if (highlight != null)
            {
                if (start <= i && i < end)
                {
                    if (!selecting)
                    {
                        selecting = true;
                        AppendVertex(highlight, v0x, vy0);
                        AppendVertex(highlight, v0x, vy1);
                    }
                }
                else if (selecting)
                {
                    selecting = false;
                    CloseRun(highlight, lastTop, lastBottom);
                }
            }
            lastTop = new Vector2(v1x, vy1);
            lastBottom = new Vector2(v1x, vy0);
            if (symbol != null)
            {
                i += symbol.GetLength() - 1;
                prev = 0;
            }
            else
                prev = ch;
        }
        if (caret != null)
        {
            if (!caretPlaced)
                AppendCaret(caret, x, y, full);
            if (textAlignment != UITextAlignment.Left)
                AlignLine(caret, caretFirst, x - advanceGap);
        }
        if (highlight != null)
        {
            if (selecting)
                CloseRun(highlight, lastTop, lastBottom);
            else if (start < i && end == i)
                AppendLineEndBlock(highlight, x, y, full);
            if (textAlignment != UITextAlignment.Left && highlightFirst < highlight.count)
                AlignLine(highlight, highlightFirst, x - advanceGap);
        }
    }

    static void AppendCaret(GrowList<Vector3> caret, float x, float y, float full)
    {
        AppendVertex(caret, x - kCaretHalfWidth, -y - full);
        AppendVertex(caret, x - kCaretHalfWidth, -y);
        AppendVertex(caret, x + kCaretHalfWidth, -y);
        AppendVertex(caret, x + kCaretHalfWidth, -y - full);
    }

    static void AppendLineEndBlock(GrowList<Vector3> highlight, float x, float y, float full)
    {
        AppendVertex(highlight, x, -y - full);
        AppendVertex(highlight, x, -y);
        AppendVertex(highlight, x + kLineEndBlockWidth, -y);
        AppendVertex(highlight, x + kLineEndBlockWidth, -y - full);
    }

    static void CloseRun(GrowList<Vector3> highlight, Vector2 top, Vector2 bottom)
    {
        AppendVertex(highlight, top.x, top.y);
        AppendVertex(highlight, bottom.x, bottom.y);
    }

    // The end of a line of the caret walk: the caret aligned with its line
    // (then no longer followed), an open selection run closed or a selected
    // line end marked, and the line's highlight aligned.
    static void EndSelectionLine(ref GrowList<Vector3> caret, int caretFirst, bool caretPlaced, GrowList<Vector3> highlight,
                                 ref int highlightFirst, ref bool selecting, Vector2 lastTop, Vector2 lastBottom, int start, int end, int i,
                                 float x, float y, float full)
    {
        if (caret != null && caretPlaced)
        {
            if (textAlignment != UITextAlignment.Left)
                AlignLine(caret, caretFirst, x - advanceGap);
            caret = null;
        }
        if (highlight == null)
            return;
        if (selecting)
        {
            selecting = false;
            CloseRun(highlight, lastTop, lastBottom);
        }
        else if (start <= i && i < end)
            AppendLineEndBlock(highlight, x, y, full);
        if (textAlignment != UITextAlignment.Left && highlightFirst < highlight.count)
        {
            AlignLine(highlight, highlightFirst, x - advanceGap);
            highlightFirst = highlight.count;
        }
    }
}
