// The label's quads (moved to its pivot, with shadow or outline copies made
// from the printed vertices), the caret and selection of a text input, and
// the queries from points and keys to character indices, words and links.
using System;
using NorvaEngine;

public partial class UITextWidget
{
    static readonly char[] sWordEndings = UIKitTexts.WordEndingCharacters.ToCharArray();

    Color LinearIfNeeded(Color c)
    {
        if ((int)QualitySettings.activeColorSpace == 1)
        {
            c.r = Mathf.Pow(c.r, 2.2f);
            c.g = Mathf.Pow(c.g, 2.2f);
            c.b = Mathf.Pow(c.b, 2.2f);
        }
        return c;
    }

    bool FontIsPremultiplied() { return fontAsset != null && fontAsset.UsesPremultipliedAlpha(); }

    public override void BuildGeometry(GrowList<Vector3> positions, GrowList<Vector2> texCoords, GrowList<Color32> colours)
    {
        if (!HasFont())
            return;
        int offset = positions.count;
        Color tint = new Color(color.r, color.g, color.b, finalAlpha);
        if (FontIsPremultiplied())
            tint = UITools.PremultiplyAlpha(tint);
        tint = LinearIfNeeded(tint);
        string shown = GetProcessedText();
        int first = positions.count;
        ApplyLayoutSettings();
        UITextLayout.baseTint = tint;
        UITextLayout.EmitGeometry(shown, positions, texCoords, colours);
        ClearLayoutFonts();
        AlignToPivot(positions, first);
        if (fontAsset != null && fontAsset.IsPacked())
            return;
        if (effect != UITextEffect.Plain)
        {
            int end = positions.count;
            float dx = effectDistance.x;
            float dy = effectDistance.y;
            AddShadowCopy(positions, texCoords, colours, offset, end, dx, -dy);
            if (effect == UITextEffect.Outlined)
            {
                offset = end;
                end = positions.count;
                AddShadowCopy(positions, texCoords, colours, offset, end, -dx, dy);
                offset = end;
                end = positions.count;
                AddShadowCopy(positions, texCoords, colours, offset, end, dx, dy);
                offset = end;
                end = positions.count;
                AddShadowCopy(positions, texCoords, colours, offset, end, -dx, -dy);
            }
        }
        if (postFillCallback != null)
            postFillCallback(this, offset, positions, texCoords, colours);
    }

    // Moves the printed block to the widget's pivot, on whole pixels.
    public Vector2 AlignToPivot(GrowList<Vector3> positions, int first)
    {
        Vector2 p = pivotOffset;
        float fx = Mathf.Round(Mathf.Lerp(0f, -width, p.x));
        float fy = Mathf.Round(Mathf.Lerp(height, 0f, p.y) + Mathf.Lerp(printedSize.y - height, 0f, p.y));
        if (fx == 0f && fy == 0f)
            return Vector2.zero;
        Vector3[] v = positions.items;
        for (int i = first; i < positions.count; ++i)
        {
            v[i].x += fx;
            v[i].y += fy;
        }
        return new Vector2(fx, fy);
    }

    Color EffectTint(float alpha)
    {
        Color c = effectColor;
        c.a = alpha;
        return FontIsPremultiplied() ? UITools.PremultiplyAlpha(c) : c;
    }

    // Duplicates [start, end) at the ends of the lists, so the duplicates
    // carry the glyphs on top, and turns the originals into the copy moved by
    // (x, y) in the effect colour; faded glyphs give equally faded copies.
    public void AddShadowCopy(GrowList<Vector3> positions, GrowList<Vector2> texCoords, GrowList<Color32> colours, int start, int end,
                              float x, float y)
    {
        float alpha = effectColor.a * finalAlpha;
        Color32 solid = EffectTint(alpha);
        for (int i = start; i < end; ++i)
        {
            positions.Append(positions[i]);
            texCoords.Append(texCoords[i]);
            colours.Append(colours[i]);
            Vector3 v = positions[i];
            positions[i] = new Vector3(v.x + x, v.y + y, v.z);
            Color32 c = colours[i];
            colours[i] = c.a == 255 ? solid : (Color32)EffectTint(c.a / 255f * alpha);
        }
    }

    // Caret and selection.

    static void FinishOverlay(UIGeometryBuffer buffer, int first, Color colour)
    {
        Color32 c = colour;
        Vector2 uv = new Vector2(0.5f, 0.5f);
        for (int i = first; i < buffer.positions.count; ++i)
        {
            buffer.texCoords.Append(uv);
            buffer.colours.Append(c);
        }
    }

    public void BuildCaretAndSelection(int start, int end, UIGeometryBuffer caret, UIGeometryBuffer highlight, Color caretColour,
                                       Color highlightColour)
    {
        if (caret != null)
            caret.Reset();
        if (highlight != null)
            highlight.Reset();
        if (!HasFont())
            return;
        string shown = GetProcessedText();
        ApplyLayoutSettings();
        GrowList<Vector3> caretPositions = caret != null ? caret.positions : null;
        int first = caret != null ? caret.positions.count : 0;
        float alpha = finalAlpha;
        if (highlight != null && start != end)
        {
            int h = highlight.positions.count;
            UITextLayout.EmitCaretAndSelection(shown, start, end, caretPositions, highlight.positions);
            if (highlight.positions.count > h)
            {
                AlignToPivot(highlight.positions, h);
                FinishOverlay(highlight, h, new Color(highlightColour.r, highlightColour.g, highlightColour.b, highlightColour.a * alpha));
            }
        }
        else
            UITextLayout.EmitCaretAndSelection(shown, start, end, caretPositions, null);
        if (caret != null)
        {
            AlignToPivot(caret.positions, first);
            FinishOverlay(caret, first, new Color(caretColour.r, caretColour.g, caretColour.b, caretColour.a * alpha));
        }
        ClearLayoutFonts();
    }

    // Character queries.

    public int CharacterIndexAt(Vector3 worldPoint) { return CharacterIndexAt(worldPoint, false); }

    public int CharacterIndexAt(Vector3 worldPoint, bool precise)
    {
        Vector3 local = GetCachedTransform().InverseTransformPoint(worldPoint);
        return CharacterIndexAt(new Vector2(local.x, local.y), precise);
    }

    public int CharacterIndexAt(Vector2 localPoint) { return CharacterIndexAt(localPoint, false); }

    public int CharacterIndexAt(Vector2 localPoint, bool precise)
    {
        if (!HasFont())
            return 0;
        string shown = GetProcessedText();
        if (string.IsNullOrEmpty(shown))
            return 0;
        ApplyLayoutSettings();
        if (precise)
            UITextLayout.EmitExactCharBoxes(shown, sTempPositions, sTempIndices);
        else
            UITextLayout.EmitNearestCharPositions(shown, sTempPositions, sTempIndices);
        int index = 0;
        if (sTempPositions.count != 0)
        {
            AlignToPivot(sTempPositions, 0);
            index = precise ? UITextLayout.FindCharAtExact(sTempPositions, sTempIndices, localPoint)
                            : UITextLayout.FindCharNearest(sTempPositions, sTempIndices, localPoint);
        }
        sTempPositions.Empty();
        sTempIndices.Empty();
        ClearLayoutFonts();
        return index;
    }

    public string WordAt(Vector3 worldPoint, bool stripMarkup) { return WordAtIndex(CharacterIndexAt(worldPoint, true), stripMarkup); }

    public string WordAt(Vector2 localPoint, bool stripMarkup) { return WordAtIndex(CharacterIndexAt(localPoint, true), stripMarkup); }

    public string WordAtIndex(int index, bool stripMarkup)
    {
        if (index == -1 || index >= text.Length)
            return null;
        int start = Math.Max(text.LastIndexOf(' ', index), text.LastIndexOf('\n', index)) + 1;
        int end = text.IndexOfAny(sWordEndings, index);
        if (end == -1)
            end = text.Length;
        if (end - start <= 0)
            return null;
        string word = text.Substring(start, end - start);
        return stripMarkup ? UITextLayout.RemoveTags(word) : word;
    }

    public string LinkAt(Vector3 worldPoint) { return LinkAtIndex(CharacterIndexAt(worldPoint, true)); }

    public string LinkAt(Vector2 localPoint) { return LinkAtIndex(CharacterIndexAt(localPoint, true)); }

    static bool HasLinkOpeningAt(string s, int at) { return string.CompareOrdinal(s, at, UIKitTexts.LinkOpening, 0, UIKitTexts.LinkOpening.Length) == 0; }

    public string LinkAtIndex(int index)
    {
        string opening = UIKitTexts.LinkOpening;
        if (index == -1 || index >= text.Length - 6)
            return null;
        int linkStart = -1;
        for (int k = Math.Min(index, text.Length - opening.Length); k >= 0; --k)
        {
            if (HasLinkOpeningAt(text, k))
            {
                linkStart = k;
                break;
            }
        }
        if (linkStart == -1)
            return null;
        int close = text.IndexOf(UIKitTexts.LinkClosingBracket, linkStart + opening.Length);
        if (close == -1)
            return null;
        int linkEnd = text.IndexOf(UIKitTexts.LinkClosing, close, StringComparison.Ordinal);
        if (linkEnd != -1 && linkEnd < index)
            return null;
        return text.Substring(linkStart + opening.Length, close - linkStart - opening.Length);
    }

    // The caret's new index for up (273), down (274), home (278) and end (279).
    public int MoveCharacterIndex(int current, int key)
    {
        if (!HasFont())
            return current;
        string shown = GetProcessedText();
        if (string.IsNullOrEmpty(shown))
            return 0;
        int size = GetDefaultFontSize();
        ApplyLayoutSettings();
        UITextLayout.EmitNearestCharPositions(shown, sTempPositions, sTempIndices);
        if (sTempPositions.count != 0)
            AlignToPivot(sTempPositions, 0);
        for (int i = 0; i < sTempIndices.count; ++i)
        {
            if (sTempIndices[i] != current)
                continue;
            Vector2 p = sTempPositions[i];
            if (key == 273)
                p.y += spacingY + size;
            else if (key == 274)
                p.y -= spacingY + size;
            else if (key == 278)
                p.x -= 1000f;
            else if (key == 279)
                p.x += 1000f;
            int index = UITextLayout.FindCharNearest(sTempPositions, sTempIndices, p);
            if (index != current)
            {
                sTempPositions.Empty();
                sTempIndices.Empty();
                return index;
            }
            break;
        }
        sTempPositions.Empty();
        sTempIndices.Empty();
        ClearLayoutFonts();
        if (key == 273 || key == 278)
            return 0;
        if (key == 274 || key == 279)
            return shown.Length;
        return current;
    }

    // The index from which the end of the text fits one line, with markup and
    // symbols off (symbols are also no longer looked for).
    public int GetFitOffset(string value)
    {
        ApplyLayoutSettings();
        UITextLayout.markupOn = false;
        UITextLayout.symbolMode = UISymbolMode.None;
        UITextLayout.symbolsActive = false;
        int index = UITextLayout.FirstFittingIndex(value);
        ClearLayoutFonts();
        return index;
    }

    public bool WrapText(string value, out string wrapped) { return WrapText(value, out wrapped, kUnbounded); }

    public bool WrapText(string value, out string wrapped, int wrapHeight)
    {
        ApplyLayoutSettings();
        UITextLayout.boxHeight = wrapHeight;
        UITextLayout.scaledBoxHeight = wrapHeight;
        bool fits = UITextLayout.BreakLines(value, out wrapped, false);
        ClearLayoutFonts();
        return fits;
    }
}
