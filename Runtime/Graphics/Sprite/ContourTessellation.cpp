// The GLU tessellator run over closed contours, with each output corner named
// by the index of the input or crossing point it is.
#include "Runtime/Graphics/Sprite/ContourTessellation.h"

#include <GL/glu.h>
#include <cstddef>
#include <deque>

namespace
{
// What the tessellator hands back for a corner: its position and its index.
struct TessVertex
{
    GLdouble position[3];
    uint32_t index;
};

struct Tessellation
{
    std::deque<TessVertex> combined; // points made at crossings (stable addresses)
    std::vector<Vector2f>* vertices;
    std::vector<uint32_t>* triangles;
    bool failed = false;
};

void GLAPIENTRY OnBegin(GLenum, void*) {}
void GLAPIENTRY OnEnd(void*) {}
// Registering it makes the tessellator hand out separate triangles only.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY OnVertex(void* vertex, void* data)
{
    static_cast<Tessellation*>(data)->triangles->push_back(static_cast<const TessVertex*>(vertex)->index);
}

void GLAPIENTRY OnCombine(GLdouble coordinates[3], void* [4], GLfloat[4], void** out, void* data)
{
    Tessellation& tessellation = *static_cast<Tessellation*>(data);
    TessVertex vertex = {{coordinates[0], coordinates[1], 0.0}, uint32_t(tessellation.vertices->size())};
    tessellation.vertices->push_back(Vector2f(float(coordinates[0]), float(coordinates[1])));
    tessellation.combined.push_back(vertex);
    *out = &tessellation.combined.back();
}

void GLAPIENTRY OnError(GLenum, void* data) { static_cast<Tessellation*>(data)->failed = true; }

typedef _GLUfuncptr TessCallback;
}

bool TessellateContours(const std::vector<std::vector<Vector2f>>& contours, ContourWinding winding,
                        std::vector<Vector2f>& vertices, std::vector<uint32_t>& triangles)
{
    vertices.clear();
    triangles.clear();
    // Every input point, kept alive until the tessellator is done.
    std::vector<TessVertex> inputs;
    for (const std::vector<Vector2f>& contour : contours)
    {
        for (const Vector2f& point : contour)
        {
            inputs.push_back({{GLdouble(point.x), GLdouble(point.y), 0.0}, uint32_t(vertices.size())});
            vertices.push_back(point);
        }
    }

    GLUtesselator* tessellator = gluNewTess();
    if (tessellator == nullptr)
    {
        vertices.clear();
        return false;
    }
    Tessellation result;
    result.vertices = &vertices;
    result.triangles = &triangles;
    gluTessCallback(tessellator, GLU_TESS_BEGIN_DATA, reinterpret_cast<TessCallback>(&OnBegin));
    gluTessCallback(tessellator, GLU_TESS_END_DATA, reinterpret_cast<TessCallback>(&OnEnd));
    gluTessCallback(tessellator, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TessCallback>(&OnEdgeFlag));
    gluTessCallback(tessellator, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessCallback>(&OnVertex));
    gluTessCallback(tessellator, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(&OnCombine));
    gluTessCallback(tessellator, GLU_TESS_ERROR_DATA, reinterpret_cast<TessCallback>(&OnError));
    gluTessProperty(tessellator, GLU_TESS_WINDING_RULE,
                    winding == kContourWindingOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    // Looking down the z axis: triangles come out counter-clockwise in x, y.
    gluTessNormal(tessellator, 0.0, 0.0, 1.0);
    gluTessBeginPolygon(tessellator, &result);
    size_t next = 0;
    for (const std::vector<Vector2f>& contour : contours)
    {
        if (contour.empty())
            continue;
        gluTessBeginContour(tessellator);
        for (size_t i = 0; i < contour.size(); ++i, ++next)
            gluTessVertex(tessellator, inputs[next].position, &inputs[next]);
        gluTessEndContour(tessellator);
    }
    gluTessEndPolygon(tessellator);
    gluDeleteTess(tessellator);

    if (result.failed || triangles.size() % 3 != 0)
    {
        vertices.clear();
        triangles.clear();
        return false;
    }
    return true;
}
