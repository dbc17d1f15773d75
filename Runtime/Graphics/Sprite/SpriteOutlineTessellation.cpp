// Outline clean-up and tessellation: contours without redundant points, and one
// triangle mesh over all outlines (non-zero winding, so the clockwise holes stay
// open), its corners welded and rounded.
#include <algorithm>
#include <cmath>
#include "Runtime/Graphics/Sprite/ContourTessellation.h"
#include "Runtime/Graphics/Sprite/SpriteOutline.h"

namespace
{
// Whether m lies within 1e-4 of the segment a-b (projection clamped to it).
bool Near(const OutlineVertex& m, const OutlineVertex& a, const OutlineVertex& b)
{
    const float abx = b.x - a.x, aby = b.y - a.y;
    const float lengthSquared = abx * abx + aby * aby;
    float t = 0.0f;
    // A segment of no length keeps t at 0, so the distance to a is measured.
    if (lengthSquared > 0.0f)
        t = std::clamp(((m.x - a.x) * abx + (m.y - a.y) * aby) / lengthSquared, 0.0f, 1.0f);
    const float dx = a.x + t * abx - m.x, dy = a.y + t * aby - m.y;
    return std::sqrt(dx * dx + dy * dy) <= 1e-4f;
}
}

// The scan stays at a after an erase, so the next point is tested against the same start: (0, 0),
// (1, 0), (2, 0), (2, 2) loses (1, 0) and keeps (2, 0).
void CleanOutlineContour(std::vector<OutlineVertex>& vertices)
{
    if (vertices.size() > 2)
    {
        size_t a = 0;
        while (a + 2 < vertices.size())
        {
            if (Near(vertices[a + 1], vertices[a], vertices[a + 2]))
                vertices.erase(vertices.begin() + a + 1);
            else
                ++a;
        }
    }
    // The scan can't test the first and last points, whose neighbours lie across the closing edge;
    // they are tested here.
    if (vertices.size() >= 3 && Near(vertices.front(), vertices.back(), vertices[1]))
        vertices.erase(vertices.begin());
    if (vertices.size() >= 3 && Near(vertices.back(), vertices[vertices.size() - 2], vertices.front()))
        vertices.pop_back();
}

// The index is not checked and must name an existing path; the stored path keeps its points.
OutlinePath GetCleanOutlinePath(const std::vector<OutlinePath>& paths, int index)
{
    OutlinePath path = paths[index];
    CleanOutlineContour(path.vertices);
    return path;
}

void TessellateOutline(const std::vector<OutlinePath>& paths, std::vector<Vector2f>& vertices, std::vector<uint32_t>& indices)
{
    if (paths.empty())
        return;
    // Cleared before tessellating, so a failure returns with both outputs empty.
    vertices.clear();
    indices.clear();

    std::vector<std::vector<Vector2f>> contours;
    for (const OutlinePath& path : paths)
    {
        std::vector<OutlineVertex> cleaned = path.vertices;
        CleanOutlineContour(cleaned);
        if (cleaned.empty())
            continue;
        std::vector<Vector2f> points;
        for (const OutlineVertex& v : cleaned)
            points.push_back(Vector2f(v.x, v.y));
        contours.push_back(std::move(points));
    }

    std::vector<Vector2f> points;
    std::vector<uint32_t> triangles;
    if (!TessellateContours(contours, kContourWindingNonZero, points, triangles))
        return;
    for (uint32_t index : triangles)
    {
        const Vector2f& corner = points[index];
        // Corners are matched by a linear search, the first vertex close enough winning, so the
        // time grows with triangles times vertices.
        size_t found = vertices.size();
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            if (std::fabs(corner.x - vertices[i].x) <= 1e-5f && std::fabs(corner.y - vertices[i].y) <= 1e-5f)
            {
                found = i;
                break;
            }
        }
        if (found == vertices.size())
            vertices.push_back(corner);
        indices.push_back(uint32_t(found));
    }
    // Rounding comes after the welding, so vertices that land on the same pixel corner remain
    // separate entries. Halves go up: 2.5 becomes 3.
    for (Vector2f& v : vertices)
    {
        v.x = std::floor(v.x + 0.5f);
        v.y = std::floor(v.y + 0.5f);
    }
}
