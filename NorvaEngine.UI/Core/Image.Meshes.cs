// The tiled and filled meshes of the image: tiles repeat the sprite's centre
// and edges at their natural size; fills cut the simple quad along an axis or
// by an angle around a corner, an edge centre or the centre.
using System.Collections.Generic;
using NorvaEngine.Sprites;

namespace NorvaEngine.UI
{
    public partial class Image
    {
        const int kMaxTilesPerAxis = 100;

        void BuildTiledMesh(List<UIVertex> vertices)
        {
            Sprite s = activeSprite;
            Vector4 outer = DataUtility.GetOuterUV(s);
            Vector4 inner = DataUtility.GetInnerUV(s);
            Vector4 border = s.border;
            Vector2 spriteSize = s.rect.size;
            bool bordered = border.sqrMagnitude > 0f;
            Rect rect = PixelSnappedRect();
            float ppu = pixelsPerUnit;
            float tileWidth = (spriteSize.x - border.x - border.z) / ppu;
            float tileHeight = (spriteSize.y - border.y - border.w) / ppu;
            border = FitBordersToRect(border / ppu, rect);

            Vector2 uvMin = new Vector2(inner.x, inner.y);
            Vector2 uvMax = new Vector2(inner.z, inner.w);
            float xMin = border.x, xMax = rect.width - border.z;
            float yMin = border.y, yMax = rect.height - border.w;
            if (tileWidth * kMaxTilesPerAxis < xMax - xMin || tileHeight * kMaxTilesPerAxis < yMax - yMin)
            {
                tileWidth = (xMax - xMin) / kMaxTilesPerAxis;
                tileHeight = (yMax - yMin) / kMaxTilesPerAxis;
            }

            UIVertex template = TemplateVertex();
            Vector2 origin = rect.position;
            Vector2 clipped = uvMax;
            if (m_FillCenter)
            {
                for (float y1 = yMin; y1 < yMax; y1 += tileHeight)
                {
                    float y2 = y1 + tileHeight;
                    if (y2 > yMax)
                    {
                        clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                        y2 = yMax;
                    }
                    clipped.x = uvMax.x;
                    for (float x1 = xMin; x1 < xMax; x1 += tileWidth)
                    {
                        float x2 = x1 + tileWidth;
                        if (x2 > xMax)
                        {
                            clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                            x2 = xMax;
                        }
                        AddQuad(vertices, template, new Vector2(x1, y1) + origin, new Vector2(x2, y2) + origin, uvMin, clipped);
                    }
                }
            }
            if (!bordered)
                return;

            clipped = uvMax;
            for (float y1 = yMin; y1 < yMax; y1 += tileHeight)
            {
                float y2 = y1 + tileHeight;
                if (y2 > yMax)
                {
                    clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                    y2 = yMax;
                }
                AddQuad(vertices, template, new Vector2(0f, y1) + origin, new Vector2(xMin, y2) + origin,
                    new Vector2(outer.x, uvMin.y), new Vector2(uvMin.x, clipped.y));
                AddQuad(vertices, template, new Vector2(xMax, y1) + origin, new Vector2(rect.width, y2) + origin,
                    new Vector2(uvMax.x, uvMin.y), new Vector2(outer.z, clipped.y));
            }

            clipped = uvMax;
            for (float x1 = xMin; x1 < xMax; x1 += tileWidth)
            {
                float x2 = x1 + tileWidth;
                if (x2 > xMax)
                {
                    clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                    x2 = xMax;
                }
                AddQuad(vertices, template, new Vector2(x1, 0f) + origin, new Vector2(x2, yMin) + origin,
                    new Vector2(uvMin.x, outer.y), new Vector2(clipped.x, uvMin.y));
                AddQuad(vertices, template, new Vector2(x1, yMax) + origin, new Vector2(x2, rect.height) + origin,
                    new Vector2(uvMin.x, uvMax.y), new Vector2(clipped.x, outer.w));
            }

            AddQuad(vertices, template, new Vector2(0f, 0f) + origin, new Vector2(xMin, yMin) + origin,
                new Vector2(outer.x, outer.y), new Vector2(uvMin.x, uvMin.y));
            AddQuad(vertices, template, new Vector2(xMax, 0f) + origin, new Vector2(rect.width, yMin) + origin,
                new Vector2(uvMax.x, outer.y), new Vector2(outer.z, uvMin.y));
            AddQuad(vertices, template, new Vector2(0f, yMax) + origin, new Vector2(xMin, rect.height) + origin,
                new Vector2(outer.x, uvMax.y), new Vector2(uvMin.x, outer.w));
            AddQuad(vertices, template, new Vector2(xMax, yMax) + origin, new Vector2(rect.width, rect.height) + origin,
                new Vector2(uvMax.x, uvMax.y), new Vector2(outer.z, outer.w));
        }

        void BuildFilledMesh(List<UIVertex> vertices, bool keepAspect)
        {
            if (m_FillAmount < 0.001f)
                return;
            Vector4 v = ComputeDrawRect(keepAspect);
            Vector4 outer = DataUtility.GetOuterUV(activeSprite);
            UIVertex template = TemplateVertex();
            float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;

            if (m_FillMethod == FillMethod.Horizontal || m_FillMethod == FillMethod.Vertical)
            {
                if (m_FillMethod == FillMethod.Horizontal)
                {
                    float f = (tx1 - tx0) * m_FillAmount;
                    if (m_FillOrigin == 1)
                    {
                        v.x = v.z - (v.z - v.x) * m_FillAmount;
                        tx0 = tx1 - f;
                    }
                    else
                    {
                        v.z = v.x + (v.z - v.x) * m_FillAmount;
                        tx1 = tx0 + f;
                    }
                }
                else
                {
                    float f = (ty1 - ty0) * m_FillAmount;
                    if (m_FillOrigin == 1)
                    {
                        v.y = v.w - (v.w - v.y) * m_FillAmount;
                        ty0 = ty1 - f;
                    }
                    else
                    {
                        v.w = v.y + (v.w - v.y) * m_FillAmount;
                        ty1 = ty0 + f;
                    }
                }
            }

            s_FillPositions[0] = new Vector2(v.x, v.y);
            s_FillPositions[1] = new Vector2(v.x, v.w);
            s_FillPositions[2] = new Vector2(v.z, v.w);
            s_FillPositions[3] = new Vector2(v.z, v.y);
            s_FillUVs[0] = new Vector2(tx0, ty0);
            s_FillUVs[1] = new Vector2(tx0, ty1);
            s_FillUVs[2] = new Vector2(tx1, ty1);
            s_FillUVs[3] = new Vector2(tx1, ty0);

            // An origin set out of range at run time wraps round the four corners.
            int origin = ((m_FillOrigin % 4) + 4) % 4;
            bool radial = m_FillMethod == FillMethod.Radial90 || m_FillMethod == FillMethod.Radial180 || m_FillMethod == FillMethod.Radial360;
            if (m_FillAmount < 1f && radial)
            {
                if (m_FillMethod == FillMethod.Radial90)
                {
                    if (CutRadialQuad(s_FillPositions, s_FillUVs, m_FillAmount, m_FillClockwise, origin))
                        AddFillQuad(vertices, template);
                    return;
                }
                if (m_FillMethod == FillMethod.Radial180)
                {
                    for (int side = 0; side < 2; side++)
                    {
                        float fx0, fx1, fy0, fy1;
                        int even = origin > 1 ? 1 : 0;
                        if (origin == 0 || origin == 2)
                        {
                            fy0 = 0f;
                            fy1 = 1f;
                            if (side == even) { fx0 = 0f; fx1 = 0.5f; }
                            else { fx0 = 0.5f; fx1 = 1f; }
                        }
                        else
                        {
                            fx0 = 0f;
                            fx1 = 1f;
                            if (side == even) { fy0 = 0.5f; fy1 = 1f; }
                            else { fy0 = 0f; fy1 = 0.5f; }
                        }
                        SetFillPart(v, tx0, ty0, tx1, ty1, fx0, fx1, fy0, fy1);
                        float value = m_FillClockwise ? m_FillAmount * 2f - side : m_FillAmount * 2f - (1 - side);
                        if (CutRadialQuad(s_FillPositions, s_FillUVs, Mathf.Clamp01(value), m_FillClockwise, (side + origin + 3) % 4))
                            AddFillQuad(vertices, template);
                    }
                    return;
                }
                for (int corner = 0; corner < 4; corner++)
                {
                    float fx0, fx1, fy0, fy1;
                    if (corner < 2) { fx0 = 0f; fx1 = 0.5f; }
                    else { fx0 = 0.5f; fx1 = 1f; }
                    if (corner == 0 || corner == 3) { fy0 = 0f; fy1 = 0.5f; }
                    else { fy0 = 0.5f; fy1 = 1f; }
                    SetFillPart(v, tx0, ty0, tx1, ty1, fx0, fx1, fy0, fy1);
                    float value = m_FillClockwise
                        ? m_FillAmount * 4f - ((corner + origin) % 4)
                        : m_FillAmount * 4f - (3 - ((corner + origin) % 4));
                    if (CutRadialQuad(s_FillPositions, s_FillUVs, Mathf.Clamp01(value), m_FillClockwise, (corner + 2) % 4))
                        AddFillQuad(vertices, template);
                }
                return;
            }
            AddFillQuad(vertices, template);
        }

        static void SetFillPart(Vector4 v, float tx0, float ty0, float tx1, float ty1, float fx0, float fx1, float fy0, float fy1)
        {
            s_FillPositions[0].x = s_FillPositions[1].x = Mathf.Lerp(v.x, v.z, fx0);
            s_FillPositions[2].x = s_FillPositions[3].x = Mathf.Lerp(v.x, v.z, fx1);
            s_FillPositions[0].y = s_FillPositions[3].y = Mathf.Lerp(v.y, v.w, fy0);
            s_FillPositions[1].y = s_FillPositions[2].y = Mathf.Lerp(v.y, v.w, fy1);
            s_FillUVs[0].x = s_FillUVs[1].x = Mathf.Lerp(tx0, tx1, fx0);
            s_FillUVs[2].x = s_FillUVs[3].x = Mathf.Lerp(tx0, tx1, fx1);
            s_FillUVs[0].y = s_FillUVs[3].y = Mathf.Lerp(ty0, ty1, fy0);
            s_FillUVs[1].y = s_FillUVs[2].y = Mathf.Lerp(ty0, ty1, fy1);
        }

        static void AddFillQuad(List<UIVertex> vertices, UIVertex template)
        {
            for (int i = 0; i < 4; i++)
            {
                template.position = new Vector3(s_FillPositions[i].x, s_FillPositions[i].y, 0f);
                template.uv0 = s_FillUVs[i];
                vertices.Add(template);
            }
        }

        static bool CutRadialQuad(Vector2[] positions, Vector2[] uvs, float fill, bool invert, int corner)
        {
            if (fill < 0.001f)
                return false;
            if ((corner & 1) == 1)
                invert = !invert;
            if (!invert && fill > 0.999f)
                return true;
            float angle = Mathf.Clamp01(fill);
            if (invert)
                angle = 1f - angle;
            angle *= 1.5707964f;
            float cos = Mathf.Cos(angle);
            float sin = Mathf.Sin(angle);
            CutRadialCorner(positions, cos, sin, invert, corner);
            CutRadialCorner(uvs, cos, sin, invert, corner);
            return true;
        }

        static void CutRadialCorner(Vector2[] p, float cos, float sin, bool invert, int corner)
        {
            int i0 = corner;
            int i1 = (corner + 1) % 4;
            int i2 = (corner + 2) % 4;
            int i3 = (corner + 3) % 4;
            if ((corner & 1) == 1)
            {
                if (sin > cos)
                {
                    cos /= sin;
                    sin = 1f;
                    if (invert)
                    {
                        p[i1].x = Mathf.Lerp(p[i0].x, p[i2].x, cos);
                        p[i2].x = p[i1].x;
                    }
                }
                else if (cos > sin)
                {
                    sin /= cos;
                    cos = 1f;
                    if (!invert)
                    {
                        p[i2].y = Mathf.Lerp(p[i0].y, p[i2].y, sin);
                        p[i3].y = p[i2].y;
                    }
                }
                else
                {
                    cos = 1f;
                    sin = 1f;
                }
                if (!invert)
                    p[i3].x = Mathf.Lerp(p[i0].x, p[i2].x, cos);
                else
                    p[i1].y = Mathf.Lerp(p[i0].y, p[i2].y, sin);
            }
            else
            {
                if (cos > sin)
                {
                    sin /= cos;
                    cos = 1f;
                    if (!invert)
                    {
                        p[i1].y = Mathf.Lerp(p[i0].y, p[i2].y, sin);
                        p[i2].y = p[i1].y;
                    }
                }
                else if (sin > cos)
                {
                    cos /= sin;
                    sin = 1f;
                    if (invert)
                    {
                        p[i2].x = Mathf.Lerp(p[i0].x, p[i2].x, cos);
                        p[i3].x = p[i2].x;
                    }
                }
                else
                {
                    cos = 1f;
                    sin = 1f;
                }
                if (invert)
                    p[i3].y = Mathf.Lerp(p[i0].y, p[i2].y, sin);
                else
                    p[i1].x = Mathf.Lerp(p[i0].x, p[i2].x, cos);
            }
        }
    }
}
