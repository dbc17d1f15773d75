// One image of a sprite atlas: its rectangle in the atlas texture (pixels,
// y from the top), its nine-slice border and the transparent padding that was
// trimmed off it.
[System.Serializable]
public class UISpriteData
{
    public string name = UIKitTexts.DefaultSpriteName;
    public int x;
    public int y;
    public int width;
    public int height;
    public int borderLeft;
    public int borderRight;
    public int borderTop;
    public int borderBottom;
    public int paddingLeft;
    public int paddingRight;
    public int paddingTop;
    public int paddingBottom;

    public bool HasBorder() { return (borderLeft | borderRight | borderTop | borderBottom) != 0; }

    public bool HasPadding() { return (paddingLeft | paddingRight | paddingTop | paddingBottom) != 0; }

    public void SetRect(int x, int y, int width, int height)
    {
        this.x = x;
        this.y = y;
        this.width = width;
        this.height = height;
    }

    public void SetPadding(int left, int bottom, int right, int top)
    {
        paddingLeft = left;
        paddingBottom = bottom;
        paddingRight = right;
        paddingTop = top;
    }

    public void SetBorder(int left, int bottom, int right, int top)
    {
        borderLeft = left;
        borderBottom = bottom;
        borderRight = right;
        borderTop = top;
    }

    public void CopyFrom(UISpriteData other)
    {
        name = other.name;
        x = other.x;
        y = other.y;
        width = other.width;
        height = other.height;
        CopyBorderFrom(other);
        paddingLeft = other.paddingLeft;
        paddingRight = other.paddingRight;
        paddingTop = other.paddingTop;
        paddingBottom = other.paddingBottom;
    }

    public void CopyBorderFrom(UISpriteData other)
    {
        borderLeft = other.borderLeft;
        borderRight = other.borderRight;
        borderTop = other.borderTop;
        borderBottom = other.borderBottom;
    }
}
