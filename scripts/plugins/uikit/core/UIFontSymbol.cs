// An inline symbol of a bitmap font: a character sequence drawn as an atlas
// sprite (an emoticon, say), with the drawing values derived from the sprite
// at validation.
using NorvaEngine;

[System.Serializable]
public class UIFontSymbol
{
    public string sequence;
    public string spriteName;
    [System.NonSerialized] public UISpriteData sprite;
    [System.NonSerialized] public bool valid;
    [System.NonSerialized] public int length;
    [System.NonSerialized] public int offsetX;
    [System.NonSerialized] public int offsetY;
    [System.NonSerialized] public int width;
    [System.NonSerialized] public int height;
    [System.NonSerialized] public int advance;
    [System.NonSerialized] public Rect uvRect;

    public int GetLength()
    {
        if (length == 0)
            length = sequence != null ? sequence.Length : 0;
        return length;
    }

    public int GetOffsetX() { return offsetX; }

    public int GetOffsetY() { return offsetY; }

    public int GetWidth() { return width; }

    public int GetHeight() { return height; }

    public int GetAdvance() { return advance; }

    public Rect GetUVRect() { return uvRect; }

    public void MarkAsChanged() { valid = false; }

    public bool Validate(UISpriteAtlas atlas)
    {
        if (atlas == null)
            return false;
        if (!valid)
        {
            if (string.IsNullOrEmpty(spriteName))
                return false;
            sprite = atlas.GetSprite(spriteName);
            if (sprite != null)
            {
                Texture texture = atlas.GetTexture();
                if (texture == null)
                    sprite = null;
                else
                {
                    uvRect = UIMath.PixelRectToUV(new Rect(sprite.x, sprite.y, sprite.width, sprite.height), texture.width, texture.height);
                    offsetX = sprite.paddingLeft;
                    offsetY = sprite.paddingTop;
                    width = sprite.width;
                    height = sprite.height;
                    advance = width + sprite.paddingLeft + sprite.paddingRight;
                    valid = true;
                }
            }
        }
        return sprite != null;
    }
}
