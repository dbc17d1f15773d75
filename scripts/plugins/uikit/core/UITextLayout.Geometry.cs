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

    // Room for n more entries in each list given.
    static void Reserve(GrowList<Vector3> verts, GrowList<Vector2> uvs, GrowList<Color32> cols, int n)
    {
        if (verts.items == null || verts.count + n > verts.items.Length)
            verts.EnsureSpace(n);
        if (uvs != null && (uvs.items == null || uvs.count + n > uvs.items.Length))
            uvs.EnsureSpace(n);
        if (cols != null && (cols.items == null || cols.count + n > cols.items.Length))
            cols.EnsureSpace(n);
    }

    // Four colours a pass into reserved room.
    static void WriteColours(GrowList<Color32> cols, Color32 c, int passes)
    {
        Color32[] to = cols.items;
        int end = cols.count + 4 * passes;
        for (int i = cols.count; i < end; ++i)
            to[i] = c;
        cols.count = end;
    }

    // The gradient colours of a quad's edges, low, high, high, low a pass, into reserved room.
    static void WriteGradient(GrowList<Color32> cols, Color gb, Color gt, float sizePD, float lowY, float highY, int passes)
    {
        gradientLowScratch = Color.Lerp(gb, gt, (sizePD + lowY / sizeScale) / sizePD);
        gradientHighScratch = Color.Lerp(gb, gt, (sizePD + highY / sizeScale) / sizePD);
        Color32[] to = cols.items;
        int at = cols.count;
        for (int p = 0; p < passes; ++p, at += 4)
        {
            to[at] = gradientLowScratch;
            to[at + 1] = gradientHighScratch;
            to[at + 2] = gradientHighScratch;
            to[at + 3] = gradientLowScratch;
        }
        cols.count = at;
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
        BeginPass();
        try
        {
            EmitGeometryInPass(text, verts, uvs, cols);
        }
        finally
        {
            EndPass();
        }
    }

    static void EmitGeometryInPass(string text, GrowList<Vector3> verts, GrowList<Vector2> uvs, GrowList<Color32> cols)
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
        UIFontAsset asset = CurrentAsset();
        bool bitmap = !ReferenceEquals(asset, null);
        if (bitmap)
        {
            uvRect = asset.GetUvRect();
            invX = uvRect.width / asset.GetTextureWidth();
            invY = uvRect.height / asset.GetTextureHeight();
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
            if (markupOn && ch == '[')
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
                if (RoundsAbove(x + symbol.advance * s, scaledBoxWidth))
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
                {
                    Reserve(verts, null, cols, 4);
                    WriteColours(cols, symbolMode == UISymbolMode.Colored ? uc : new Color32(255, 255, 255, uc.a), 1);
                }
                continue;
            }
            // A glyph the pass placed already is read in place when nothing
            // below changes it (no script mode; a dynamic font's texture
            // coordinates need no conversion).
            UIGlyphInfo g = script == 0 && passDynamic && ch < kPassCacheSize && passQuadStamps[ch] == passStamp ? passQuads[ch]
                                                                                                               : LookupGlyph(ch, prev);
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
            if (RoundsAbove(x + w, scaledBoxWidth))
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
            bool decorated = underline || strike;
            // The glyph's quads (and its decoration's) are written in place.
            Reserve(verts, uvs, cols, decorated ? 8 * passes : 4 * passes);
            if (uvs != null)
            {
                if (bitmap)
                    ToFontTexture(g, uvRect, invX, invY);
                Vector2[] u = uvs.items;
                int at = uvs.count;
                Vector2 low = g.uvLow, high = g.uvHigh;
                Vector2 second = g.uvRotated ? new Vector2(high.x, low.y) : new Vector2(low.x, high.y);
                Vector2 fourth = g.uvRotated ? new Vector2(low.x, high.y) : new Vector2(high.x, low.y);
                for (int p = 0; p < passes; ++p, at += 4)
                {
                    u[at] = low;
                    u[at + 1] = second;
                    u[at + 2] = high;
                    u[at + 3] = fourth;
                }
                uvs.count = at;
            }
            if (cols != null)
            {
                if (g.channel == 0 || g.channel == 15)
                {
                    if (gradientOn)
                        WriteGradient(cols, gb, gt, sizePD, g.posLow.y, g.posHigh.y, passes);
                    else
                        WriteColours(cols, uc, passes);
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
                    WriteColours(cols, packed, passes);
                }
            }
            float slant = italic ? requestedSize * 0.1f * ((v1y - v0y) / requestedSize) : 0f;
            Vector3[] v = verts.items;
            int vi = verts.count;
            for (int k = 0; k < passes; ++k, vi += 4)
            {
                float dx = bold ? boldOffsets[2 * k] : 0f, dy = bold ? boldOffsets[2 * k + 1] : 0f;
                v[vi] = new Vector3(v0x + dx - slant, v0y + dy, 0f);
                v[vi + 1] = new Vector3(v0x + dx + slant, v1y + dy, 0f);
                v[vi + 2] = new Vector3(v1x + dx + slant, v1y + dy, 0f);
                v[vi + 3] = new Vector3(v1x + dx - slant, v0y + dy, 0f);
            }
            verts.count = vi;
            if (!decorated)
                continue;
            UIGlyphInfo d = LookupGlyph(strike ? '-' : '_', prev);
            if (d == null)
                continue;
            if (uvs != null)
            {
                if (bitmap)
                    ToFontTexture(d, uvRect, invX, invY);
                float cx = (d.uvLow.x + d.uvHigh.x) * 0.5f;
                Vector2[] u = uvs.items;
                int at = uvs.count;
                for (int p = 0; p < passes; ++p, at += 4)
                {
                    u[at] = new Vector2(cx, d.uvLow.y);
                    u[at + 1] = new Vector2(cx, d.uvHigh.y);
                    u[at + 2] = new Vector2(cx, d.uvHigh.y);
                    u[at + 3] = new Vector2(cx, d.uvLow.y);
                }
                uvs.count = at;
            }
            float dy0 = -y + d.posLow.y;
            float dy1 = -y + d.posHigh.y;
            vi = verts.count;
            for (int k = 0; k < passes; ++k, vi += 4)
            {
                float dx = bold ? boldOffsets[2 * k] : 0f, dy = bold ? boldOffsets[2 * k + 1] : 0f;
                v[vi] = new Vector3(penBefore + dx, dy0 + dy, 0f);
                v[vi + 1] = new Vector3(penBefore + dx, dy1 + dy, 0f);
                v[vi + 2] = new Vector3(x + dx, dy1 + dy, 0f);
                v[vi + 3] = new Vector3(x + dx, dy0 + dy, 0f);
            }
            verts.count = vi;
            if (cols != null)
            {
                if (gradientOn)
                    WriteGradient(cols, gb, gt, sizePD, d.posLow.y, d.posHigh.y, passes);
                else
                    WriteColours(cols, uc, passes);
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
