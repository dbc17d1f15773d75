// The camera tests' engine: the real camera module and a stand-in meshes module
// whose mesh renderer has fixed mesh bounds. Shared by the tests and the fuzz entry.
#pragma once

#include "Runtime/Camera/Renderer.h"

// Stands in for the meshes module's renderer: its mesh bounds are set by the test.
class TestMeshRenderer : public Renderer
{
public:
    typedef Renderer Super;
    TestMeshRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    static constexpr int GetClassIDStatic() { return kClassMeshRenderer; }
    static const char* GetClassStringStatic() { return "MeshRenderer"; }
    int QueryClassID() const override { return kClassMeshRenderer; }

    void Render(int, uint32_t) override {}
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = meshBounds; }

    bool hasMesh = false;
    AABB meshBounds{ Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f) };
};

// Starts the engine once per process; false when it did not start.
bool StartCameraEngine();
