// The font that labels draw with: a bitmap font (glyph data whose image is
// a material of its own or one sprite of an atlas, with inline symbols) or an
// engine dynamic font with a default size and style. A replacement font, when
// set, answers for this one; a change rebuilds every label of related fonts.
using System;
using System.Collections.Generic;
using NorvaEngine;

public class UIFontAsset : MonoBehaviour
{
    public Material material;
    public UIBitmapFont bitmapData = new UIBitmapFont();
    public UISpriteAtlas atlas;
    public UIFontAsset replacement;
    public List<UIFontSymbol> symbols = new List<UIFontSymbol>();
    public Font dynamicFont;
    [NonSerialized] public UISpriteData spriteCache;
    public Rect uvRect = new Rect(0f, 0f, 1f, 1f);
    public int dynamicSize = 16;
    public FontStyle dynamicStyle = FontStyle.Normal;
    [NonSerialized] public int premultipliedState = -1;
    [NonSerialized] public int packedState = -1;

    // The end of the replacement chain, which answers the forwarded operations.
    UIFontAsset Answering()
    {
        UIFontAsset f = this;
        while (f.replacement != null)
            f = f.replacement;
        return f;
    }

    // Accessors.

    public UIBitmapFont GetBitmapData() { return Answering().bitmapData; }

    public void SetBitmapData(UIBitmapFont value) { Answering().bitmapData = value; }

    public int GetTextureWidth()
    {
        UIBitmapFont data = Answering().bitmapData;
        return data != null ? data.textureWidth : 1;
    }

    public int GetTextureHeight()
    {
        UIBitmapFont data = Answering().bitmapData;
        return data != null ? data.textureHeight : 1;
    }

    public void SetTextureWidth(int value)
    {
        UIBitmapFont data = Answering().bitmapData;
        if (data != null)
            data.textureWidth = value;
    }

    public void SetTextureHeight(int value)
    {
        UIBitmapFont data = Answering().bitmapData;
        if (data != null)
            data.textureHeight = value;
    }

    public bool HasSymbols()
    {
        UIFontAsset f = Answering();
        return f.symbols != null && f.symbols.Count != 0;
    }

    public List<UIFontSymbol> GetSymbols() { return Answering().symbols; }

    public UISpriteAtlas GetAtlas() { return Answering().atlas; }

    public string GetSpriteName()
    {
        UIBitmapFont data = Answering().bitmapData;
        return data != null ? data.spriteName : null;
    }

    public void SetSpriteName(string value)
    {
        UIFontAsset f = Answering();
        if (f.bitmapData == null || f.bitmapData.spriteName == value)
            return;
        f.bitmapData.spriteName = value;
        f.MarkAsChanged();
    }

    public bool IsValid() { return dynamicFont != null || (bitmapData != null && bitmapData.IsValid()); }

    public int GetDefaultSize()
    {
        UIFontAsset f = Answering();
        return f.dynamicFont != null || f.bitmapData == null ? f.dynamicSize : f.bitmapData.size;
    }

    public void SetDefaultSize(int value) { Answering().dynamicSize = value; }

    public bool IsDynamic() { return Answering().dynamicFont != null; }

    public Font GetDynamicFont() { return Answering().dynamicFont; }

    public void SetDynamicFont(Font value)
    {
        UIFontAsset f = Answering();
        if (f.dynamicFont == value)
            return;
        if (f.dynamicFont != null)
            f.SetMaterial(null);
        f.dynamicFont = value;
        f.MarkAsChanged();
    }

    public FontStyle GetDynamicStyle() { return Answering().dynamicStyle; }

    public void SetDynamicStyle(FontStyle value)
    {
        UIFontAsset f = Answering();
        if (f.dynamicStyle == value)
            return;
        f.dynamicStyle = value;
        f.MarkAsChanged();
    }

    public Texture GetDynamicTexture()
    {
        Font font = Answering().dynamicFont;
        Material m = font != null ? font.material : null;
        return m != null ? m.mainTexture : null;
    }

    public void SetMaterial(Material value)
    {
        UIFontAsset f = Answering();
        if (f.material == value)
            return;
        f.premultipliedState = -1;
        f.material = value;
        f.MarkAsChanged();
    }

    public UIFontAsset GetReplacement() { return replacement; }

    // Material, shader caches and texture.

    public Material GetMaterial()
    {
        UIFontAsset f = Answering();
        if (f.atlas != null)
            return f.atlas.GetMaterial();
        Material fontMaterial = f.dynamicFont != null ? f.dynamicFont.material : null;
        if (f.material != null)
        {
            if (f.dynamicFont != null && fontMaterial != f.material)
                f.material.mainTexture = fontMaterial != null ? fontMaterial.mainTexture : null;
            return f.material;
        }
        return fontMaterial;
    }

    bool ShaderNameHas(string marker)
    {
        Material m = GetMaterial();
        Shader s = m != null ? m.shader : null;
        return s != null && s.name.Contains(marker);
    }

    public bool UsesPremultipliedAlpha()
    {
        UIFontAsset f = Answering();
        if (f.atlas != null)
            return f.atlas.UsesPremultipliedAlpha();
        if (f.premultipliedState == -1)
            f.premultipliedState = f.ShaderNameHas(UIKitTexts.PremultipliedMarker) ? 1 : 0;
        return f.premultipliedState == 1;
    }

    public bool IsPacked()
    {
        UIFontAsset f = Answering();
        if (f.atlas != null)
            return false;
        if (f.packedState == -1)
            f.packedState = f.ShaderNameHas(UIKitTexts.PackedFontMarker) ? 1 : 0;
        return f.packedState == 1;
    }

    public Texture2D GetTexture()
    {
        Material m = GetMaterial();
        return m != null ? m.mainTexture as Texture2D : null;
    }

    // The font's sprite in its atlas and the rectangle of its glyph area.

    public UISpriteData GetSprite()
    {
        UIFontAsset f = Answering();
        if (f.spriteCache == null && f.atlas != null && f.bitmapData != null && !string.IsNullOrEmpty(f.bitmapData.spriteName))
        {
            f.spriteCache = f.atlas.GetSprite(f.bitmapData.spriteName);
            if (f.spriteCache == null)
                f.spriteCache = f.atlas.GetSprite(f.name);
            if (f.spriteCache == null)
                f.bitmapData.spriteName = null;
            else
                f.UpdateUvRect();
            for (int i = 0; i < f.symbols.Count; ++i)
                f.symbols[i].MarkAsChanged();
        }
        return f.spriteCache;
    }

    public void UpdateUvRect()
    {
        Texture texture = atlas != null ? atlas.GetTexture() : null;
        if (texture == null || spriteCache == null)
            return;
        UISpriteData s = spriteCache;
        Rect outer = new Rect(s.x - s.paddingLeft, s.y - s.paddingTop, s.width + s.paddingLeft + s.paddingRight,
                              s.height + s.paddingTop + s.paddingBottom);
        uvRect = UIMath.PixelRectToUV(outer, texture.width, texture.height);
        if (s.HasPadding())
            TrimToSprite();
    }

    public void TrimToSprite()
    {
        Texture2D texture = GetTexture();
        if (atlas == null || atlas.GetTexture() == null || spriteCache == null || texture == null || bitmapData == null)
            return;
        Rect p = UIMath.UVRectToPixels(uvRect, texture.width, texture.height, true);
        UISpriteData s = spriteCache;
        bitmapData.Trim(Mathf.RoundToInt(s.x - p.x), Mathf.RoundToInt(s.y - p.y), Mathf.RoundToInt(s.x + s.width - p.x),
                        Mathf.RoundToInt(s.y + s.height - p.y));
    }

    public Rect GetUvRect()
    {
        UIFontAsset f = Answering();
        return f.atlas != null && f.GetSprite() != null ? f.uvRect : new Rect(0f, 0f, 1f, 1f);
    }

    public void SetUvRect(Rect value)
    {
        UIFontAsset f = Answering();
        if (f.GetSprite() != null || f.uvRect == value)
            return;
        f.uvRect = value;
        f.MarkAsChanged();
    }

    public void SetAtlas(UISpriteAtlas value)
    {
        UIFontAsset f = Answering();
        if (f.atlas == value)
            return;
        if (value == null && f.atlas != null)
        {
            f.material = f.atlas.GetMaterial();
            // The sprite resolved now leaves its rectangle in uvRect, so the font
            // keeps drawing the same texture area without the atlas.
            f.GetSprite();
        }
        f.premultipliedState = -1;
        f.atlas = value;
        f.MarkAsChanged();
    }

    // Replacement.

    public void SetReplacement(UIFontAsset r)
    {
        if (r == this)
            r = null;
        if (replacement == r)
            return;
        // No loop: a font of r's chain that leads back here lets go first (r
        // itself in the two-font case).
        for (UIFontAsset f = r; f != null; f = f.replacement)
        {
            if (f.replacement == this)
            {
                f.SetReplacement(null);
                break;
            }
        }
        if (replacement != null)
            MarkAsChanged();
        replacement = r;
        if (r != null)
        {
            premultipliedState = -1;
            material = null;
            bitmapData = null;
            dynamicFont = null;
        }
        MarkAsChanged();
    }

    public bool References(UIFontAsset other)
    {
        if (other == null)
            return false;
        if (other == this)
            return true;
        return replacement != null && replacement.References(other);
    }

    static string FirstFontName(UIFontAsset f)
    {
        Font font = f.GetDynamicFont();
        string[] names = font != null ? font.fontNames : null;
        return names != null && names.Length != 0 ? names[0] : null;
    }

    public static bool AreRelated(UIFontAsset a, UIFontAsset b)
    {
        if (a == null || b == null)
            return false;
        if (a.IsDynamic() && b.IsDynamic())
        {
            string first = FirstFontName(a);
            if (first != null && first == FirstFontName(b))
                return true;
        }
        return a == b || a.References(b) || b.References(a);
    }

    // Every enabled label of a related font rebuilds its text.
    public void MarkAsChanged()
    {
        if (replacement != null)
            replacement.MarkAsChanged();
        spriteCache = null;
        GrowList<UITextWidget> labels = UITextWidget.sAllTextWidgets;
        for (int i = 0; i < labels.count; ++i)
        {
            UITextWidget label = labels[i];
            if (!UITools.IsActiveAndEnabled(label))
                continue;
            UIFontAsset own = label.GetBitmapFont();
            if (AreRelated(own, this))
            {
                label.SetBitmapFont(null);
                label.SetBitmapFont(own);
            }
        }
        for (int i = 0; i < symbols.Count; ++i)
            symbols[i].MarkAsChanged();
    }

    // Symbols.

    public UIFontSymbol GetSymbol(string sequence, bool create)
    {
        for (int i = 0; i < symbols.Count; ++i)
            if (string.Equals(symbols[i].sequence, sequence, StringComparison.Ordinal))
                return symbols[i];
        if (!create)
            return null;
        UIFontSymbol made = new UIFontSymbol();
        made.sequence = sequence;
        symbols.Add(made);
        return made;
    }

    // The first symbol of the list whose sequence stands at the offset and
    // whose sprite validates, not the longest.
    public UIFontSymbol MatchSymbol(string text, int offset, int textLength)
    {
        UISpriteAtlas own = GetAtlas();
        for (int i = 0; i < symbols.Count; ++i)
        {
            UIFontSymbol symbol = symbols[i];
            int n = symbol.GetLength();
            if (n == 0 || n > textLength - offset)
                continue;
            bool same = true;
            for (int k = 0; k < n && same; ++k)
                same = text[offset + k] == symbol.sequence[k];
            if (same && symbol.Validate(own))
                return symbol;
        }
        return null;
    }

    public void AddSymbol(string sequence, string spriteName)
    {
        GetSymbol(sequence, true).spriteName = spriteName;
        MarkAsChanged();
    }

    public void RemoveSymbol(string sequence)
    {
        UIFontSymbol symbol = GetSymbol(sequence, false);
        if (symbol != null)
            symbols.Remove(symbol);
        MarkAsChanged();
    }

    public void RenameSymbol(string sequence, string newSequence)
    {
        UIFontSymbol symbol = GetSymbol(sequence, false);
        if (symbol != null)
        {
            symbol.sequence = newSequence;
            // The cached length belongs to the old sequence; a longer old one
            // would make the matching read past the new one.
            symbol.length = 0;
        }
        MarkAsChanged();
    }

    public bool UsesSprite(string spriteName)
    {
        if (string.IsNullOrEmpty(spriteName))
            return false;
        if (spriteName == GetSpriteName())
            return true;
        for (int i = 0; i < symbols.Count; ++i)
            if (symbols[i].spriteName == spriteName)
                return true;
        return false;
    }
}
