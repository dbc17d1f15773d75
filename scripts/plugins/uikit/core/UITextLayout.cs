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
        return fontAsset != null ? fontAsset.MatchSymbol(text, offset, textLength) : null;
    }

    static GlyphRecord BitmapGlyph(int ch)
    {
        UIBitmapFont data = fontAsset.GetBitmapData();
        return data != null ? data.GetGlyph(ch) : null;
    }

    public static float GetAdvance(int ch, int previous)
    {
        if (fontAsset != null)
        {
            GlyphRecord g = BitmapGlyph(ch);
            if (g == null)
                return 0f;
            int advance = g.advance;
            if (previous != 0)
                advance += g.GetKerning(previous);
            return sizeScale * advance;
        }
        if (engineFont != null)
        {
            if (!engineFont.GetCharacterInfo((char)ch, out charInfoScratch, pixelSize, engineStyle))
                return 0f;
            return charInfoScratch.width * sizeScale * densityFactor;
        }
        return 0f;
    }

    public static UIGlyphInfo LookupGlyph(int ch, int previous)
    {
        UIGlyphInfo g = sharedGlyph;
        if (fontAsset != null)
        {
            GlyphRecord r = BitmapGlyph(ch);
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
        if (engineFont != null)
        {
            if (!engineFont.GetCharacterInfo((char)ch, out charInfoScratch, pixelSize, engineStyle))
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
            g.posLow.x = Mathf.Round(g.posLow.x);
            g.posLow.y = Mathf.Round(g.posLow.y);
            g.posHigh.x = Mathf.Round(g.posHigh.x);
            g.posHigh.y = Mathf.Round(g.posHigh.y);
            float factor = sizeScale * densityFactor;
            if (factor != 1f)
            {
                g.posLow *= factor;
                g.posHigh *= factor;
                g.advance *= factor;
            }
            return g;
        }
        return null;
    }
}
