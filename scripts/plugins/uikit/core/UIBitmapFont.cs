// A bitmap font's data: its size, base line and glyph image size, the atlas
// sprite that holds its glyph image, and its glyphs, looked up through a
// dictionary built from the list on first use.
using System.Collections.Generic;

[System.Serializable]
public class UIBitmapFont
{
    public string spriteName;
    public List<GlyphRecord> glyphs = new List<GlyphRecord>();
    [System.NonSerialized] public Dictionary<int, GlyphRecord> glyphIndex = new Dictionary<int, GlyphRecord>();
    public int size = 16;
    public int baseOffset;
    public int textureWidth;
    public int textureHeight;

    public bool IsValid() { return glyphs.Count != 0; }

    public int GetSize() { return size; }

    public void SetSize(int value) { size = value; }

    public int GetBaseOffset() { return baseOffset; }

    public void SetBaseOffset(int value) { baseOffset = value; }

    public int GetTextureWidth() { return textureWidth; }

    public void SetTextureWidth(int value) { textureWidth = value; }

    public int GetTextureHeight() { return textureHeight; }

    public void SetTextureHeight(int value) { textureHeight = value; }

    public string GetSpriteName() { return spriteName; }

    public void SetSpriteName(string value) { spriteName = value; }

    public int GetGlyphCount() { return IsValid() ? glyphs.Count : 0; }

    public List<GlyphRecord> GetGlyphs() { return glyphs; }

    public GlyphRecord GetGlyph(int code) { return GetGlyph(code, false); }

    public GlyphRecord GetGlyph(int code, bool create)
    {
        if (glyphIndex == null)
            glyphIndex = new Dictionary<int, GlyphRecord>();
        if (glyphIndex.Count == 0)
        {
            int count = glyphs.Count;
            for (int i = 0; i < count; ++i)
            {
                GlyphRecord g = glyphs[i];
                if (g != null)
                    glyphIndex[g.index] = g;
            }
        }
        GlyphRecord found;
        if (glyphIndex.TryGetValue(code, out found))
            return found;
        if (!create)
            return null;
        found = new GlyphRecord();
        found.index = code;
        glyphs.Add(found);
        glyphIndex[code] = found;
        return found;
    }

    public void Clear()
    {
        glyphIndex.Clear();
        glyphs.Clear();
    }

    public void Trim(int xMin, int yMin, int xMax, int yMax)
    {
        if (!IsValid())
            return;
        for (int i = 0; i < glyphs.Count; ++i)
            if (glyphs[i] != null)
                glyphs[i].Trim(xMin, yMin, xMax, yMax);
    }
}
