// Primitive creation: names, components, mesh and material assignment, and the
// collider step of each kind.
#include "Runtime/Scene/Primitives.h"
#include "tests/Runtime/Scene/ObjectRules/ObjectRulesTestEnvironment.h"

using ::testing::ElementsAre;

namespace
{
class PrimitivesTest : public ObjectRulesTest
{
protected:
    void SetUp() override
    {
        ObjectRulesTest::SetUp();
        s_Material = &MakeAsset<TestMaterial>("Default-Diffuse");
        // The material also serves as the mesh, since setSharedMesh only tells null from not null.
        // The cube's mesh is withheld to cover a built-in mesh that cannot be found.
        PrimitiveMeshHooksSlot().Fill({
            .getBuiltinMesh = [](const char* name) -> Object* { return name == std::string("Cube.fbx") ? nullptr : s_Material; },
            .setSharedMesh = [](Component* filter,
                                Object* mesh) { RecordRuleEvent(*filter, mesh != nullptr ? "mesh" : "no mesh"); },
        });
        PrimitiveMaterialHooksSlot().Fill({
            .getDefaultDiffuseMaterial = []() -> Object* { return s_Material; },
            .setMaterial =
                [](Component* renderer, Object* material, int index) {
                    static_cast<TestMeshRenderer*>(renderer)->fields.reference = PPtr<Object>(material);
                    static_cast<TestMeshRenderer*>(renderer)->fields.value = index;
                },
        });
        PrimitivePhysicsHooksSlot().Fill({
            .setCapsuleColliderHeight =
                [](Component* collider, float height) {
                    // The height is cut to a whole number for the entry, so 2.0 is recorded as
                    // "height2".
                    RecordRuleEvent(*collider, ("height" + std::to_string((int)height)).c_str());
                },
        });
    }
    void TearDown() override
    {
        ClearSlots();
        ObjectRulesTest::TearDown();
    }
    // Separate from TearDown because one test empties the slots itself; clearing them a second
    // time then does no harm.
    static void ClearSlots()
    {
        PrimitiveMeshHooksSlot().Clear();
        PrimitiveMaterialHooksSlot().Clear();
        PrimitivePhysicsHooksSlot().Clear();
    }

    static TestMaterial* s_Material;
};
TestMaterial* PrimitivesTest::s_Material = nullptr;

TEST_F(PrimitivesTest, EachKindGetsItsComponentsMeshAndMaterial)
{
    // The collider step differs by kind: capsule and cylinder have their height set, cube, plane
    // and quad awaken the collider once more after the mesh is assigned, and the sphere does
    // neither.
    struct Case
    {
        int kind;
        const char* name;
        const char* collider;
        std::vector<std::string> events; // after the components were added and awoken
    } cases[] = {
        {0, "Sphere", "SphereCollider", {"Sphere:MeshFilter:mesh"}},
        {1, "Capsule", "CapsuleCollider", {"Capsule:MeshFilter:mesh", "Capsule:CapsuleCollider:height2"}},
        {2, "Cylinder", "CapsuleCollider", {"Cylinder:MeshFilter:mesh", "Cylinder:CapsuleCollider:height2"}},
        {3, "Cube", "BoxCollider", {"Cube:MeshFilter:no mesh", "Cube:BoxCollider:awake0"}},
        {4, "Plane", "MeshCollider", {"Plane:MeshFilter:mesh", "Plane:MeshCollider:awake0"}},
        {5, "Quad", "MeshCollider", {"Quad:MeshFilter:mesh", "Quad:MeshCollider:awake0"}},
    };
    for (const Case& c : cases)
    {
        // Drops what the previous kind left in the log, including the events of its creation.
        TakeLog();
        GameObject* go = CreatePrimitive(c.kind);
        Track(go);
        ASSERT_NE(go, nullptr);
        EXPECT_STREQ(go->GetName(), c.name);
        EXPECT_TRUE(go->IsActive());
        EXPECT_EQ(ComponentNames(*go), (std::vector<std::string>{"Transform", "MeshFilter", c.collider, "MeshRenderer"}));
        std::vector<std::string> events;
        // Leaves out the entries with modes 8 and 4, which come from adding and awakening the
        // components. An entry such as "Quad:MeshCollider:awake0" stays, because it belongs to the
        // collider step.
        for (const std::string& entry : TakeLog())
            if (entry.find(":awake8") == std::string::npos && entry.find(":awake4") == std::string::npos)
                events.push_back(entry);
        EXPECT_EQ(events, c.events) << c.name;
        EXPECT_EQ(Get<TestMeshRenderer>(*go).fields.reference.GetInstanceID(), s_Material->GetInstanceID());
    }
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(PrimitivesTest, OtherKindsMakeNothing)
{
    // The kinds run from 0 to 5, so -1 and 6 are the nearest values outside. The unchanged count
    // shows that no partly built object is left behind.
    const size_t before = GetLoadedObjectCount();
    EXPECT_EQ(CreatePrimitive(-1), nullptr);
    EXPECT_EQ(CreatePrimitive(6), nullptr);
    EXPECT_EQ(GetLoadedObjectCount(), before);
}

TEST_F(PrimitivesTest, WithoutTheMeshAndMaterialModulesTheReferencesStayEmpty)
{
    // SetUp has filled the slots, so they are emptied here to create the cube as if those modules
    // were absent.
    ClearSlots();
    GameObject* go = CreatePrimitive(3);
    Track(go);
    ASSERT_NE(go, nullptr);
    // The object is still made with its renderer, and only the assignment is left out.
    EXPECT_TRUE(Get<TestMeshRenderer>(*go).fields.reference.IsNull());
}
}
