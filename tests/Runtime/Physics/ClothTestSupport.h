// The cloth tests' meshes and fixture: grid meshes of given size, cloths on
// game objects, and the kit cloth behind a component.
#pragma once

#include <vector>
#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Scene/DestroyRules.h"
#include "tests/Runtime/Physics/PhysicsTestSupport.h"

// An n x n grid of vertices `spacing` apart in the local XZ plane, its first
// row along +X at the origin, triangles facing +Y; optionally with normals,
// one vertex colour and every vertex twice over a seam of texture coordinates.
struct ClothGrid
{
    int n = 10;
    float spacing = 0.2f;
    bool normals = true;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    bool colors = false;

    std::vector<Vector3f> Points() const
    {
        std::vector<Vector3f> points;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                points.push_back(Vector3f(float(i) * spacing, 0.0f, float(j) * spacing));
        return points;
    }
    std::vector<uint16_t> Triangles() const
    {
        std::vector<uint16_t> triangles;
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i)
            {
                const uint16_t a = uint16_t(j * n + i), b = uint16_t(a + 1), c = uint16_t(a + n), d = uint16_t(c + 1);
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        return triangles;
    }
};

class ClothTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        PhysicsTest::TearDown();
        for (Mesh* mesh : m_Meshes)
            DestroyObjectHighLevel(mesh, true);
        m_Meshes.clear();
    }

    Mesh& NewMesh(const ClothGrid& grid)
    {
        Mesh* mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        m_Meshes.push_back(mesh);
        const std::vector<Vector3f> points = grid.Points();
        const std::vector<uint16_t> triangles = grid.Triangles();
        mesh->SetVertices(points.data(), uint32_t(points.size()));
        if (grid.normals)
        {
            const std::vector<Vector3f> up(points.size(), Vector3f(0.0f, 1.0f, 0.0f));
            mesh->SetNormals(up.data(), uint32_t(up.size()));
        }
        if (grid.colors)
        {
            const std::vector<ColorRGBA32> colors(points.size(), grid.color);
            mesh->SetColors32(colors.data(), uint32_t(colors.size()));
        }
        mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(mesh->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles, kMeshIndices16Bit));
        return *mesh;
    }

    // A cloth of the grid's mesh at the position; its kit cloth exists afterwards.
    InteractiveCloth& MakeCloth(const ClothGrid& grid, const Vector3f& position,
                                const std::vector<const char*>& more = std::vector<const char*>())
    {
        std::vector<const char*> components = {"InteractiveCloth"};
        components.insert(components.end(), more.begin(), more.end());
        GameObject& gameObject = Make("Cloth", components, position);
        InteractiveCloth& cloth = Get<InteractiveCloth>(gameObject);
        cloth.SetMesh(&NewMesh(grid));
        return cloth;
    }

    static bool AllFinite(const std::vector<Vector3f>& values, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (!std::isfinite(values[i].x) || !std::isfinite(values[i].y) || !std::isfinite(values[i].z))
                return false;
        return true;
    }

    std::vector<Mesh*> m_Meshes;
};
