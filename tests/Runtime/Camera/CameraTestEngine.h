// The camera tests' engine: the real camera and mesh modules and a stand-in
// mesh renderer that draws a real mesh. Shared by the tests and the fuzz entry.
#pragma once

#include "Runtime/Camera/Renderer.h"

class Mesh;

// Stands in for the mesh renderer: it draws the mesh the test gives it and names
// that mesh by its mesh ID, as renderers do.
class TestMeshRenderer : public Renderer
{
public:
    typedef Renderer Super;
    TestMeshRenderer(MemLabelId label, ObjectCreationMode mode)
        : Renderer(kRendererMesh, label, mode)
    {
    }
    static constexpr int GetClassIDStatic() { return kClassMeshRenderer; }
    static const char* GetClassStringStatic() { return "MeshRenderer"; }
    int QueryClassID() const override { return kClassMeshRenderer; }

    void Render(int, uint32_t) override {}
    void UpdateLocalAABB() override;
    uint32_t GetMeshID() const override;

    // The mesh drawn (null when none or destroyed).
    Mesh* GetMesh() const;
    InstanceID mesh = 0;
};

// A mesh object whose local bounds are the given box.
Mesh& NewTestMesh(const AABB& bounds);

// Starts the engine once per process; false when it did not start.
bool StartCameraEngine();
