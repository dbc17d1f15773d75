// The base of the widgets that draw a rectangular image (atlas sprites,
// textures, engine sprites): the fill settings, the drawing colour and
// texture coordinates, the minimum sizes, and the stretch, nine-slice and
// tiled fills. The partial and per-edge fills are in UISpriteBase.Fills.cs.
using System;
using NorvaEngine;

public abstract partial class UISpriteBase : UIWidget
{
    public UISpriteFillKind fillKind = UISpriteFillKind.Stretch;
    public UISpriteFillDirection fillDirection = UISpriteFillDirection.Sweep360;
    public float fillAmount = 1f;
    public bool fillInverted;
    public UISpriteFlip flip = UISpriteFlip.None;
    [NonSerialized] public Rect innerUV;
    [NonSerialized] public Rect outerUV;
    public UISpriteEdgeMode centerMode = UISpriteEdgeMode.Stretch;
    public UISpriteEdgeMode leftMode = UISpriteEdgeMode.Stretch;
    public UISpriteEdgeMode rightMode = UISpriteEdgeMode.Stretch;
    public UISpriteEdgeMode bottomMode = UISpriteEdgeMode.Stretch;
    public UISpriteEdgeMode topMode = UISpriteEdgeMode.Stretch;

    // Grid lines of the sliced fills, or one quad's corners in the partial
    // fills: shared scratch, so that no fill allocates.
    static readonly Vector2[] sTempPositions = new Vector2[4];
    static readonly Vector2[] sTempUVs = new Vector2[4];

    // Settings.

    public virtual UISpriteFillKind GetFillKind() { return fillKind; }

    public virtual void SetFillKind(UISpriteFillKind value)
    {
        if (fillKind == value)
            return;
        fillKind = value;
        MarkAsChanged();
    }

    public UISpriteFlip GetFlip() { return flip; }

    public void SetFlip(UISpriteFlip value)
    {
        if (flip == value)
            return;
        flip = value;
        MarkAsChanged();
    }

    public UISpriteFillDirection GetFillDirection() { return fillDirection; }

    public void SetFillDirection(UISpriteFillDirection value)
    {
        if (fillDirection == value)
            return;
        fillDirection = value;
        changed = true;
    }

    public float GetFillAmount() { return fillAmount; }

    public void SetFillAmount(float value)
    {
        value = Mathf.Clamp01(value);
        if (fillAmount == value)
            return;
        fillAmount = value;
        changed = true;
    }

    public bool GetFillInverted() { return fillInverted; }

    public void SetFillInverted(bool value)
    {
        if (fillInverted == value)
            return;
        fillInverted = value;
        changed = true;
    }

    public virtual float GetPixelSize() { return 1f; }

    public virtual bool UsesPremultipliedAlpha() { return false; }

    public bool HasBorder()
    {
        Vector4 b = GetBorder();
        return b.x != 0f || b.y != 0f || b.z != 0f || b.w != 0f;
    }

    bool MirrorsX() { return flip == UISpriteFlip.MirrorX || flip == UISpriteFlip.MirrorBoth; }

    bool MirrorsY() { return flip == UISpriteFlip.MirrorY || flip == UISpriteFlip.MirrorBoth; }

    // The outer rectangle as corners (u0, v0, u1, v1), mirrored per flip.
    public Vector4 GetDrawingUVs()
    {
        float xMin = outerUV.x, yMin = outerUV.y, xMax = outerUV.x + outerUV.width, yMax = outerUV.y + outerUV.height;
        switch (flip)
        {
        case UISpriteFlip.MirrorX:
            return new Vector4(xMax, yMin, xMin, yMax);
        case UISpriteFlip.MirrorY:
            return new Vector4(xMin, yMax, xMax, yMin);
        case UISpriteFlip.MirrorBoth:
            return new Vector4(xMax, yMax, xMin, yMin);
        default:
            return new Vector4(xMin, yMin, xMax, yMax);
        }
    }

    public Color32 GetDrawingColor()
    {
        Color c = new Color(color.r, color.g, color.b, finalAlpha);
        if (UsesPremultipliedAlpha())
            c = UITools.PremultiplyAlpha(c);
        if ((int)QualitySettings.activeColorSpace == 1)
        {
            c.r = Mathf.Pow(c.r, 2.2f);
            c.g = Mathf.Pow(c.g, 2.2f);
            c.b = Mathf.Pow(c.b, 2.2f);
        }
        return c;
    }

    int MinimumAcross(float border)
    {
        int size = Mathf.RoundToInt(border);
        if ((size & 1) == 1)
            ++size;
        return Math.Max(2, size);
    }

    bool IsSliced()
    {
        UISpriteFillKind kind = GetFillKind();
        return kind == UISpriteFillKind.NineSlice || kind == UISpriteFillKind.PerEdge;
    }

    public override int GetMinWidth()
    {
        if (!IsSliced())
            return 2;
        Vector4 b = GetBorder() * GetPixelSize();
        return MinimumAcross(b.x + b.z);
    }

    public override int GetMinHeight()
    {
        if (!IsSliced())
            return 2;
        Vector4 b = GetBorder() * GetPixelSize();
        return MinimumAcross(b.y + b.w);
    }

    // Draw regions.

    public static int EvenUp(int size) { return (size & 1) == 1 ? size + 1 : size; }

    // The rectangle of the widget's size around its pivot (x0, y0, x1, y1).
    public Vector4 LocalRectOfSize()
    {
        Vector2 p = pivotOffset;
        float x0 = -p.x * width;
        float y0 = -p.y * height;
        return new Vector4(x0, y0, x0 + width, y0 + height);
    }

    // The widget's rectangle less an image's trimmed margins (left, bottom,
    // right, top, in image pixels): scaled by widget units per image pixel for
    // stretched and partial fills, whose odd full sizes lose one more pixel on
    // the right or top; taken 1:1 otherwise; swapped under mirroring.
    public Vector4 TrimmedRect(int left, int bottom, int right, int top, int fullWidth, int fullHeight)
    {
        Vector4 r = LocalRectOfSize();
        float sx = 1f, sy = 1f;
        UISpriteFillKind kind = GetFillKind();
        if (fullWidth > 0 && fullHeight > 0 && (kind == UISpriteFillKind.Stretch || kind == UISpriteFillKind.PartialFill))
        {
            if ((fullWidth & 1) != 0)
                ++right;
            if ((fullHeight & 1) != 0)
                ++top;
            sx = (float)width / fullWidth;
            sy = (float)height / fullHeight;
        }
        if (MirrorsX())
        {
            r.x += right * sx;
            r.z -= left * sx;
        }
        else
        {
            r.x += left * sx;
            r.z -= right * sx;
        }
        if (MirrorsY())
        {
            r.y += top * sy;
            r.w -= bottom * sy;
        }
        else
        {
            r.y += bottom * sy;
            r.w -= top * sy;
        }
        return r;
    }

    static float LerpExact(float a, float b, float t) { return t == 0f ? a : (t == 1f ? b : Mathf.Lerp(a, b, t)); }

    // The drawn part of the region by the widget's draw fractions, the border
    // keeping its full size.
    public Vector4 BorderedRegion(Vector4 r, Vector4 border)
    {
        float bw = border.x + border.z;
        float bh = border.y + border.w;
        Vector4 f = drawFractions;
        return new Vector4(LerpExact(r.x, r.z - bw, f.x), LerpExact(r.y, r.w - bh, f.y), LerpExact(r.x + bw, r.z, f.z),
                           LerpExact(r.y + bh, r.w, f.w));
    }

    // The shader of a widget without material: its own, or the kit's default
    // looked up once and kept.
    protected Shader OwnShaderOrDefault(ref Shader own)
    {
        if (own == null)
            own = Shader.Find(UIKitTexts.DefaultShader);
        return own;
    }

    // An image given as a pixel rectangle of the texture (bottom-left origin)
    // with a border in pixels: both rectangles to texture coordinates, the
    // fill, then the post-fill callback from the first new vertex.
    protected void FillFromPixels(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colours, Texture texture, Rect outer,
                                  Vector4 border)
    {
        float w = texture.width, h = texture.height;
        Rect inner = new Rect(outer.x + border.x, outer.y + border.y, outer.width - border.x - border.z, outer.height - border.y - border.w);
        outer = new Rect(outer.x / w, outer.y / h, outer.width / w, outer.height / h);
        inner = new Rect(inner.x / w, inner.y / h, inner.width / w, inner.height / h);
        int first = positions.count;
        BuildFillGeometry(positions, uvs, colours, outer, inner);
        if (postFillCallback != null)
            postFillCallback(this, first, positions, uvs, colours);
    }

    // Geometry.

    public void BuildFillGeometry(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colours, Rect outer, Rect inner)
    {
        outerUV = outer;
        innerUV = inner;
        switch (GetFillKind())
        {
        case UISpriteFillKind.Stretch:
            FillStretched(positions, uvs, colours);
            break;
        case UISpriteFillKind.NineSlice:
            FillNineSlice(positions, uvs, colours);
            break;
        case UISpriteFillKind.Tile:
            FillTiled(positions, uvs, colours);
            break;
        case UISpriteFillKind.PartialFill:
            FillPartial(positions, uvs, colours);
            break;
        case UISpriteFillKind.PerEdge:
            FillPerEdge(positions, uvs, colours);
            break;
        }
    }

    public static void AddQuad(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colours, float x0, float x1, float y0,
                               float y1, float u0, float u1, float v0, float v1, Color32 colour)
    {
        positions.Append(new Vector3(x0, y0, 0f));
        positions.Append(new Vector3(x0, y1, 0f));
        positions.Append(new Vector3(x1, y1, 0f));
        positions.Append(new Vector3(x1, y0, 0f));
        uvs.Append(new Vector2(u0, v0));
        uvs.Append(new Vector2(u0, v1));
        uvs.Append(new Vector2(u1, v1));
        uvs.Append(new Vector2(u1, v0));
        colours.Append(colour);
        colours.Append(colour);
        colours.Append(colour);
        colours.Append(colour);
    }

    // The quad whose corners P and U hold, in the order bottom-left, top-left,
    // top-right, bottom-right.
    static void AddCorners(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colours, Vector2[] p, Vector2[] u,
                           Color32 colour)
    {
        for (int i = 0; i < 4; ++i)
        {
            positions.Append(new Vector3(p[i].x, p[i].y, 0f));
            uvs.Append(u[i]);
            colours.Append(colour);
        }
    }

    void FillStretched(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colours)
    {
        Vector4 v = GetDrawRegion();
        Vector4 u = GetDrawingUVs();
        AddQuad(positions, uvs, colours, v.x, v.z, v.y, v.w, u.x, u.z, u.y, u.w, GetDrawingColor());
    }

    // The four grid lines of a sliced fill into sTempPositions and sTempUVs
    // (element i: the i-th vertical line in x, the i-th horizontal one in y),
    // the borders swapped under mirroring.
    void SliceGrid(Vector4 v, Vector4 b)
    {
        Vector2[] p = sTempPositions;
        Vector2[] u = sTempUVs;
        p[0].x = v.x;
        p[0].y = v.y;
        p[3].x = v.z;
        p[3].y = v.w;
        if (MirrorsX())
        {
            p[1].x = p[0].x + b.z;
            p[2].x = p[3].x - b.x;
            u[0].x = outerUV.xMax;
            u[1].x = innerUV.xMax;
            u[2].x = innerUV.xMin;
            u[3].x = outerUV.xMin;
        }
        else
        {
            p[1].x = p[0].x + b.x;
            p[2].x = p[3].x - b.z;
            u[0].x = outerUV.xMin;
            u[1].x = innerUV.xMin;
            u[2].x = innerUV.xMax;
            u[3].x = outerUV.xMax;
        }
        if (MirrorsY())
        {
            p[1].y = p[0].y + b.w;
            p[2].y = p[3].y - b.y;
            u[0].y = outerUV.yMax;
            u[1].y = innerUV.yMax;
            u[2].y = innerUV.yMin;
            u[3].y = outerUV.yMin;
        }
        else
        {
            p[1].y = p[0].y + b.y;
            p[2].y = p[3].y - b.w;
            u[0].y = outerUV.yMin;
            u[1].y = innerUV.yMin;
            u[2].y = innerUV.yMax;
            u[3].y = outerUV.yMax;
        }
    }

    static bool IsZero(Vector4 b) { return b.x == 0f && b.y == 0f && b.z == 0f && b.w == 0f; }

    void FillNineSlice(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colours)
    {
        Vector4 b = GetBorder() * GetPixelSize();
        if (IsZero(b))
        {
            FillStretched(positions, uvs, colours);
            return;
        }
        Color32 c = GetDrawingColor();
        SliceGrid(GetDrawRegion(), b);
        Vector2[] p = sTempPositions;
        Vector2[] u = sTempUVs;
        for (int x = 0; x < 3; ++x)
        {
            for (int y = 0; y < 3; ++y)
            {
                if (x == 1 && y == 1 && centerMode == UISpriteEdgeMode.Hidden)
                    continue;
                AddQuad(positions, uvs, colours, p[x].x, p[x + 1].x, p[y].y, p[y + 1].y, u[x].x, u[x + 1].x, u[y].y, u[y + 1].y, c);
            }
        }
    }

    // The size of one tile in widget units: the inner rectangle's share of
    // the main texture, times the pixel size.
    Vector2 TileSize(Texture texture)
    {
        return new Vector2(innerUV.width * texture.width, innerUV.height * texture.height) * GetPixelSize();
    }

    void FillTiled(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colours)
    {
        Texture texture = GetMainTexture();
        if (texture == null)
            return;
        Vector2 size = TileSize(texture);
        if (size.x < 2f || size.y < 2f)
            return;
        Color32 c = GetDrawingColor();
        Vector4 v = GetDrawRegion();
        float ua = MirrorsX() ? innerUV.xMax : innerUV.xMin;
        float ub = MirrorsX() ? innerUV.xMin : innerUV.xMax;
        float va = MirrorsY() ? innerUV.yMax : innerUV.yMin;
        float vb = MirrorsY() ? innerUV.yMin : innerUV.yMax;
        AddTiles(positions, uvs, colours, v.x, v.z, v.y, v.w, ua, ub, va, vb, size.x, size.y, true, true, c);
    }

    // Tiles from (x0, y0) towards (x1, y1), rows from the bottom, each whole
    // tile spanning ua..ub and va..vb; the last row and column are cut to the
    // far edges with their texture coordinates cut alike. A direction that is
    // not tiled is one span from its first line to its second.
    static void AddTiles(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colours, float x0, float x1, float y0,
                         float y1, float ua, float ub, float va, float vb, float sx, float sy, bool acrossX, bool acrossY, Color32 c)
    {
        for (float y = y0; !acrossY || y < y1; y += sy)
        {
            float yEnd = y1;
            float vEnd = vb;
            if (acrossY && y + sy <= y1)
                yEnd = y + sy;
            else if (acrossY)
                vEnd = Mathf.Lerp(va, vb, (y1 - y) / sy);
            for (float x = x0; !acrossX || x < x1; x += sx)
            {
                float xEnd = x1;
                float uEnd = ub;
                if (acrossX && x + sx <= x1)
                    xEnd = x + sx;
                else if (acrossX)
                    uEnd = Mathf.Lerp(ua, ub, (x1 - x) / sx);
                AddQuad(positions, uvs, colours, x, xEnd, y, yEnd, ua, uEnd, va, vEnd, c);
                if (!acrossX)
                    break;
            }
            if (!acrossY)
                break;
        }
    }
}
