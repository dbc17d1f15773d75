// One character of a bitmap font: its rectangle in the glyph image, where it
// is drawn relative to the pen, its advance, its colour channel and its
// kerning pairs (previous character, offset) flattened into one list.
using System.Collections.Generic;

[System.Serializable]
public class GlyphRecord
{
    public List<int> kerning;
    public int index;
    public int x;
    public int y;
    public int width;
    public int height;
    public int offsetX;
    public int offsetY;
    public int advance;
    public int channel;

    public int GetKerning(int previous)
    {
        if (kerning == null || previous == 0)
            return 0;
        for (int i = 0; i + 1 < kerning.Count; i += 2)
            if (kerning[i] == previous)
                return kerning[i + 1];
        return 0;
    }

    public void SetKerning(int previous, int amount)
    {
        if (kerning == null)
            kerning = new List<int>();
        for (int i = 0; i + 1 < kerning.Count; i += 2)
        {
            if (kerning[i] == previous)
            {
                kerning[i + 1] = amount;
                return;
            }
        }
        kerning.Add(previous);
        kerning.Add(amount);
    }

    // Clips the rectangle to the pixel box [xMin, xMax) x [yMin, yMax), keeping
    // the visible part where it was drawn.
    public void Trim(int xMin, int yMin, int xMax, int yMax)
    {
        int right = x + width;
        int bottom = y + height;
        if (x < xMin)
        {
            int d = xMin - x;
            x += d;
            width -= d;
            offsetX += d;
        }
        if (y < yMin)
        {
            int d = yMin - y;
            y += d;
            height -= d;
            offsetY += d;
        }
        if (right > xMax)
            width -= right - xMax;
        if (bottom > yMax)
            height -= bottom - yMax;
    }
}
