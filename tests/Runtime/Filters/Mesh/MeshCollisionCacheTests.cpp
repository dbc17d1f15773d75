// A mesh's collision-shape cache over a recording physics module: shapes made
// once on demand, only what exists released, cooked streams of a threaded load
// turned into shapes at the awake, and the dirty mark.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCollisionCache.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/PPtr.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"

namespace
{
// Hands out distinct fake handles and records what the cache asks for.
class RecordingPhysics : public IPhysics
{
public:
    void SetRigidbodyState(Rigidbody&, const RigidbodyState&) override {}
    void GetRigidbodyState(Rigidbody&, RigidbodyState&) override {}
    Vector3f GetRigidbodyVelocity(Rigidbody&) override { return Vector3f(0.0f, 0.0f, 0.0f); }
    Vector3f GetGravity() override { return Vector3f(0.0f, 0.0f, 0.0f); }
    // Logs which stream the shape is made from, by handle number, so a test can tell that each
    // stream goes to the right kind of shape and is deleted afterwards.
    void* CreateNxMeshFromNxStream(bool convex, MemoryStream& stream) override
    {
        calls.push_back(std::string(convex ? "shape convex" : "shape triangles") + " from " + Name(&stream));
        return Next();
    }
    void ReleaseNxTriangleMesh(NxTriangleMesh& mesh) override { calls.push_back("release triangles " + Name(&mesh)); }
    void ReleaseNxConvexMesh(NxConvexMesh& mesh) override { calls.push_back("release convex " + Name(&mesh)); }
    void SetCapsuleColliderHeight(CapsuleCollider&, float) override {}
    ScriptingObjectPtr ConvertContactToScript(const void*) override { return ScriptingObjectPtr(); }
    PPtr<PhysicMaterial> GetColliderSharedMaterial(Collider&) override { return PPtr<PhysicMaterial>(); }
    PPtr<Mesh> GetMeshColliderSharedMesh(MeshCollider&) override { return PPtr<Mesh>(); }
    bool CookMesh(Mesh&, bool, const Matrix4x4f&, int, MemoryStream&) override { return false; }
    void* CreateNxMeshFromMesh(Mesh&, bool convex, const Matrix4x4f& transform, int scaleFlags) override
    {
        // Any transform but the identity, or any scale flag, adds " scaled" to the entry. A plain
        // "cook convex" in a test therefore also checks the arguments the cache passed.
        calls.push_back(std::string(convex ? "cook convex" : "cook triangles") +
                        (transform.IsIdentity(1e-6f) && scaleFlags == 0 ? "" : " scaled"));
        return Next();
    }
    MemoryStream* CookMeshToNewStream(Mesh&, bool convex) override
    {
        calls.push_back(convex ? "stream convex" : "stream triangles");
        // The handle is a fake address and not a real stream. It may be passed around and
        // compared, but never dereferenced.
        return static_cast<MemoryStream*>(Next());
    }
    void DeleteMemoryStream(MemoryStream* stream) override
    {
        // A null stream is accepted but not logged, so the expected lists name only streams that
        // were really handed out.
        if (stream != nullptr)
            calls.push_back("delete stream " + Name(stream));
    }
    void SkinnedClothAfterSkinning(SkinnedCloth&, void*, void*, void*, int) override { calls.push_back("cloth"); }

    std::vector<std::string> calls;

private:
    // Each call gives the address of the next byte, so handles are distinct and never null, and
    // streams and shapes share one numbering in order of creation.
    void* Next() { return &m_Handles[m_Used++]; }
    std::string Name(const void* handle) const
    {
        // A handle's name is its distance from the start of the array: the second one handed out
        // is "1".
        return std::to_string(static_cast<const char*>(handle) - reinterpret_cast<const char*>(m_Handles));
    }
    // Only the addresses of these bytes are used, not their contents. One test may take at most 16
    // handles.
    char m_Handles[16] = {};
    int m_Used = 0;
};

class MeshCollisionCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartMeshTestEngine());
        mesh = NewMesh();
        IPhysicsSlot().Fill(&physics);
    }
    // The mesh goes first, while the module is still installed. The slot is then cleared because
    // it points at a member that dies with the fixture.
    void TearDown() override
    {
        DestroyObject(mesh);
        IPhysicsSlot().Clear();
    }

    RecordingPhysics physics;
    Mesh* mesh = nullptr;
};
}

TEST_F(MeshCollisionCacheTest, ShapesAreCookedOnceAndOnlyWhatExistsIsReleased)
{
    MeshCollisionCache cache;
    NxConvexMesh* convex = cache.GetConvexMesh(*mesh);
    EXPECT_NE(convex, nullptr);
    EXPECT_EQ(cache.GetConvexMesh(*mesh), convex);
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"cook convex"}));
    // The mesh changed under its shape.
    EXPECT_FALSE(cache.IsDirty());
    // Marking only sets the flag: the stale shape stays until Release, and no call to the module
    // is made in between.
    cache.MarkDirty();
    EXPECT_TRUE(cache.IsDirty());
    cache.Release();
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"cook convex", "release convex 0"}));
    // Nothing left: releasing again or marking does nothing.
    cache.Release();
    // With no shape cooked there is nothing that could be out of date, so the mark has no effect
    // on an empty cache.
    MeshCollisionCache empty;
    empty.MarkDirty();
    EXPECT_FALSE(empty.IsDirty());
    EXPECT_EQ(physics.calls.size(), 2u);
}

TEST_F(MeshCollisionCacheTest, AThreadedLoadsStreamsBecomeShapesAtTheAwake)
{
    MeshCollisionCache cache;
    // Usage 0x04 asks for the triangle mesh, 0x02 for the convex one.
    cache.PrepareCookedData(*mesh, 0x06);
    // 0x06 is 0x04 | 0x02, so both kinds are cooked. Triangles come first and get handle 0, the
    // convex stream handle 1; the expected names below rely on this.
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"stream triangles", "stream convex"}));
    physics.calls.clear();
    // Each shape is made before its stream is deleted, since the stream is its source. The new
    // shapes take handles 2 and 3.
    cache.AwakeFromLoad(kDidLoadThreaded);
    EXPECT_EQ(physics.calls,
              (std::vector<std::string>{"shape triangles from 0", "delete stream 0", "shape convex from 1", "delete stream 1"}));
    EXPECT_FALSE(cache.IsDirty());
    // The shapes are there: nothing is cooked again.
    physics.calls.clear();
    cache.GetTriangleMesh(*mesh);
    cache.GetConvexMesh(*mesh);
    EXPECT_TRUE(physics.calls.empty());
    // An awake that is not a load marks the shapes stale.
    cache.AwakeFromLoad(kInstantiateOrStateChangeAwake);
    EXPECT_TRUE(cache.IsDirty());
}

TEST_F(MeshCollisionCacheTest, StreamsNeverAwakenedAreDeletedAsStreams)
{
    {
        MeshCollisionCache cache;
        cache.PrepareCookedData(*mesh, 0x04);
        // Usage 0 asks for no shape, so nothing more is cooked. The inner block ends the cache's
        // life before the check, which expects a stream deletion and no shape release.
        cache.PrepareCookedData(*mesh, 0x00);
    }
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"stream triangles", "delete stream 0"}));
}

TEST_F(MeshCollisionCacheTest, AMeshsEditMarksItsCookedShapesStale)
{
    mesh->GetCollisionCache().GetTriangleMesh(*mesh);
    EXPECT_FALSE(mesh->GetCollisionCache().IsDirty());
    const Vector3f points[3] = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)};
    // Replacing the vertices, even with the same kind of data, must reach the mesh's own cache
    // without the caller marking it.
    mesh->SetVertices(points, 3);
    EXPECT_TRUE(mesh->GetCollisionCache().IsDirty());
    mesh->GetCollisionCache().Release();
}
