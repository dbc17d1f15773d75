// An atlas: a material whose main texture holds many small images, and the
// records that say where each lies. An atlas may stand in for another (its
// replacement answers every query); a change is broadcast to the sprites,
// fonts and labels that draw from it. The older list of floating-point
// records is converted the first time the list is needed.
using System;
using System.Collections.Generic;
using NorvaEngine;
using Object = NorvaEngine.Object;

public class UISpriteAtlas : MonoBehaviour
{
    public Material material;
    public List<UISpriteData> sprites = new List<UISpriteData>();
    public UISpriteAtlas replacement;
    public List<UIAtlasLegacySprite> legacySprites = new List<UIAtlasLegacySprite>();
    [NonSerialized] public Dictionary<string, int> nameIndex = new Dictionary<string, int>();
    public float pixelSize = 1f;
    public UIAtlasLegacyCoordinates legacyCoordinates = UIAtlasLegacyCoordinates.Pixels;
    [NonSerialized] public int premultipliedState = -1;

    static Comparison<UISpriteData> compareByName;

    // The end of the replacement chain, which answers the forwarded queries.
    UISpriteAtlas Answering()
    {
        UISpriteAtlas a = this;
        while (a.replacement != null)
            a = a.replacement;
        return a;
    }

    public Material GetMaterial() { return Answering().material; }

    public void SetMaterial(Material m)
    {
        UISpriteAtlas a = Answering();
        if (a.material == null)
        {
            a.premultipliedState = 0;
            a.material = m;
            return;
        }
        a.MarkAsChanged();
        a.premultipliedState = -1;
        a.material = m;
        a.MarkAsChanged();
    }

    public bool UsesPremultipliedAlpha()
    {
        UISpriteAtlas a = Answering();
        if (a.premultipliedState == -1)
        {
            Material m = a.material;
            a.premultipliedState = m != null && m.shader != null && m.shader.name.Contains(UIKitTexts.PremultipliedMarker) ? 1 : 0;
        }
        return a.premultipliedState == 1;
    }

    public List<UISpriteData> GetSpriteList()
    {
        UISpriteAtlas a = Answering();
        if (a.sprites.Count == 0)
            a.UpgradeLegacySprites();
        return a.sprites;
    }

    public void SetSpriteList(List<UISpriteData> list) { Answering().sprites = list; }

    public Texture GetTexture()
    {
        Material m = Answering().material;
        return m != null ? m.mainTexture : null;
    }

    public float GetPixelSize() { return Answering().pixelSize; }

    public void SetPixelSize(float value)
    {
        UISpriteAtlas a = Answering();
        value = Mathf.Clamp(value, 0.25f, 4f);
        if (a.pixelSize == value)
            return;
        a.pixelSize = value;
        a.MarkAsChanged();
    }

    public UISpriteAtlas GetReplacement() { return replacement; }

    public void SetReplacement(UISpriteAtlas r)
    {
        if (r == this)
            r = null;
        if (replacement == r)
            return;
        // No loop: an atlas of r's chain that leads back here lets go first
        // (r itself in the two-atlas case).
        for (UISpriteAtlas a = r; a != null; a = a.replacement)
        {
            if (a.replacement == this)
            {
                a.SetReplacement(null);
                break;
            }
        }
        if (replacement != null)
            MarkAsChanged();
        replacement = r;
        if (r != null)
            material = null;
        MarkAsChanged();
    }

    // Lookups.

    void RebuildIndex()
    {
        nameIndex.Clear();
        for (int i = 0; i < sprites.Count; ++i)
        {
            UISpriteData s = sprites[i];
            if (s != null && !string.IsNullOrEmpty(s.name))
                nameIndex[s.name] = i;
        }
    }

    public UISpriteData GetSprite(string name)
    {
        UISpriteAtlas a = Answering();
        if (string.IsNullOrEmpty(name))
            return null;
        if (a.sprites.Count == 0)
            a.UpgradeLegacySprites();
        if (a.sprites.Count == 0)
            return null;
        if (a.nameIndex.Count != a.sprites.Count)
            a.RebuildIndex();
        int at;
        if (a.nameIndex.TryGetValue(name, out at))
        {
            if (at >= 0 && at < a.sprites.Count)
                return a.sprites[at];
            a.RebuildIndex();
            return a.nameIndex.TryGetValue(name, out at) ? a.sprites[at] : null;
        }
        for (int i = 0; i < a.sprites.Count; ++i)
        {
            UISpriteData s = a.sprites[i];
            if (s != null && !string.IsNullOrEmpty(s.name) && s.name == name)
            {
                a.RebuildIndex();
                return s;
            }
        }
        return null;
    }

    public static int CompareByName(UISpriteData a, UISpriteData b)
    {
        if (b == null || b.name == null)
            return a == null || a.name == null ? 0 : 1;
        if (a == null || a.name == null)
            return -1;
        return string.Compare(a.name, b.name);
    }

    public void SortByName()
    {
        if (compareByName == null)
            compareByName = CompareByName;
        sprites.Sort(compareByName);
    }

    public GrowList<string> GetSpriteNames()
    {
        List<UISpriteData> list = GetSpriteList();
        GrowList<string> names = new GrowList<string>();
        for (int i = 0; i < list.Count; ++i)
            if (list[i] != null && !string.IsNullOrEmpty(list[i].name))
                names.Append(list[i].name);
        return names;
    }

    public GrowList<string> GetSpriteNames(string match)
    {
        if (string.IsNullOrEmpty(match))
            return GetSpriteNames();
        List<UISpriteData> list = GetSpriteList();
        GrowList<string> names = new GrowList<string>();
        for (int i = 0; i < list.Count; ++i)
        {
            UISpriteData s = list[i];
            if (s != null && !string.IsNullOrEmpty(s.name) && string.Equals(match, s.name, StringComparison.OrdinalIgnoreCase))
            {
                names.Append(s.name);
                return names;
            }
        }
        string[] pieces = match.Split(new[] { ' ' }, StringSplitOptions.RemoveEmptyEntries);
        for (int i = 0; i < pieces.Length; ++i)
            pieces[i] = pieces[i].ToLower();
        for (int i = 0; i < list.Count; ++i)
        {
            UISpriteData s = list[i];
            if (s == null || string.IsNullOrEmpty(s.name))
                continue;
            string lower = s.name.ToLower();
            int found = 0;
            for (int k = 0; k < pieces.Length; ++k)
                if (lower.Contains(pieces[k]))
                    ++found;
            if (found == pieces.Length)
                names.Append(s.name);
        }
        return names;
    }

    public bool References(UISpriteAtlas atlas)
    {
        if (atlas == null)
            return false;
        if (atlas == this)
            return true;
        return replacement != null && replacement.References(atlas);
    }

    public static bool CheckIfRelated(UISpriteAtlas a, UISpriteAtlas b)
    {
        if (a == null || b == null)
            return false;
        return a == b || a.References(b) || b.References(a);
    }

    // The change broadcast: every sprite, font and label drawing from this
    // atlas or a related one re-resolves what it draws.
    public void MarkAsChanged()
    {
        if (replacement != null)
            replacement.MarkAsChanged();
        UISprite[] spriteWidgets = UITools.FindAllActive<UISprite>();
        for (int i = 0; i < spriteWidgets.Length; ++i)
        {
            UISprite sprite = spriteWidgets[i];
            UISpriteAtlas own = sprite.GetAtlas();
            if (CheckIfRelated(this, own))
            {
                sprite.SetAtlas(null);
                sprite.SetAtlas(own);
            }
        }
        Object[] fonts = Resources.FindObjectsOfTypeAll(typeof(UIFontAsset));
        for (int i = 0; i < fonts.Length; ++i)
        {
            UIFontAsset font = fonts[i] as UIFontAsset;
            if (font == null)
                continue;
            UISpriteAtlas own = font.GetAtlas();
            if (CheckIfRelated(this, own))
            {
                font.SetAtlas(null);
                font.SetAtlas(own);
            }
        }
        UITextWidget[] labels = UITools.FindAllActive<UITextWidget>();
        for (int i = 0; i < labels.Length; ++i)
        {
            UITextWidget label = labels[i];
            UIFontAsset font = label.GetBitmapFont();
            if (font != null && CheckIfRelated(this, font.GetAtlas()))
            {
                label.SetBitmapFont(null);
                label.SetBitmapFont(font);
            }
        }
    }

    // The older records, converted once when the list is empty and a material
    // is set. Rectangles in texture coordinates are fractions of the texture
    // measured, like the records, from its top left.
    public bool UpgradeLegacySprites()
    {
        UISpriteAtlas a = Answering();
        if (a != this)
            return a.UpgradeLegacySprites();
        if (sprites.Count != 0 || legacySprites == null || legacySprites.Count == 0 || material == null)
            return false;
        Texture texture = material.mainTexture;
        int w = texture != null ? texture.width : 512;
        int h = texture != null ? texture.height : 512;
        for (int i = 0; i < legacySprites.Count; ++i)
        {
            UIAtlasLegacySprite old = legacySprites[i];
            Rect outer = old.outer;
            Rect inner = old.inner;
            if (legacyCoordinates == UIAtlasLegacyCoordinates.TextureCoordinates)
            {
                outer = FractionsToPixels(outer, w, h);
                inner = FractionsToPixels(inner, w, h);
            }
            UISpriteData s = new UISpriteData();
            s.name = old.name;
            s.SetRect(Mathf.RoundToInt(outer.x), Mathf.RoundToInt(outer.y), Mathf.RoundToInt(outer.width), Mathf.RoundToInt(outer.height));
            s.paddingLeft = Mathf.RoundToInt(old.paddingLeft * outer.width);
            s.paddingRight = Mathf.RoundToInt(old.paddingRight * outer.width);
            s.paddingTop = Mathf.RoundToInt(old.paddingTop * outer.height);
            s.paddingBottom = Mathf.RoundToInt(old.paddingBottom * outer.height);
            s.borderLeft = Mathf.RoundToInt(inner.x - outer.x);
            s.borderRight = Mathf.RoundToInt(outer.x + outer.width - (inner.x + inner.width));
            s.borderTop = Mathf.RoundToInt(inner.y - outer.y);
            s.borderBottom = Mathf.RoundToInt(outer.y + outer.height - (inner.y + inner.height));
            sprites.Add(s);
        }
        legacySprites.Clear();
        return true;
    }

    // Each edge scaled to pixels and rounded; y keeps its top-left origin.
    static Rect FractionsToPixels(Rect r, int width, int height)
    {
        float xMin = Mathf.RoundToInt(r.x * width);
        float xMax = Mathf.RoundToInt((r.x + r.width) * width);
        float yMin = Mathf.RoundToInt(r.y * height);
        float yMax = Mathf.RoundToInt((r.y + r.height) * height);
        return new Rect(xMin, yMin, xMax - xMin, yMax - yMin);
    }
}
