// The kit's text engine: one process-wide layout context of static settings
// that a label writes before each use, the values derived from them, and the
// lookup of glyphs, advances and inline symbols in a bitmap font asset or an
// engine dynamic font. Markup, line breaking, geometry and character
// positions are in the other UITextLayout files.
using NorvaEngine;

public static partial class UITextLayout
{
    // Inputs, written by the caller before ApplySettings.
    public static UIFontAsset fontAsset;
    public static Font engineFont;
    public static UIGlyphInfo sharedGlyph = new UIGlyphInfo();
    public static int requestedSize = 16;
    public static float sizeScale = 1f;
    public static float densityFactor = 1f;
    public static FontStyle engineStyle = FontStyle.Normal;
    public static UITextAlignment textAlignment = UITextAlignment.Left;
    public static Color baseTint = Color.white;
    public static int boxWidth = 1000000;
    public static int boxHeight = 1000000;
    public static int scaledBoxWidth = 1000000;
    public static int scaledBoxHeight = 1000000;
    public static int lineLimit;
    public static bool gradientOn;
    public static Color gradientLow = Color.white;
    public static Color gradientHigh = Color.white;
    public static bool markupOn;
    public static float extraAdvance;
    public static float extraLineGap;
    public static bool premultiplyTags;
    public static UISymbolMode symbolMode = UISymbolMode.None;

    // Derived by ApplySettings.
    public static int pixelSize;
    public static float advanceGap;
    public static float lineStep;
    public static float baselineShift;
    public static bool symbolsActive;

    // Scratch, reused by every call.
    public static Color clearColour = new Color(0f, 0f, 0f, 0f);
    public static GrowList<Color> colourStack = new GrowList<Color>();
    public static float tagAlpha = 1f;
    public static CharacterInfo charInfoScratch;
    public static GrowList<float> advanceScratch = new GrowList<float>();
    public static Color32 gradientLowScratch;
    public static Color32 gradientHighScratch;
    // A bold glyph is drawn once at each of these (dx, dy) offsets.
    public static float[] boldOffsets = { -0.25f, 0f, 0.25f, 0f, 0f, -0.25f, 0f, 0.25f };

    // Within one pass over a text (measuring, breaking, emitting, laying out
    // positions) the engine's answer for a character cannot change: the pass
    // requested the text's glyphs first and requests nothing further, and no
    // setting changes. So a pass asks the engine once per character of the
    // first 256 codes, and places each such glyph once.
    const int kPassCacheSize = 256;
    static readonly float[] passAdvances = new float[kPassCacheSize];
    static readonly int[] passStamps = new int[kPassCacheSize];
    static readonly UIGlyphInfo[] passQuads = new UIGlyphInfo[kPassCacheSize];
    static readonly int[] passQuadStamps = new int[kPassCacheSize];
    static int passStamp;
    static int passDepth;
    // The fonts a pass found present (no script runs during a pass, so
    // neither can be destroyed before it ends), and the bitmap font's data.
    static UIFontAsset passAsset;
    static Font passFont;
    static UIBitmapFont passBitmap;
    static bool passDynamic;

    static void BeginPass()
    {
        if (passDepth++ != 0)
            return;
        if (passStamp == int.MaxValue)
        {
            System.Array.Clear(passStamps, 0, kPassCacheSize);
            System.Array.Clear(passQuadStamps, 0, kPassCacheSize);
            passStamp = 0;
        }
        ++passStamp;
        passAsset = fontAsset != null ? fontAsset : null;
        passFont = engineFont != null ? engineFont : null;
        passBitmap = passAsset != null ? passAsset.GetBitmapData() : null;
        passDynamic = passAsset == null && passFont != null;
    }

    static void EndPass()
    {
        if (--passDepth != 0)
            return;
        passAsset = null;
        passFont = null;
        passBitmap = null;
        passDynamic = false;
    }

    // The bitmap font asset in use, or null.
    static UIFontAsset CurrentAsset() { return passDepth != 0 ? passAsset : (fontAsset != null ? fontAsset : null); }

    // The engine font in use, or null.
    static Font CurrentEngineFont() { return passDepth != 0 ? passFont : (engineFont != null ? engineFont : null); }

    // The engine's character information at the layout's pixel size and style
    // into charInfoScratch; in a pass, the character's advance is kept.
    static bool EngineGlyph(int ch)
    {
        bool found = CurrentEngineFont().GetCharacterInfo((char)ch, out charInfoScratch, pixelSize, engineStyle);
        if (passDepth != 0 && ch < kPassCacheSize)
        {
            passAdvances[ch] = charInfoScratch.width;
            passStamps[ch] = found ? passStamp : -passStamp;
        }
        return found;
    }

    // The engine's rounding (halves to even) of values below 2^51 without
    // the library call: adding and taking away 1.5 x 2^52 in double precision
    // leaves the nearest integer, ties to even, as the engine's Math.Round does.
    const double kRoundingShift = 6755399441055744.0;
    const float kFastRoundLimit = 1e15f;

    public static float RoundEven(float v)
    {
        if (!(v <= kFastRoundLimit && v >= -kFastRoundLimit))
            return Mathf.Round(v);
        return (float)((v + kRoundingShift) - kRoundingShift);
    }

    // Whether the engine's rounding of v to an int exceeds limit: v above
    // limit + 0.5, or on it when limit + 1 is the even neighbour. Exact for
    // limits below 2^22 (as box widths are); others take the rounding itself.
    public static bool RoundsAbove(float v, int limit)
    {
        if (limit < 0 || limit > 4194304)
            return RoundToIntEven(v) > limit;
        float half = limit + 0.5f;
        return v > half || (v == half && (limit & 1) != 0);
    }

    // An advance from the pass's cache when it holds the character, else
    // GetAdvance's answer: the hot loops call it for every character.
    static float PassAdvance(int ch, int previous)
    {
        if (passDynamic && ch < kPassCacheSize && passStamps[ch] == passStamp)
            return passAdvances[ch] * sizeScale * densityFactor;
        return GetAdvance(ch, previous);
    }

    public static int RoundToIntEven(float v)
    {
        if (!(v <= 1e9f && v >= -1e9f))
            return Mathf.RoundToInt(v);
        return (int)((v + kRoundingShift) - kRoundingShift);
    }

    public static void ApplySettings() { ApplySettings(true); }

    public static void ApplySettings(bool requestProbe)
    {
        pixelSize = Mathf.RoundToInt(requestedSize / densityFactor);
        advanceGap = extraAdvance * sizeScale;
        lineStep = (requestedSize + extraLineGap) * sizeScale;
        symbolsActive = fontAsset != null && fontAsset.HasSymbols() && markupOn && symbolMode != UISymbolMode.None;
        if (engineFont == null || !requestProbe)
            return;
        engineFont.RequestCharactersInTexture(UIKitTexts.BaselineProbe, pixelSize, engineStyle);
        if (!engineFont.GetCharacterInfo(UIKitTexts.BaselineProbeCharacter, out charInfoScratch, pixelSize, engineStyle))
        {
            engineFont.RequestCharactersInTexture(UIKitTexts.BaselineFallbackProbe, pixelSize, engineStyle);
            if (!engineFont.GetCharacterInfo(UIKitTexts.BaselineFallbackCharacter, out charInfoScratch, pixelSize, engineStyle))
            {
                baselineShift = 0f;
                return;
            }
        }
        Rect vert = charInfoScratch.vert;
        float top = vert.y + vert.height;
        float bottom = vert.y;
        baselineShift = Mathf.Round(top + (pixelSize - top + bottom) * 0.5f);
    }

    public static void RequestGlyphs(string text)
    {
        if (engineFont != null && !string.IsNullOrEmpty(text))
            engineFont.RequestCharactersInTexture(text, pixelSize, engineStyle);
    }

    public static UIFontSymbol FindSymbolAt(string text, int offset, int textLength)
    {
        UIFontAsset asset = CurrentAsset();
        return asset != null ? asset.MatchSymbol(text, offset, textLength) : null;
    }

    static GlyphRecord BitmapGlyph(UIFontAsset asset, int ch)
    {
        UIBitmapFont data = passDepth != 0 ? passBitmap : asset.GetBitmapData();
        return data != null ? data.GetGlyph(ch) : null;
    }

    public static float GetAdvance(int ch, int previous)
    {
        UIFontAsset asset = CurrentAsset();
        if (!ReferenceEquals(asset, null))
        {
            GlyphRecord g = BitmapGlyph(asset, ch);
            if (g == null)
                return 0f;
            int advance = g.advance;
            if (previous != 0)
                advance += g.GetKerning(previous);
            return sizeScale * advance;
        }
        if (!ReferenceEquals(CurrentEngineFont(), null))
        {
            if (passDepth != 0 && ch < kPassCacheSize)
            {
                int stamp = passStamps[ch];
                if (stamp == passStamp)
                    return passAdvances[ch] * sizeScale * densityFactor;
                if (stamp == -passStamp)
                    return 0f;
            }
            if (!EngineGlyph(ch))
                return 0f;
            return charInfoScratch.width * sizeScale * densityFactor;
        }
        return 0f;
    }

    public static UIGlyphInfo LookupGlyph(int ch, int previous)
    {
        UIGlyphInfo g = sharedGlyph;
        UIFontAsset asset = CurrentAsset();
        if (!ReferenceEquals(asset, null))
        {
            GlyphRecord r = BitmapGlyph(asset, ch);
            if (r == null)
                return null;
            int kerning = previous != 0 ? r.GetKerning(previous) : 0;
            g.posLow.x = r.offsetX + kerning;
            g.posHigh.y = -r.offsetY;
            g.posHigh.x = g.posLow.x + r.width;
            g.posLow.y = g.posHigh.y - r.height;
            g.uvLow = new Vector2(r.x, r.y + r.height);
            g.uvHigh = new Vector2(r.x + r.width, r.y);
            g.advance = r.advance + kerning;
            g.channel = r.channel;
            g.uvRotated = false;
            if (sizeScale != 1f)
            {
                g.posLow *= sizeScale;
                g.posHigh *= sizeScale;
                g.advance *= sizeScale;
            }
            return g;
        }
        if (!ReferenceEquals(CurrentEngineFont(), null))
        {
            bool cached = passDepth != 0 && ch < kPassCacheSize;
            if (cached && passQuadStamps[ch] == passStamp)
            {
                CopyGlyph(passQuads[ch], g);
                return g;
            }
            if (cached && passStamps[ch] == -passStamp)
                return null;
            if (!EngineGlyph(ch))
                return null;
            Rect vert = charInfoScratch.vert;
            Rect uv = charInfoScratch.uv;
            g.posLow.x = vert.x;
            g.posHigh.x = vert.x + vert.width;
            g.posLow.y = vert.y + vert.height - baselineShift;
            g.posHigh.y = g.posLow.y - vert.height;
            g.uvLow = new Vector2(uv.x, uv.y);
            g.uvHigh = new Vector2(uv.x + uv.width, uv.y + uv.height);
            g.advance = charInfoScratch.width;
            g.channel = 0;
            g.uvRotated = charInfoScratch.flipped;
            g.posLow.x = RoundEven(g.posLow.x);
            g.posLow.y = RoundEven(g.posLow.y);
            g.posHigh.x = RoundEven(g.posHigh.x);
            g.posHigh.y = RoundEven(g.posHigh.y);
            float factor = sizeScale * densityFactor;
            if (factor != 1f)
            {
                g.posLow *= factor;
                g.posHigh *= factor;
                g.advance *= factor;
            }
            if (cached)
            {
                if (passQuads[ch] == null)
                    passQuads[ch] = new UIGlyphInfo();
                CopyGlyph(g, passQuads[ch]);
                passQuadStamps[ch] = passStamp;
            }
            return g;
        }
        return null;
    }

    static void CopyGlyph(UIGlyphInfo from, UIGlyphInfo to)
    {
        to.posLow = from.posLow;
        to.posHigh = from.posHigh;
        to.uvLow = from.uvLow;
        to.uvHigh = from.uvHigh;
        to.advance = from.advance;
        to.channel = from.channel;
        to.uvRotated = from.uvRotated;
    }
}
