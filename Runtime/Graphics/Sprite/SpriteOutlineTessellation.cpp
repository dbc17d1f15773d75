// Outline clean-up and tessellation: contours without redundant points, and one
// triangle mesh over all outlines through the GLU tessellator (non-zero winding,
// so the clockwise holes stay open), its corners welded and rounded.
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <deque>
#include "Runtime/Graphics/Sprite/SpriteOutline.h"

namespace
{
// Whether m lies within 1e-4 of the segment a-b (projection clamped to it).
bool Near(const OutlineVertex& m, const OutlineVertex& a, const OutlineVertex& b)
{
    const float abx = b.x - a.x, aby = b.y - a.y;
    const float lengthSquared = abx * abx + aby * aby;
    float t = 0.0f;
    if (lengthSquared > 0.0f)
        t = std::clamp(((m.x - a.x) * abx + (m.y - a.y) * aby) / lengthSquared, 0.0f, 1.0f);
    const float dx = a.x + t * abx - m.x, dy = a.y + t * aby - m.y;
    return std::sqrt(dx * dx + dy * dy) <= 1e-4f;
}

// What the tessellator's callbacks fill.
struct Tessellation
{
    std::deque<GLdouble> combined;   // positions of vertices made at crossings (stable addresses)
    std::vector<Vector2f> corners;   // three per triangle
    bool failed = false;
};

void GLAPIENTRY OnBegin(GLenum, void*) {}
void GLAPIENTRY OnEnd(void*) {}
// Registering it makes the tessellator hand out separate triangles only.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY OnVertex(void* vertex, void* data)
{
    const GLdouble* position = static_cast<const GLdouble*>(vertex);
    static_cast<Tessellation*>(data)->corners.push_back(Vector2f(float(position[0]), float(position[1])));
}

void GLAPIENTRY OnCombine(GLdouble coordinates[3], void*[4], GLfloat[4], void** out, void* data)
{
    std::deque<GLdouble>& combined = static_cast<Tessellation*>(data)->combined;
    combined.push_back(coordinates[0]);
    GLdouble* position = &combined.back();
    combined.push_back(coordinates[1]);
    combined.push_back(0.0);
    *out = position;
}

void GLAPIENTRY OnError(GLenum, void* data)
{
    static_cast<Tessellation*>(data)->failed = true;
}

typedef _GLUfuncptr TessCallback;
}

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
    if (vertices.size() >= 3 && Near(vertices.front(), vertices.back(), vertices[1]))
        vertices.erase(vertices.begin());
    if (vertices.size() >= 3 && Near(vertices.back(), vertices[vertices.size() - 2], vertices.front()))
        vertices.pop_back();
}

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
    vertices.clear();
    indices.clear();

    // Every contour's positions, kept alive until the tessellator is done.
    std::vector<std::vector<GLdouble>> contours;
    for (const OutlinePath& path : paths)
    {
        std::vector<OutlineVertex> cleaned = path.vertices;
        CleanOutlineContour(cleaned);
        if (cleaned.empty())
            continue;
        std::vector<GLdouble> positions;
        for (const OutlineVertex& v : cleaned)
            positions.insert(positions.end(), { GLdouble(v.x), GLdouble(v.y), 0.0 });
        contours.push_back(std::move(positions));
    }

    GLUtesselator* tessellator = gluNewTess();
    if (tessellator == nullptr)
        return;
    Tessellation result;
    gluTessCallback(tessellator, GLU_TESS_BEGIN_DATA, reinterpret_cast<TessCallback>(&OnBegin));
    gluTessCallback(tessellator, GLU_TESS_END_DATA, reinterpret_cast<TessCallback>(&OnEnd));
    gluTessCallback(tessellator, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TessCallback>(&OnEdgeFlag));
    gluTessCallback(tessellator, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessCallback>(&OnVertex));
    gluTessCallback(tessellator, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(&OnCombine));
    gluTessCallback(tessellator, GLU_TESS_ERROR_DATA, reinterpret_cast<TessCallback>(&OnError));
    gluTessProperty(tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // Looking down the z axis: triangles come out counter-clockwise in x, y.
    gluTessNormal(tessellator, 0.0, 0.0, 1.0);
    gluTessBeginPolygon(tessellator, &result);
    for (std::vector<GLdouble>& contour : contours)
    {
        gluTessBeginContour(tessellator);
        for (size_t i = 0; i < contour.size(); i += 3)
            gluTessVertex(tessellator, &contour[i], &contour[i]);
        gluTessEndContour(tessellator);
    }
    gluTessEndPolygon(tessellator);
    gluDeleteTess(tessellator);

    if (result.failed || result.corners.size() % 3 != 0)
        return;
    for (const Vector2f& corner : result.corners)
    {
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
    for (Vector2f& v : vertices)
    {
        v.x = std::floor(v.x + 0.5f);
        v.y = std::floor(v.y + 0.5f);
    }
}
