// The particle tests' fixture: the camera tests' engine with the particles
// module, systems on fresh game objects stopped and emptied so that each test
// configures them from the defaults, script records, and a physics stand-in
// that only answers gravity.
#pragma once

#include <vector>
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"

class GravityOnlyPhysics : public IPhysics
{
public:
    explicit GravityOnlyPhysics(const Vector3f& g)
        : gravity(g)
    {
    }
    void SetRigidbodyState(Rigidbody&, const RigidbodyState&) override {}
    void GetRigidbodyState(Rigidbody&, RigidbodyState&) override {}
    Vector3f GetRigidbodyVelocity(Rigidbody&) override { return Vector3f(0.0f, 0.0f, 0.0f); }
    Vector3f GetGravity() override { return gravity; }
    void* CreateNxMeshFromNxStream(bool, MemoryStream&) override { return nullptr; }
    void ReleaseNxTriangleMesh(NxTriangleMesh&) override {}
    void ReleaseNxConvexMesh(NxConvexMesh&) override {}
    void SetCapsuleColliderHeight(CapsuleCollider&, float) override {}
    ScriptingObjectPtr ConvertContactToScript(const void*) override { return ScriptingObjectPtr(); }
    PPtr<PhysicMaterial> GetColliderSharedMaterial(Collider&) override { return PPtr<PhysicMaterial>(); }
    PPtr<Mesh> GetMeshColliderSharedMesh(MeshCollider&) override { return PPtr<Mesh>(); }
    bool CookMesh(Mesh&, bool, const Matrix4x4f&, int, MemoryStream&) override { return false; }
    void* CreateNxMeshFromMesh(Mesh&, bool, const Matrix4x4f&, int) override { return nullptr; }
    MemoryStream* CookMeshToNewStream(Mesh&, bool) override { return nullptr; }
    void DeleteMemoryStream(MemoryStream*) override {}
    void SkinnedClothAfterSkinning(SkinnedCloth&, void*, void*, void*, int) override {}

    Vector3f gravity;
};

class ParticleTest : public CameraTest
{
protected:
    // Finishes pending jobs and empties the update list before the objects go.
    void TearDown() override;

    // A system on a new game object (with its renderer), stopped, emptied and
    // with the given seed; emission and shape as the defaults have them.
    ParticleSystem& MakeSystem(const char* name, uint32_t seed = 1);
    // Restarts the system's generators from its seed, then plays it.
    static void PlayFromSeed(ParticleSystem& system);
    static Transform& TransformOf(ParticleSystem& system) { return CameraTest::TransformOf(system); }
};

// A script particle record at rest at the position.
ParticleScriptRecord MakeRecord(const Vector3f& position, float lifetime = 5.0f, float size = 1.0f,
                                const Vector3f& velocity = Vector3f(0.0f, 0.0f, 0.0f));
