// A broken text into quads: markup colours and styles, inline symbols,
// packed-channel bitmap fonts, the vertical gradient and the alignment of
// each line.
using NorvaEngine;

public static partial class UITextLayout
{
    const float kScriptScale = 0.75f;
    const float kSubscriptDrop = 0.4f;
    const float kSuperscriptRise = 0.05f;
    const float kPackedShare = 0.49f;
    const float kPackedChannel = 0.51f;

    // A bitmap glyph's texture pixels into the font's rectangle of its texture.
    static void ToFontTexture(UIGlyphInfo g, Rect uvRect, float invX, float invY)
    {
        float top = uvRect.y + uvRect.height;
        g.uvLow.x = uvRect.x + invX * g.uvLow.x;
        g.uvLow.y = top - invY * g.uvLow.y;
        g.uvHigh.x = uvRect.x + invX * g.uvHigh.x;
        g.uvHigh.y = top - invY * g.uvHigh.y;
    }

    static void AppendQuad(GrowList<Vector3> verts, float x0, float y0, float x1, float y1)
    {
        verts.Append(new Vector3(x0, y0, 0f));
        verts.Append(new Vector3(x0, y1, 0f));
        verts.Append(new Vector3(x1, y1, 0f));
        verts.Append(new Vector3(x1, y0, 0f));
    }

    static void AppendColours(GrowList<Color32> cols, Color32 c, int passes)
    {
        for (int i = 0; i < 4 * passes; ++i)
            cols.Append(c);
    }

    // The gradient colours of a quad edge pair, low, high, high, low per pass.
    static void AppendGradient(GrowList<Color32> cols, Color gb, Color gt, float sizePD, float lowY, float highY, int passes)
    {
        gradientLowScratch = Color.Lerp(gb, gt, (sizePD + lowY / sizeScale) / sizePD);
        gradientHighScratch = Color.Lerp(gb, gt, (sizePD + highY / sizeScale) / sizePD);
        for (int p = 0; p < passes; ++p)
        {
            cols.Append(gradientLowScratch);
            cols.Append(gradientHighScratch);
            cols.Append(gradientHighScratch);
            cols.Append(gradientLowScratch);
        }
    }

    static void AlignIfNeeded(GrowList<Vector3> verts, ref int lineStart, float x)
    {
        if (textAlignment != UITextAlignment.Left && lineStart < verts.count)
        {
            AlignLine(verts, lineStart, x - advanceGap);
            lineStart = verts.count;
        }
    }

    public static void EmitGeometry(string text, GrowList<Vector3> verts, GrowList<Vector2> uvs, GrowList<Color32> cols)
    {
        if (string.IsNullOrEmpty(text))
            return;
        int lineStart = verts.count;
        RequestGlyphs(text);
        colourStack.Append(Color.white);
        tagAlpha = 1f;
        Color gb = baseTint * gradientLow;
        Color gt = baseTint * gradientHigh;
        Color32 uc = baseTint;
        Rect uvRect = new Rect(0f, 0f, 1f, 1f);
        float invX = 0f, invY = 0f;
        if (fontAsset != null)
        {
            uvRect = fontAsset.GetUvRect();
            invX = uvRect.width / fontAsset.GetTextureWidth();
            invY = uvRect.height / fontAsset.GetTextureHeight();
        }
        float sizePD = pixelSize * densityFactor;
        float x = 0f, y = 0f;
        int prev = 0;
        int script = 0;
        bool bold = false, italic = false, underline = false, strike = false;
        int length = text.Length;
        int i = 0;
        for (; i < length; ++i)
        {
            int ch = text[i];
            float penBefore = x;
            if (ch == '\n')
            {
                if (textAlignment != UITextAlignment.Left)
                {
                    AlignLine(verts, lineStart, x - advanceGap);
                    lineStart = verts.count;
                }
                x = 0f;
                y += lineStep;
                prev = 0;
                continue;
            }
            if (ch < 32)
            {
                prev = ch;
                continue;
            }
            if (markupOn)
            {
                int end = i;
                if (ReadTag(text, ref end, colourStack, premultiplyTags, ref script, ref bold, ref italic, ref underline, ref strike))
                {
                    Color fc = baseTint * colourStack[colourStack.count - 1];
                    fc.a *= tagAlpha;
                    uc = fc;
                    for (int j = 0; j < colourStack.count - 2; ++j)
                        fc.a *= colourStack[j].a;
                    if (gradientOn)
                    {
                        gb = gradientLow * fc;
                        gt = gradientHigh * fc;
                    }
                    i = end - 1;
                    continue;
                }
            }
            UIFontSymbol symbol = symbolsActive ? FindSymbolAt(text, i, length) : null;
            if (symbol != null)
            {
                float s = sizeScale;
                float sv0x = x + symbol.offsetX * s;
                float sv1x = sv0x + symbol.width * s;
                float sv1y = -(y + symbol.offsetY * s);
                float sv0y = sv1y - symbol.height * s;
                if (Mathf.RoundToInt(x + symbol.advance * s) > scaledBoxWidth)
                {
                    if (x == 0f)
                        break;
                    AlignIfNeeded(verts, ref lineStart, x);
                    sv0x -= x;
                    sv1x -= x;
                    sv0y -= lineStep;
                    sv1y -= lineStep;
                    x = 0f;
                    y += lineStep;
                }
                AppendQuad(verts, sv0x, sv0y, sv1x, sv1y);
                x += advanceGap + symbol.advance * s;
                i += symbol.GetLength() - 1;
                prev = 0;
                if (uvs != null)
                {
                    Rect r = symbol.uvRect;
                    uvs.Append(new Vector2(r.x, r.y));
                    uvs.Append(new Vector2(r.x, r.y + r.height));
                    uvs.Append(new Vector2(r.x + r.width, r.y + r.height));
                    uvs.Append(new Vector2(r.x + r.width, r.y));
                }
                if (cols != null)
                    AppendColours(cols, symbolMode == UISymbolMode.Colored ? uc : new Color32(255, 255, 255, uc.a), 1);
                continue;
            }
            UIGlyphInfo g = LookupGlyph(ch, prev);
            if (g == null)
                continue;
            prev = ch;
            if (script != 0)
            {
                g.posLow *= kScriptScale;
                g.posHigh *= kScriptScale;
                float shift = script == 1 ? -sizeScale * requestedSize * kSubscriptDrop : sizeScale * requestedSize * kSuperscriptRise;
                g.posLow.y += shift;
                g.posHigh.y += shift;
            }
            float v0x = g.posLow.x + x;
            float v0y = g.posLow.y - y;
            float v1x = g.posHigh.x + x;
            float v1y = g.posHigh.y - y;
            float w = g.advance;
            if (advanceGap < 0f)
                w += advanceGap;
            if (Mathf.RoundToInt(x + w) > scaledBoxWidth)
            {
                if (x == 0f)
                    break;
                AlignIfNeeded(verts, ref lineStart, x);
                v0x -= x;
                v1x -= x;
                v0y -= lineStep;
                v1y -= lineStep;
                x = 0f;
                y += lineStep;
                penBefore = 0f;
            }
            // Decorated spaces get a quad and a decoration.
            if (IsBreakSpace(ch))
            {
                if (underline)
                    ch = '_';
                else if (strike)
                    ch = '-';
            }
            x += (advanceGap + g.advance) * (script != 0 ? kScriptScale : 1f);
            if (IsBreakSpace(ch))
                continue;
            int passes = bold ? 4 : 1;
            if (uvs != null)
            {
                if (fontAsset != null)
                    ToFontTexture(g, uvRect, invX, invY);
                for (int p = 0; p < passes; ++p)
                {
                    uvs.Append(g.uvLow);
                    if (g.uvRotated)
                    {
                        uvs.Append(new Vector2(g.uvHigh.x, g.uvLow.y));
                        uvs.Append(g.uvHigh);
                        uvs.Append(new Vector2(g.uvLow.x, g.uvHigh.y));
                    }
                    else
                    {
                        uvs.Append(new Vector2(g.uvLow.x, g.uvHigh.y));
                        uvs.Append(g.uvHigh);
                        uvs.Append(new Vector2(g.uvHigh.x, g.uvLow.y));
                    }
                }
            }
            if (cols != null)
            {
                if (g.channel == 0 || g.channel == 15)
                {
                    if (gradientOn)
                        AppendGradient(cols, gb, gt, sizePD, g.posLow.y, g.posHigh.y, passes);
                    else
                        AppendColours(cols, uc, passes);
                }
                else
                {
                    Color packed = (Color)uc * kPackedShare;
                    if (g.channel == 1)
                        packed.b += kPackedChannel;
                    else if (g.channel == 2)
                        packed.g += kPackedChannel;
                    else if (g.channel == 4)
                        packed.r += kPackedChannel;
                    else if (g.channel == 8)
                        packed.a += kPackedChannel;
                    AppendColours(cols, packed, passes);
                }
            }
            float slant = italic ? requestedSize * 0.1f * ((v1y - v0y) / requestedSize) : 0f;
            if (bold)
            {
                for (int k = 0; k < 4; ++k)
                {
                    float dx = boldOffsets[2 * k], dy = boldOffsets[2 * k + 1];
                    verts.Append(new Vector3(v0x + dx - slant, v0y + dy, 0f));
                    verts.Append(new Vector3(v0x + dx + slant, v1y + dy, 0f));
                    verts.Append(new Vector3(v1x + dx + slant, v1y + dy, 0f));
                    verts.Append(new Vector3(v1x + dx - slant, v0y + dy, 0f));
                }
            }
            else
            {
                verts.Append(new Vector3(v0x - slant, v0y, 0f));
                verts.Append(new Vector3(v0x + slant, v1y, 0f));
                verts.Append(new Vector3(v1x + slant, v1y, 0f));
                verts.Append(new Vector3(v1x - slant, v0y, 0f));
            }
            if (!underline && !strike)
                continue;
            UIGlyphInfo d = LookupGlyph(strike ? '-' : '_', prev);
            if (d == null)
                continue;
            if (uvs != null)
            {
                if (fontAsset != null)
                    ToFontTexture(d, uvRect, invX, invY);
                float cx = (d.uvLow.x + d.uvHigh.x) * 0.5f;
                for (int p = 0; p < passes; ++p)
                {
                    uvs.Append(new Vector2(cx, d.uvLow.y));
                    uvs.Append(new Vector2(cx, d.uvHigh.y));
                    uvs.Append(new Vector2(cx, d.uvHigh.y));
                    uvs.Append(new Vector2(cx, d.uvLow.y));
                }
            }
            float dy0 = -y + d.posLow.y;
            float dy1 = -y + d.posHigh.y;
            for (int k = 0; k < passes; ++k)
            {
                float dx = bold ? boldOffsets[2 * k] : 0f, dy = bold ? boldOffsets[2 * k + 1] : 0f;
                AppendQuad(verts, penBefore + dx, dy0 + dy, x + dx, dy1 + dy);
            }
            if (cols != null)
            {
                if (gradientOn)
                    AppendGradient(cols, gb, gt, sizePD, d.posLow.y, d.posHigh.y, passes);
                else
                    AppendColours(cols, uc, passes);
            }
        }
        // A character wider than a whole line ends the loop early: that line
        // stays as it is.
        if (i >= length)
            AlignIfNeeded(verts, ref lineStart, x);
        colourStack.Empty();
    }

    public static void AlignLine(GrowList<Vector3> verts, int first, float width)
    {
        float w = boxWidth;
        Vector3[] v = verts.items;
        int count = verts.count;
        switch (textAlignment)
        {
        case UITextAlignment.Center:
        {
            float pad = (w - width) * 0.5f;
            if (pad < 0f)
                return;
            if (((Mathf.RoundToInt(w - width) ^ Mathf.RoundToInt(w)) & 1) != 0)
                pad += 0.5f * sizeScale;
            for (int i = first; i < count; ++i)
                v[i].x += pad;
            return;
        }
        case UITextAlignment.Right:
        {
            float pad = w - width;
            if (pad < 0f)
                return;
            for (int i = first; i < count; ++i)
                v[i].x += pad;
            return;
        }
        case UITextAlignment.Justified:
        {
            if (width < w * 0.65f || (w - width) * 0.5f < 1f)
                return;
            int quads = (count - first) / 4;
            if (quads < 1)
                return;
            float step = 1f / (quads - 1);
            float scale = w / width;
            for (int q = 1, i = first + 4; i + 3 < count; ++q, i += 4)
            {
                float x0 = v[i].x;
                float x1 = v[i + 2].x;
                float glyphWidth = x1 - x0;
                float t = q * step;
                float nx0 = Mathf.Round(Mathf.Lerp(x0 * scale, x1 * scale - glyphWidth, t));
                float nx1 = Mathf.Round(Mathf.Lerp(x0 * scale + glyphWidth, x1 * scale, t));
                v[i].x = nx0;
                v[i + 1].x = nx0;
                v[i + 2].x = nx1;
                v[i + 3].x = nx1;
            }
            return;
        }
        }
    }
}
