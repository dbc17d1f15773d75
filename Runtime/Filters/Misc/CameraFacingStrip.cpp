// Camera-facing strip: per point a camera-space position, the side direction
// from the view ray crossed with the segment, the width and the colour at t.
#include "Runtime/Filters/Misc/CameraFacingStrip.h"

#include <cmath>
#include <cstring>

namespace
{
// Turns a polyline into a triangle strip in camera space, written straight into
// parameters.outVertices. BuildCameraFacingStrip moves each point through the view matrix, pushes
// a pair of vertices apart across the segment and gives both the colour for t, taken from the
// five-key table when one is set and from the start and end colours otherwise. The renderers fill
// in the output pointer, bounds and matrix before the call and clear the two pointers after it.
// Room for 2 * count vertices is the caller's duty.
struct StripVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float uv[2];
};
static_assert(sizeof(StripVertex) == 24, "position, colour, uv0");

ColorRGBA32 GradientColor(const LineParameters& p, float t)
{
    const ColorRGBA32 a = p.startColor;
    const ColorRGBA32 b = p.endColor;
    const float s = 1.0f - t;
    return ColorRGBA32::FromColorRGBAf(ColorRGBAf(a.r / 255.0f * s + b.r / 255.0f * t, a.g / 255.0f * s + b.g / 255.0f * t,
                                                  a.b / 255.0f * s + b.b / 255.0f * t, a.a / 255.0f * s + b.a / 255.0f * t));
}

// Five keys at t = 0, 1/4, 1/2, 3/4 and 1 in 18-bit fixed point; the last key
// is only ever approached.
ColorRGBA32 TableColor(const ColorRGBA32* table, float t)
{
    // t must lie in 0 to 1. At t = 1 this is 262143, so k = 3 and frac = 255, and table[k + 1]
    // stays on the fifth key. At t = 0.5 it is 131071, so k = 1 and frac = 255, just short of the
    // middle key.
    const uint32_t f = uint32_t(t * 262143.0f);
    const uint32_t k = (f >> 16) & 3u;
    const int frac = int((f >> 8) & 255u);
    const uint32_t from = table[k].GetPacked();
    const uint32_t to = table[k + 1].GetPacked();
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int x = int((from >> shift) & 255u);
        const int y = int((to >> shift) & 255u);
        // The shift rounds down: at frac 255 a channel rising from 0 to 255 stops at 254, while
        // one falling from 255 reaches 0.
        result |= uint32_t((x + (((y - x) * frac) >> 8)) & 255) << shift;
    }
    return ColorRGBA32(result);
}
}

void BuildCameraFacingStrip(LineParameters& parameters, const Vector3f* points, int count)
{
    StripVertex* out = static_cast<StripVertex*>(parameters.outVertices);
    const Matrix4x4f& view = parameters.viewMatrix;
    // Kept outside the loop because the last point has no next one and reuses the direction of the
    // segment before it.
    Vector3f edge(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < count; ++i)
    {
        // t runs by point index, not by distance: five points get 0, 0.25, 0.5, 0.75 and 1 however
        // they are spaced. A count of 1 would divide by zero.
        const float t = float(i) / float(count - 1);
        const Vector3f p = view.MultiplyPoint3(points[i]);
        if (i < count - 1)
            edge = p - view.MultiplyPoint3(points[i + 1]);
        // The screen-plane part of the view ray crossed with the segment.
        const float qx = p.y * edge.z - p.z * edge.y;
        // With p = (0, 0, -5) and edge = (0, -1, 0) this gives qx = -5 and qy = 0, a side
        // direction of (-1, 0).
        const float qy = p.z * edge.x - p.x * edge.z;
        const float lengthSquared = qx * qx + qy * qy;
        float sx = 0.0f;
        float sy = 0.0f;
        // Coinciding points, or a segment pointing along the view ray, leave no side direction.
        // The offset then stays zero and both vertices fall on the point, which avoids dividing by
        // zero.
        if (lengthSquared != 0.0f)
        {
            const float length = std::sqrt(lengthSquared);
            sx = qx / length;
            sy = qy / length;
        }
        const float halfWidth = ((1.0f - t) * parameters.startWidth + t * parameters.endWidth) * 0.5f;
        const float ox = halfWidth * sx;
        const float oy = halfWidth * sy;
        const ColorRGBA32 color = parameters.colorTable ? TableColor(parameters.colorTable, t) : GradientColor(parameters, t);

        StripVertex& left = out[2 * i];
        left.position = Vector3f(p.x - ox, p.y - oy, p.z);
        left.color = color;
        left.uv[0] = t;
        left.uv[1] = 1.0f;
        StripVertex& right = out[2 * i + 1];
        right.position = Vector3f(p.x + ox, p.y + oy, p.z);
        right.color = color;
        right.uv[0] = t;
        right.uv[1] = 0.0f;
        // The bounds take the untransformed input point and no width, so a caller that needs the
        // ribbon's full extent has to pad them itself.
        if (parameters.bounds)
            parameters.bounds->Encapsulate(points[i]);
    }
}
