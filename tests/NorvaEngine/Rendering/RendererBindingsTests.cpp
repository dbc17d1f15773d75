// Renderer's, SkinnedMeshRenderer's and MeshFilter's internal calls from
// scripts, on game objects made here.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/AddComponent.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
class RendererBindings : public RenderBindingsTest
{
protected:
    void TearDown() override
    {
        // IDs are looked up instead of keeping pointers: a scenario may have destroyed an object
        // already, and then the lookup gives null and the entry is skipped.
        for (InstanceID id : made)
            if (Object* alive = FindObjectByInstanceID(id))
                DestroyObject(alive);
        RenderBindingsTest::TearDown();
    }
    GameObject& Make(const char* name, const std::vector<const char*>& components)
    {
        GameObject* gameObject = CreateGameObject(name, components);
        made.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    template<class T>
    T& Component(GameObject& gameObject, int classID)
    {
        // Neither the lookup nor the cast is checked: the object must have the component, and
        // classID must be the class of T.
        return *static_cast<T*>(gameObject.QueryComponentImplementation(classID));
    }
    std::string RunWith(const char* method, Object& object)
    {
        return Run("RendererScenarios", method, ObjectToScriptingObject(&object));
    }

    std::vector<InstanceID> made;
};

TEST_F(RendererBindings, MaterialsSharedAndOwned)
{
    GameObject& gameObject = Make("Drawn", {"Transform", "MeshFilter", "MeshRenderer"});
    Renderer& renderer = Component<Renderer>(gameObject, kClassMeshRenderer);
    ASSERT_EQ(RunWith("Materials", renderer), "");
    EXPECT_EQ(renderer.GetMaterialCount(), 4);
    EXPECT_EQ(renderer.GetSubsetIndex(3), 1);
}

TEST_F(RendererBindings, SortingOrderWrapsAndUnknownLayersAreTheDefault)
{
    GameObject& gameObject = Make("Sorted", {"Transform", "MeshRenderer"});
    Renderer& renderer = Component<Renderer>(gameObject, kClassMeshRenderer);
    ASSERT_EQ(RunWith("Sorting", renderer), "");
    // The shift leaves the upper 16 bits of the word. 0xFFFF there is -1 as a signed 16-bit
    // number, the same bits that 65535 leaves when cut to 16.
    EXPECT_EQ(renderer.GetSortingWord() >> 16, 0xFFFFu);
}

TEST_F(RendererBindings, LightmapIndexOutOfRangeLogsAndClears)
{
    GameObject& gameObject = Make("Lit", {"Transform", "MeshRenderer"});
    ASSERT_EQ(RunWith("Lightmaps", Component<Renderer>(gameObject, kClassMeshRenderer)), "");
    // The count must be exactly 1, so an index within the range that logged the message as well
    // would fail the test.
    EXPECT_EQ(LogCount("Lightmap index must be less than 256"), 1);
}

TEST_F(RendererBindings, PropertyBlocksAreCopied)
{
    GameObject& gameObject = Make("Blocked", {"Transform", "MeshRenderer"});
    Renderer& renderer = Component<Renderer>(gameObject, kClassMeshRenderer);
    ASSERT_EQ(RunWith("PropertyBlocks", renderer), "");
    EXPECT_EQ(renderer.GetPropertyBlockPtr(), nullptr);
    EXPECT_EQ(renderer.GetCustomPropertiesHash(), 0u);
}

TEST_F(RendererBindings, RenderWithoutAPassLogsAndLeavesTheDevice)
{
    // The current pass material is global and another test may have left one; without this line
    // the outcome would depend on the order of the tests.
    SetCurrentPassMaterial(0, nullptr);
    GameObject& gameObject = Make("Immediate", {"Transform", "MeshRenderer"});
    ASSERT_EQ(RunWith("RenderWithoutAPass", Component<Renderer>(gameObject, kClassMeshRenderer)), "");
    EXPECT_EQ(LogCount("Render requires material.SetPass before!"), 1);
    // The device is new for each test and its calls are not cleared here, so making the game
    // object must not record a call either.
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(RendererBindings, BlendShapeWeightOutOfRangeLogs)
{
    GameObject& gameObject = Make("Skinned", {"Transform", "SkinnedMeshRenderer"});
    SkinnedMeshRenderer& skin = Component<SkinnedMeshRenderer>(gameObject, kClassSkinnedMeshRenderer);
    ASSERT_EQ(RunWith("BlendShapeWeightsOutOfRange", skin), "");
    // The size in the text is 0: index 0 is already past the end of an empty array.
    EXPECT_EQ(LogCount("Array index (0) is out of bounds (size=0)"), 1);
    EXPECT_EQ(skin.GetQuality(), 3);
    EXPECT_EQ(skin.GetBones().size(), 2u);
}

TEST_F(RendererBindings, FilterMeshCopiesOnce)
{
    GameObject& gameObject = Make("Filtered", {"Transform", "MeshFilter", "MeshRenderer"});
    Mesh* mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    mesh->SetName("Quad");
    const Vector3f vertices[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(vertices, 3);
    // The mesh is no component of the game object, so it does not die with it and needs its own
    // entry for TearDown.
    made.push_back(mesh->GetInstanceID());
    MeshFilter& filter = Component<MeshFilter>(gameObject, kClassMeshFilter);
    filter.SetSharedMesh(PPtr<Mesh>(mesh));
    ASSERT_EQ(RunWith("FilterMeshes", filter), "");
    // Addresses are compared: an equal copy in its place would fail, so the shared mesh must still
    // be the one made above.
    EXPECT_EQ(filter.GetSharedMesh().Resolve(), mesh);
}

TEST_F(RendererBindings, DestroyedReceiversRaiseInEveryClass)
{
    // Several receivers sit on one object. If the scenario destroys it, TearDown finds nothing
    // under its ID and goes on.
    GameObject& gameObject = Make("Doomed", {"Transform", "MeshFilter", "SkinnedMeshRenderer"});
    EXPECT_EQ(RunWith("DestroyedReceiversRaise", gameObject), "");
}
}
