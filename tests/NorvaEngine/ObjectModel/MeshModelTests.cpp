// The managed Graphics.DrawMeshNow forms reach the mesh draws through their
// internal calls: the sub-meshes drawn, the pass they need, and the
// null-reference exception for a null or destroyed mesh.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// A mesh of three triangle sub-meshes over four vertices.
Mesh* NewThreeSubMeshMesh()
{
    // The channels are sized and filled with defaults first; the indices and sub-meshes are then
    // written straight into the mesh's own buffers, bypassing the setters.
    Mesh* mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResizeVerticesDefault(4, 1u << kShaderChannelVertex);
    mesh->InitChannelsToDefault(0, 4, 1u << kShaderChannelVertex);
    const uint16_t indices[9] = {0, 1, 2, 1, 2, 3, 0, 2, 3};
    // The index buffer is sized in bytes: nine 16-bit indices take 18.
    mesh->GetIndexBuffer().resize(sizeof(indices));
    std::memcpy(mesh->GetIndexBuffer().data(), indices, sizeof(indices));
    mesh->GetSubMeshes().assign(3, SubMesh());
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Three indices of two bytes each make 6 bytes for a sub-mesh, so the three start at bytes
        // 0, 6 and 12. These are the numbers by which the tests tell the draws apart.
        mesh->GetSubMeshes()[i].firstByte = 6 * i;
        mesh->GetSubMeshes()[i].indexCount = 3;
        // Comes after the start and count are set and the index buffer is filled, since the range
        // follows from the indices the sub-mesh covers.
        mesh->UpdateSubMeshVertexRange(i);
    }
    mesh->SetChannelsDirty(1u << kShaderChannelVertex, true);
    return mesh;
}

// Lists the first argument of each recorded DrawVBO call, in call order. The tests match it
// against the sub-meshes' first bytes; other recorded calls are passed over.
std::vector<double> DrawnFirstBytes(const RecordingGfxDevice& device)
{
    std::vector<double> firstBytes;
    for (const RecordedCall& call : device.calls)
        if (call.name == "DrawVBO")
            firstBytes.push_back(call.args[0]);
    return firstBytes;
}

// Fixture that sets up what a mesh draw needs, namely a recording device, a bound vertex channel
// and a current pass, and then a fresh mesh. Each test stores the mesh's ID in id, runs a scenario
// on the managed mesh and reads the recorded draws.
class ManagedDrawMesh : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        channels.Bind(kShaderChannelVertex, ShaderChannelBinding::GetDefaultTarget(kShaderChannelVertex));
        // Any live object stands for the material whose pass was set.
        passMaterial = ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault);
        // The pass is registered by the material's ID together with the address of channels, so
        // channels has to outlive it. That is why it is a member, and why TearDown clears the pass
        // first.
        SetCurrentPassMaterial(passMaterial->GetInstanceID(), &channels);
        mesh = NewThreeSubMeshMesh();
        // Last, so that anything logged while setting up is not counted against the test.
        ObjectModelLog().Clear();
    }
    void TearDown() override
    {
        SetCurrentPassMaterial(0, nullptr);
        // A scenario may have destroyed the mesh, so it is looked up by ID and the mesh pointer is
        // not used.
        if (Object* alive = FindObjectByInstanceID(meshID()))
            DestroyObject(alive);
        DestroyObject(passMaterial);
        // The device is a member and goes away with the fixture, so the global pointer is taken
        // off it here.
        SetGfxDevice(nullptr);
    }
    InstanceID meshID() const { return id; }

    RecordingGfxDevice device;
    ShaderChannelBinding channels;
    Object* passMaterial = nullptr;
    Mesh* mesh = nullptr;
    // Set by each test before a script touches the mesh; TearDown can find and destroy the mesh
    // only through it.
    InstanceID id = 0;
};

TEST_F(ManagedDrawMesh, DrawsEverySubMeshOrTheOneAsked)
{
    id = mesh->GetInstanceID();
    ScriptingObjectPtr managed = ObjectToScriptingObject(mesh);
    ASSERT_NE(managed, nullptr);
    ASSERT_EQ(RunScenario("MeshScenarios", "DrawEverySubMesh", managed), "");
    // All three sub-meshes, in order.
    EXPECT_EQ(DrawnFirstBytes(device), (std::vector<double>{0, 6, 12}));
    // Drops the first scenario's draws, so that the next check sees only its own.
    device.calls.clear();
    ASSERT_EQ(RunScenario("MeshScenarios", "DrawSubMeshTwo", managed), "");
    // Sub-mesh 2 starts at byte 6 * 2 = 12.
    EXPECT_EQ(DrawnFirstBytes(device), (std::vector<double>{12}));
}

TEST_F(ManagedDrawMesh, WithoutAPassNothingIsDrawn)
{
    id = mesh->GetInstanceID();
    ScriptingObjectPtr managed = ObjectToScriptingObject(mesh);
    // A pass whose material is gone counts as none.
    DestroyObject(passMaterial);
    // TearDown destroys passMaterial, so the member must hold a live object again. The new one is
    // not set as the pass material, so there is still no valid pass.
    passMaterial = ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_EQ(RunScenario("MeshScenarios", "DrawEverySubMesh", managed), "");
    EXPECT_TRUE(DrawnFirstBytes(device).empty());
    const std::vector<CapturedLogEntry> entries = ObjectModelLog().Entries();
    // One message for the whole call, although the mesh has three sub-meshes.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "DrawMesh requires material.SetPass before!");
}

TEST_F(ManagedDrawMesh, NullOrDestroyedMeshRaisesNullReference)
{
    ASSERT_EQ(RunScenario("MeshScenarios", "NullMeshRaises"), "");
    id = mesh->GetInstanceID();
    ASSERT_EQ(RunScenario("MeshScenarios", "DestroyedMeshRaises", ObjectToScriptingObject(mesh)), "");
    // The script's destruction reached the native object, and did so at once.
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
    EXPECT_TRUE(DrawnFirstBytes(device).empty());
}
}

namespace
{
// Tells whether a message came at all, for tests where the number of times does not matter.
bool LogHas(const char* message)
{
    for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
        if (entry.message == message)
            return true;
    return false;
}

TEST(ManagedMesh, ScriptsBuildReadAndRefillMeshes)
{
    ObjectModelLog().Clear();
    ASSERT_EQ(RunScenario("MeshScriptScenarios", "BuildAndReadBack"), "");
    ASSERT_EQ(RunScenario("MeshScriptScenarios", "DestroyLast"), "");
    ASSERT_EQ(RunScenario("MeshScriptScenarios", "RefillKeepsBoundsUntilRecalculated"), "");
    EXPECT_TRUE(LogHas("subMeshCount can't be set to negative value"));
}

TEST(ManagedMesh, ScriptsCombineMeshes) { ASSERT_EQ(RunScenario("MeshScriptScenarios", "CombineTwoQuads"), ""); }

TEST(ManagedMesh, StaticBatchingCombinesVerticesThenOneSubMeshPerSource)
{
    ObjectModelLog().Clear();
    ASSERT_EQ(RunScenario("MeshScriptScenarios", "StaticBatchTwoQuads"), "");
    InstanceID batchID = 0;
    // The script hands over the batch mesh's ID through the log, as "batch " followed by the
    // number. The prefix is six characters long, so "batch 123" gives 123. If several such entries
    // exist, the last one wins.
    for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
        if (entry.message.rfind("batch ", 0) == 0)
            batchID = std::stoi(entry.message.substr(6));
    // The checked cast gives null if the ID belongs to something other than a mesh, and the
    // assertion then stops the test.
    Mesh* batch = dynamic_cast<Mesh*>(FindObjectByInstanceID(batchID));
    ASSERT_NE(batch, nullptr);
    TriangleIndices32 first, second;
    batch->GetSubMeshTriangles(first, 0);
    batch->GetSubMeshTriangles(second, 1);
    EXPECT_EQ(std::vector<uint32_t>(first.begin(), first.end()), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    // The second quad's vertices follow the first quad's four, so its indices 0, 1, 2, 0, 2, 3 are
    // each moved up by 4.
    EXPECT_EQ(std::vector<uint32_t>(second.begin(), second.end()), (std::vector<uint32_t>{4, 5, 6, 4, 6, 7}));
    // Scripts may not read the batch, which is why its triangles are checked natively above.
    EXPECT_FALSE(batch->CanAccessFromScript());
    ASSERT_EQ(RunScenario("MeshScriptScenarios", "DestroyLast"), "");
}

TEST(ManagedMesh, UnreadableMeshesRefuseTheArrayCalls)
{
    ObjectModelLog().Clear();
    ASSERT_EQ(RunScenario("MeshScriptScenarios", "UnreadableMeshRefusesArrays"), "");
    ASSERT_EQ(RunScenario("MeshScriptScenarios", "DestroyLast"), "");
    EXPECT_TRUE(LogHas("Not allowed to access vertices on mesh ''"));
    EXPECT_TRUE(LogHas("Not allowed to access triangles on mesh ''"));
}
}
