// Primitive mesh generation: rings of vertices round the y axis for the round
// shapes, a face per side for the cube, grids for the plane and the quad, and
// the deferred lights' volumes (icosahedra and a pyramid).
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Filters/Mesh/Mesh.h"

namespace
{
const float kPi = 3.14159265358979f;
const int kRoundSegments = 24;
const int kSphereRings = 16;

struct Geometry
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uv;
    std::vector<Vector4f> tangents;
    std::vector<uint16_t> indices;

    uint16_t Add(const Vector3f& p, const Vector3f& n, const Vector2f& t, const Vector4f& tangent)
    {
        positions.push_back(p);
        normals.push_back(n);
        uv.push_back(t);
        tangents.push_back(tangent);
        return uint16_t(positions.size() - 1);
    }
    // Front faces are clockwise seen from outside: the cross product of the edges
    // then points along the outward normals, whatever order the caller gave.
    void Triangle(uint16_t a, uint16_t b, uint16_t c)
    {
        const Vector3f e1 = positions[b] - positions[a];
        const Vector3f e2 = positions[c] - positions[a];
        const Vector3f cross(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        const Vector3f outward = normals[a] + normals[b] + normals[c];
        if (cross.x * outward.x + cross.y * outward.y + cross.z * outward.z < 0.0f)
            std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    // A grid of quads between rows of `columns` vertices starting at `first`.
    void Grid(uint16_t first, int rows, int columns)
    {
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < columns; ++c)
            {
                const uint16_t a = uint16_t(first + r * columns + c);
                const uint16_t b = uint16_t(a + 1);
                const uint16_t d = uint16_t(a + columns);
                const uint16_t e = uint16_t(d + 1);
                // Degenerate triangles at the poles are dropped.
                if (positions[a] != positions[b])
                    Triangle(a, b, e);
                if (positions[d] != positions[e])
                    Triangle(a, e, d);
            }
    }
};

// A ring of vertices round the y axis at height y and radius r, with normals
// from (r * ny, ny) and v as the ring's texture row; the seam is duplicated.
void Ring(Geometry& g, float y, float radius, float normalRadius, float normalY, float v)
{
    for (int s = 0; s <= kRoundSegments; ++s)
    {
        const float angle = 2.0f * kPi * float(s) / float(kRoundSegments);
        const float c = std::cos(angle), sn = std::sin(angle);
        Vector3f n(normalRadius * c, normalY, normalRadius * sn);
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length > 0.0f)
            n = n * (1.0f / length);
        g.Add(Vector3f(radius * c, y, radius * sn), n, Vector2f(1.0f - float(s) / kRoundSegments, v),
              Vector4f(sn, 0.0f, -c, -1.0f));
    }
}

// Half-sphere rings (or a whole sphere) of radius r round centre height cy,
// polar angles from theta0 to theta1 in `steps` steps.
void SphereRings(Geometry& g, float cy, float r, float theta0, float theta1, int steps, float v0, float v1)
{
    for (int i = 0; i <= steps; ++i)
    {
        const float theta = i == steps ? theta1 : theta0 + (theta1 - theta0) * float(i) / float(steps);
        const float ny = std::cos(theta);
        // The poles close exactly, so their degenerate triangles are found.
        const float nr = theta == 0.0f || theta == kPi ? 0.0f : std::sin(theta);
        Ring(g, cy + r * ny, r * nr, nr, ny, v0 + (v1 - v0) * float(i) / float(steps));
    }
}

void Cap(Geometry& g, float y, float radius, float normalY)
{
    const uint16_t centre =
        g.Add(Vector3f(0.0f, y, 0.0f), Vector3f(0.0f, normalY, 0.0f), Vector2f(0.5f, 0.5f), Vector4f(1.0f, 0.0f, 0.0f, -1.0f));
    for (int s = 0; s <= kRoundSegments; ++s)
    {
        const float angle = 2.0f * kPi * float(s) / float(kRoundSegments);
        const float c = std::cos(angle), sn = std::sin(angle);
        g.Add(Vector3f(radius * c, y, radius * sn), Vector3f(0.0f, normalY, 0.0f), Vector2f(0.5f + 0.5f * c, 0.5f + 0.5f * sn),
              Vector4f(1.0f, 0.0f, 0.0f, -1.0f));
    }
    for (int s = 0; s < kRoundSegments; ++s)
        g.Triangle(centre, uint16_t(centre + 1 + s), uint16_t(centre + 2 + s));
}

void BuildCube(Geometry& g)
{
    // Each face: its normal, and the directions of u and v across it.
    const Vector3f faces[6][3] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const auto& face : faces)
    {
        const Vector3f& n = face[0];
        const Vector3f& u = face[1];
        const Vector3f& v = face[2];
        const uint16_t first = uint16_t(g.positions.size());
        for (int corner = 0; corner < 4; ++corner)
        {
            const float cu = (corner & 1) ? 0.5f : -0.5f;
            const float cv = (corner & 2) ? 0.5f : -0.5f;
            g.Add(n * 0.5f + u * cu + v * cv, n, Vector2f(cu + 0.5f, cv + 0.5f), Vector4f(u.x, u.y, u.z, -1.0f));
        }
        g.Triangle(first, uint16_t(first + 3), uint16_t(first + 1));
        g.Triangle(first, uint16_t(first + 2), uint16_t(first + 3));
    }
}

// An icosahedron, each triangle split in four `subdivisions` times with the new
// corners pushed out onto the sphere, then scaled so that every face lies at
// least 1 from the centre: the shape holds the unit sphere.
void BuildIcosphere(Geometry& g, int subdivisions)
{
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vector3f> points = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                    {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    std::vector<int> faces = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4,  11, 10, 2,  10, 7, 6, 7, 1, 8,
                              3, 9,  4, 3, 4, 2, 3, 2, 6, 3, 6, 8,  3, 8,  9,  4, 9, 5, 2, 4,  11, 6,  2,  10, 8,  6, 7, 9, 8, 1};
    for (Vector3f& p : points)
        p = p * (1.0f / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    for (int level = 0; level < subdivisions; ++level)
    {
        std::map<std::pair<int, int>, int> middles;
        auto middle = [&](int a, int b) {
            const std::pair<int, int> key(std::min(a, b), std::max(a, b));
            auto found = middles.find(key);
            if (found != middles.end())
                return found->second;
            Vector3f m = (points[size_t(a)] + points[size_t(b)]) * 0.5f;
            m = m * (1.0f / std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z));
            points.push_back(m);
            middles[key] = int(points.size() - 1);
            return int(points.size() - 1);
        };
        std::vector<int> split;
        for (size_t f = 0; f < faces.size(); f += 3)
        {
            const int a = faces[f], b = faces[f + 1], c = faces[f + 2];
            const int ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            split.insert(split.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        faces.swap(split);
    }
    // The nearest face plane of the unit-radius shape sets the scale.
    float nearest = 1.0f;
    for (size_t f = 0; f < faces.size(); f += 3)
    {
        const Vector3f& a = points[size_t(faces[f])];
        const Vector3f e1 = points[size_t(faces[f + 1])] - a, e2 = points[size_t(faces[f + 2])] - a;
        Vector3f n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        n = n * (1.0f / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z));
        nearest = std::min(nearest, std::fabs(n.x * a.x + n.y * a.y + n.z * a.z));
    }
    const float scale = 1.0f / nearest;
    for (const Vector3f& p : points)
        g.Add(p * scale, p, Vector2f(0.0f, 0.0f), Vector4f(1.0f, 0.0f, 0.0f, -1.0f));
    for (size_t f = 0; f < faces.size(); f += 3)
        g.Triangle(uint16_t(faces[f]), uint16_t(faces[f + 1]), uint16_t(faces[f + 2]));
}

// A spot light's volume before its range and angle are applied: the apex at
// the origin, the base square at z 1 with corners (+-1, +-1, 1); flat faces.
void BuildPyramid(Geometry& g)
{
    const Vector3f apex(0.0f, 0.0f, 0.0f);
    const Vector3f corners[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    auto face = [&](const Vector3f* p, int count) {
        Vector3f centre(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < count; ++i)
            centre = centre + p[i];
        Vector3f n = centre * (1.0f / float(count)) - Vector3f(0.0f, 0.0f, 0.5f);
        n = n * (1.0f / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z));
        const uint16_t first = uint16_t(g.positions.size());
        for (int i = 0; i < count; ++i)
            g.Add(p[i], n, Vector2f(0.0f, 0.0f), Vector4f(1.0f, 0.0f, 0.0f, -1.0f));
        for (int i = 1; i + 1 < count; ++i)
            g.Triangle(first, uint16_t(first + i), uint16_t(first + i + 1));
    };
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f side[3] = {apex, corners[i], corners[(i + 1) % 4]};
        face(side, 3);
    }
    face(corners, 4);
}

void BuildFlat(Geometry& g, int cells, float size, bool plane)
{
    const int columns = cells + 1;
    for (int r = 0; r < columns; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const float a = (float(c) / cells - 0.5f) * size;
            const float b = (float(r) / cells - 0.5f) * size;
            const Vector2f uv(float(c) / cells, float(r) / cells);
            if (plane)
                g.Add(Vector3f(-a, 0.0f, -b), Vector3f(0.0f, 1.0f, 0.0f), uv, Vector4f(-1.0f, 0.0f, 0.0f, -1.0f));
            else
                g.Add(Vector3f(a, b, 0.0f), Vector3f(0.0f, 0.0f, -1.0f), uv, Vector4f(1.0f, 0.0f, 0.0f, -1.0f));
        }
    g.Grid(0, columns, columns);
}
}

bool BuildPrimitiveMesh(Mesh& mesh, const std::string& kind)
{
    Geometry g;
    const int columns = kRoundSegments + 1;
    if (kind == "cube")
        BuildCube(g);
    else if (kind == "quad")
        BuildFlat(g, 1, 1.0f, false);
    else if (kind == "plane")
        BuildFlat(g, 10, 10.0f, true);
    else if (kind == "sphere")
    {
        SphereRings(g, 0.0f, 0.5f, 0.0f, kPi, kSphereRings, 1.0f, 0.0f);
        g.Grid(0, kSphereRings + 1, columns);
    }
    else if (kind == "capsule")
    {
        // Two half spheres 1 apart, joined by the side between their equators.
        const int half = kSphereRings / 2;
        SphereRings(g, 0.5f, 0.5f, 0.0f, 0.5f * kPi, half, 1.0f, 0.75f);
        SphereRings(g, -0.5f, 0.5f, 0.5f * kPi, kPi, half, 0.25f, 0.0f);
        g.Grid(0, 2 * (half + 1), columns);
    }
    else if (kind == "cylinder")
    {
        Ring(g, 1.0f, 0.5f, 1.0f, 0.0f, 1.0f);
        Ring(g, -1.0f, 0.5f, 1.0f, 0.0f, 0.0f);
        g.Grid(0, 2, columns);
        Cap(g, 1.0f, 0.5f, 1.0f);
        Cap(g, -1.0f, 0.5f, -1.0f);
    }
    else if (kind == "icosahedron")
        BuildIcosphere(g, 0);
    else if (kind == "icosphere")
        BuildIcosphere(g, 2);
    else if (kind == "pyramid")
        BuildPyramid(g);
    else
        return false;

    mesh.Clear(false);
    const uint32_t count = uint32_t(g.positions.size());
    mesh.SetVertices(g.positions.data(), count);
    mesh.SetNormals(g.normals.data(), count);
    mesh.SetUv(0, g.uv.data(), count);
    mesh.SetTangents(g.tangents.data(), count);
    mesh.SetIndices(g.indices.data(), uint32_t(g.indices.size()), 0, kPrimitiveTriangles, kMeshIndices16Bit);
    mesh.RecalculateBounds();
    return true;
}
