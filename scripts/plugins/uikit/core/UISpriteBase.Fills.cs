// The partial fills of a sprite (a bar along an axis, or an angular sweep of
// a quarter, half or full turn cut from the image's quads) and the per-edge
// fill, whose centre and edge cells are each hidden, stretched or tiled.
using NorvaEngine;

public abstract partial class UISpriteBase
{
    const float kQuarterTurn = 1.5707964f;

    // The corners of (x0, y0, x1, y1) at the given fractions into P, and
    // likewise the texture rectangle into U.
    static void SetCorners(Vector2[] p, Vector2[] u, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                           float fx0, float fy0, float fx1, float fy1)
    {
        p[0].x = p[1].x = Mathf.Lerp(x0, x1, fx0);
        p[2].x = p[3].x = Mathf.Lerp(x0, x1, fx1);
        p[0].y = p[3].y = Mathf.Lerp(y0, y1, fy0);
        p[1].y = p[2].y = Mathf.Lerp(y0, y1, fy1);
        u[0].x = u[1].x = Mathf.Lerp(u0, u1, fx0);
        u[2].x = u[3].x = Mathf.Lerp(u0, u1, fx1);
        u[0].y = u[3].y = Mathf.Lerp(v0, v1, fy0);
        u[1].y = u[2].y = Mathf.Lerp(v0, v1, fy1);
    }

    public void FillPartial(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colours)
    {
        float a = fillAmount;
        if (a < 0.001f)
            return;
        Vector4 v = GetDrawRegion();
        Vector4 t = GetDrawingUVs();
        Color32 c = GetDrawingColor();
        float x0 = v.x, y0 = v.y, x1 = v.z, y1 = v.w;
        float u0 = t.x, v0 = t.y, u1 = t.z, v1 = t.w;
        if (fillDirection == UISpriteFillDirection.AlongX)
        {
            float d = (u1 - u0) * a;
            if (!fillInverted)
            {
                x1 = x0 + (x1 - x0) * a;
                u1 = u0 + d;
            }
            else
            {
                x0 = x1 - (x1 - x0) * a;
                u0 = u1 - d;
            }
        }
        else if (fillDirection == UISpriteFillDirection.AlongY)
        {
            float d = (v1 - v0) * a;
            if (!fillInverted)
            {
                y1 = y0 + (y1 - y0) * a;
                v1 = v0 + d;
            }
            else
            {
                y0 = y1 - (y1 - y0) * a;
                v0 = v1 - d;
            }
        }
        Vector2[] p = sTempPositions;
        Vector2[] u = sTempUVs;
        SetCorners(p, u, x0, y0, x1, y1, u0, v0, u1, v1, 0f, 0f, 1f, 1f);
        if (a < 1f && fillDirection == UISpriteFillDirection.Sweep90)
        {
            if (CutSweepQuad(p, u, a, fillInverted, 0))
                AddCorners(positions, uvs, colours, p, u, c);
            return;
        }
        if (a < 1f && fillDirection == UISpriteFillDirection.Sweep180)
        {
            for (int side = 0; side < 2; ++side)
            {
                float fx0 = side == 0 ? 0f : 0.5f;
                float fx1 = side == 0 ? 0.5f : 1f;
                SetCorners(p, u, x0, y0, x1, y1, u0, v0, u1, v1, fx0, 0f, fx1, 1f);
                float value = !fillInverted ? a * 2f - side : a * 2f - (1 - side);
                if (CutSweepQuad(p, u, Mathf.Clamp01(value), !fillInverted, UIMath.WrapIndex(side + 3, 4)))
                    AddCorners(positions, uvs, colours, p, u, c);
            }
            return;
        }
        if (a < 1f && fillDirection == UISpriteFillDirection.Sweep360)
        {
            for (int q = 0; q < 4; ++q)
            {
                float fx0 = q < 2 ? 0f : 0.5f;
                float fx1 = q < 2 ? 0.5f : 1f;
                float fy0 = q == 0 || q == 3 ? 0f : 0.5f;
                float fy1 = q == 0 || q == 3 ? 0.5f : 1f;
                SetCorners(p, u, x0, y0, x1, y1, u0, v0, u1, v1, fx0, fy0, fx1, fy1);
                int k = UIMath.WrapIndex(q + 2, 4);
                float value = !fillInverted ? a * 4f - (3 - k) : a * 4f - k;
                if (CutSweepQuad(p, u, Mathf.Clamp01(value), fillInverted, k))
                    AddCorners(positions, uvs, colours, p, u, c);
            }
            return;
        }
        AddCorners(positions, uvs, colours, p, u, c);
    }

    // Cuts one quad (positions P, texture coordinates U) to the sector of a
    // quarter turn around the given corner; false when nothing of it shows.
    public static bool CutSweepQuad(Vector2[] p, Vector2[] u, float fill, bool inverted, int corner)
    {
        if (fill < 0.001f)
            return false;
        if ((corner & 1) == 1)
            inverted = !inverted;
        if (!inverted && fill > 0.999f)
            return true;
        float angle = Mathf.Clamp01(fill);
        if (inverted)
            angle = 1f - angle;
        angle *= kQuarterTurn;
        float cs = Mathf.Cos(angle);
        float sn = Mathf.Sin(angle);
        CutSweepCorner(p, cs, sn, inverted, corner);
        CutSweepCorner(u, cs, sn, inverted, corner);
        return true;
    }

    public static void CutSweepCorner(Vector2[] xy, float cs, float sn, bool inverted, int corner)
    {
        int i0 = corner;
        int i1 = UIMath.WrapIndex(corner + 1, 4);
        int i2 = UIMath.WrapIndex(corner + 2, 4);
        int i3 = UIMath.WrapIndex(corner + 3, 4);
        bool less = cs < sn;
        bool greater = cs > sn;
        if (less)
        {
            cs /= sn;
            sn = 1f;
        }
        else if (greater)
        {
            sn /= cs;
            cs = 1f;
        }
        else
        {
            cs = 1f;
            sn = 1f;
        }
        bool odd = (corner & 1) == 1;
        if (odd)
        {
            if (less && inverted)
            {
                xy[i1].x = Mathf.Lerp(xy[i0].x, xy[i2].x, cs);
                xy[i2].x = xy[i1].x;
            }
            else if (greater && !inverted)
            {
                xy[i2].y = Mathf.Lerp(xy[i0].y, xy[i2].y, sn);
                xy[i3].y = xy[i2].y;
            }
            if (!inverted)
                xy[i3].x = Mathf.Lerp(xy[i0].x, xy[i2].x, cs);
            else
                xy[i1].y = Mathf.Lerp(xy[i0].y, xy[i2].y, sn);
        }
        else
        {
            if (less && inverted)
            {
                xy[i2].x = Mathf.Lerp(xy[i0].x, xy[i2].x, cs);
                xy[i3].x = xy[i2].x;
            }
            else if (greater && !inverted)
            {
                xy[i1].y = Mathf.Lerp(xy[i0].y, xy[i2].y, sn);
                xy[i2].y = xy[i1].y;
            }
            if (!inverted)
                xy[i1].x = Mathf.Lerp(xy[i0].x, xy[i2].x, cs);
            else
                xy[i3].y = Mathf.Lerp(xy[i0].y, xy[i2].y, sn);
        }
    }

    public void FillPerEdge(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colours)
    {
        Texture texture = GetMainTexture();
        if (texture == null)
            return;
        Vector4 b = GetBorder() * GetPixelSize();
        if (IsZero(b))
        {
            FillStretched(positions, uvs, colours);
            return;
        }
        Color32 c = GetDrawingColor();
        Vector4 v = GetDrawRegion();
        Vector2 size = TileSize(texture);
        float sx = Mathf.Max(size.x, 1f);
        float sy = Mathf.Max(size.y, 1f);
        SliceGrid(v, b);
        Vector2[] p = sTempPositions;
        Vector2[] u = sTempUVs;
        for (int x = 0; x < 3; ++x)
        {
            for (int y = 0; y < 3; ++y)
            {
                UISpriteEdgeMode mode;
                bool acrossX, acrossY;
                if (x == 1 && y == 1)
                {
                    mode = centerMode;
                    acrossX = acrossY = true;
                }
                else if (x == 1)
                {
                    mode = y == 0 ? bottomMode : topMode;
                    acrossX = true;
                    acrossY = false;
                }
                else if (y == 1)
                {
                    mode = x == 0 ? leftMode : rightMode;
                    acrossX = false;
                    acrossY = true;
                }
                else
                {
                    mode = UISpriteEdgeMode.Stretch;
                    acrossX = acrossY = false;
                }
                if (mode == UISpriteEdgeMode.Hidden)
                    continue;
                if (mode == UISpriteEdgeMode.Tile)
                    AddTiles(positions, uvs, colours, p[x].x, p[x + 1].x, p[y].y, p[y + 1].y, u[x].x, u[x + 1].x, u[y].y, u[y + 1].y,
                             sx, sy, acrossX, acrossY, c);
                else
                    AddQuad(positions, uvs, colours, p[x].x, p[x + 1].x, p[y].y, p[y + 1].y, u[x].x, u[x + 1].x, u[y].y, u[y + 1].y, c);
            }
        }
    }
}
