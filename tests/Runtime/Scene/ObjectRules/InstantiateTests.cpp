// Instantiation: hierarchy copies with "(Clone)" names, references inside the
// copied set redirected, outside references kept, placement before awakening,
// and copies whose written form equals their source's apart from the IDs.
#include <algorithm>
#include <cstring>
#include "Runtime/Scene/Instantiate.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Scene/ObjectRules/ObjectRulesTestEnvironment.h"

using ::testing::ElementsAre;

namespace
{
class InstantiateTest : public ObjectRulesTest
{
protected:
    // Root (renderer -> A's camera, -> the material) below Outside; A (camera -> root renderer,
    // -> Outside) with child A1 (renderer) and sibling B.
    void SetUp() override
    {
        // The base set-up starts the engine, which has to run before any object can be produced.
        ObjectRulesTest::SetUp();
        material = &MakeAsset<TestMaterial>("Mat");
        outside = &Make("Outside");
        root = &Make("Root", {kClassMeshRenderer}, outside);
        a = &Make("A", {kClassCamera}, root);
        a1 = &Make("A1", {kClassMeshRenderer}, a);
        b = &Make("B", {}, root);
        TestMeshRenderer& renderer = Get<TestMeshRenderer>(*root);
        renderer.fields.value = 7;
        renderer.fields.reference = PPtr<Object>(Get<TestCamera>(*a).GetInstanceID());
        TestCamera& camera = Get<TestCamera>(*a);
        camera.fields.value = 8;
        camera.fields.reference = PPtr<Object>(outside->GetInstanceID());
        Get<TestMeshRenderer>(*a1).fields.reference = PPtr<Object>(material->GetInstanceID());
        // A position other than zero lets a test see whether the clone kept the local position or
        // lost it.
        TransformOf(*root).SetLocalPosition(Vector3f(5, 6, 7));
    }

    // The index must be below the child count, as the child is dereferenced directly. Callers
    // assert the count first.
    GameObject& CloneChild(GameObject& clone, int index) { return *TransformOf(clone).GetChild(index)->GetGameObjectPtr(); }

    TestMaterial* material = nullptr;
    GameObject* outside = nullptr;
    GameObject* root = nullptr;
    GameObject* a = nullptr;
    GameObject* a1 = nullptr;
    GameObject* b = nullptr;
};

TEST_F(InstantiateTest, CloningAComponentCopiesItsWholeHierarchy)
{
    // Passing a component returns the matching component of the copy, and the cloned game object
    // is reached through it.
    Object* result = CloneObject(Get<TestMeshRenderer>(*root));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetClassID(), kClassMeshRenderer);
    TestMeshRenderer& renderer = *static_cast<TestMeshRenderer*>(result);
    GameObject& clone = *renderer.GetGameObjectPtr();
    // Tracking the root is enough, since the clean-up destroys the whole hierarchy below it.
    Track(&clone);

    EXPECT_STREQ(clone.GetName(), "Root(Clone)");
    EXPECT_LT(clone.GetInstanceID(), 0);
    EXPECT_NE(&clone, root);
    // The source sits below Outside, but the clone is made without a parent and keeps the same
    // local position.
    EXPECT_EQ(TransformOf(clone).GetParent(), nullptr);
    EXPECT_EQ(TransformOf(clone).GetLocalPosition(), Vector3f(5, 6, 7));
    EXPECT_EQ(ComponentNames(clone), ComponentNames(*root));
    ASSERT_EQ(TransformOf(clone).GetChildrenCount(), 2);
    GameObject& cloneA = CloneChild(clone, 0);
    GameObject& cloneB = CloneChild(clone, 1);
    // Only the root of the copy gets the "(Clone)" suffix; the children keep their names.
    EXPECT_STREQ(cloneA.GetName(), "A");
    EXPECT_STREQ(cloneB.GetName(), "B");
    ASSERT_EQ(TransformOf(cloneA).GetChildrenCount(), 1);
    GameObject& cloneA1 = CloneChild(cloneA, 0);
    EXPECT_STREQ(cloneA1.GetName(), "A1");

    // Inside the copied set: the copies. Outside: unchanged.
    EXPECT_EQ(renderer.fields.value, 7);
    EXPECT_EQ(renderer.fields.reference.GetInstanceID(), Get<TestCamera>(cloneA).GetInstanceID());
    EXPECT_EQ(Get<TestCamera>(cloneA).fields.reference.GetInstanceID(), outside->GetInstanceID());
    EXPECT_EQ(Get<TestMeshRenderer>(cloneA1).fields.reference.GetInstanceID(), material->GetInstanceID());
    EXPECT_EQ(Get<TestCamera>(cloneA).GetGameObjectPtr(), &cloneA);
    EXPECT_EQ(TransformOf(cloneA).GetParent(), &TransformOf(clone));

    // The source is untouched and the copies are awake and active.
    EXPECT_EQ(TransformOf(*root).GetParent(), &TransformOf(*outside));
    EXPECT_STREQ(root->GetName(), "Root");
    EXPECT_TRUE(cloneA.IsActive());
    EXPECT_TRUE(Get<TestCamera>(cloneA).inManager);
}

TEST_F(InstantiateTest, CopiesWriteTheSameBytesAsTheirSourcesApartFromIDs)
{
    // Holds pairs of source ID and copy ID. This form of instantiation leaves the awakening to the
    // caller, which needs the same table for it.
    CloneRemapTable table;
    // The placement equals the root's own, so that the written transforms can match.
    Object* clone = InstantiateObjectWithRemap(*root, Vector3f(5, 6, 7), Quaternionf(0, 0, 0, 1), table);
    ASSERT_NE(clone, nullptr);
    Track(clone);
    AwakeClonedObjects(table);
    // Four game objects, their transforms, two renderers and a camera.
    ASSERT_EQ(table.size(), 11u);
    // The name is the only other difference: the source's goes back for the comparison.
    clone->SetName("Root");

    CloneRemapTable inverse;
    for (const auto& pair : table)
        inverse.push_back(std::make_pair(pair.second, pair.first));
    // Swapping the members leaves the pairs ordered by the wrong ID, so they are sorted again by
    // the copies' IDs before the table is used for lookups.
    std::sort(inverse.begin(), inverse.end());
    // Rewrites the references held by the object in place. An ID that the table lacks, such as the
    // one of Outside, stays as it is.
    auto remap = [](Object& object, const CloneRemapTable& with) {
        RemapFunctorTempRemapTable functor(with);
        PPtrRemapTransfer transfer(0, true);
        transfer.SetGenerateIDFunctor(&functor);
        object.TransferRemapPPtrs(transfer);
    };
    const InstanceID rootTransform = TransformOf(*root).GetInstanceID();
    for (const auto& pair : table)
    {
        Object& source = *FindObjectByInstanceID(pair.first);
        Object& copy = *FindObjectByInstanceID(pair.second);
        std::vector<uint8_t> sourceBytes;
        std::vector<uint8_t> copyBytes;
        SerializeObjectToBytes(source, sourceBytes, 0);
        // Written with the source's IDs, then given its own back.
        remap(copy, inverse);
        SerializeObjectToBytes(copy, copyBytes, 0);
        // Without this step the copy would go on referring to the source's objects, and the
        // clean-up would find a broken hierarchy.
        remap(copy, table);
        if (pair.first == rootTransform)
        {
            // The copy's root has no parent: only the father reference differs.
            const InstanceID outsideID = TransformOf(*outside).GetInstanceID();
            ASSERT_EQ(copyBytes.size(), sourceBytes.size());
            size_t father = 0;
            // The offset of the father reference is not known here, so the search moves on one
            // byte at a time and compares with memcmp, which needs no alignment. It stops when
            // less than one ID is left.
            while (father + sizeof(InstanceID) <= sourceBytes.size() &&
                   std::memcmp(&sourceBytes[father], &outsideID, sizeof(InstanceID)) != 0)
                father++;
            // Ends the test when the ID was not found, before the offset is used to index the
            // copy's bytes.
            ASSERT_LE(father + sizeof(InstanceID), sourceBytes.size());
            // Starts at a value other than 0, so the check below can pass only through the bytes
            // copied in.
            InstanceID copyFather = -1;
            std::memcpy(&copyFather, &copyBytes[father], sizeof(InstanceID));
            EXPECT_EQ(copyFather, 0);
            // Puts the source's father into the copy's bytes, so the full comparison below still
            // covers everything around that field.
            std::memcpy(&copyBytes[father], &outsideID, sizeof(InstanceID));
        }
        EXPECT_EQ(copyBytes, sourceBytes) << source.GetClassName() << " of " << source.GetName();
    }
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(InstantiateTest, PositionIsSetBeforeTheComponentsAwake)
{
    std::vector<std::string> seen;
    RuleAwakeHook() = [&seen](Component& component, AwakeFromLoadMode mode) {
        // Components can be awoken in other modes as well, and those calls would add further
        // entries.
        if (mode != kInstantiateOrStateChangeAwake)
            return;
        Vector3f position = static_cast<Transform*>(component.GetGameObject().QueryTransform())->GetPosition();
        seen.push_back(std::string(component.GetGameObject().GetName()) + ":" + std::to_string((int)position.x));
    };
    // The rotation has length 2 on purpose: (0, 0, 0, 2) must arrive as the unit rotation (0, 0,
    // 0, 1).
    Object* clone = InstantiateObject(*root, Vector3f(40, 0, 0), Quaternionf(0, 0, 0, 2));
    Track(clone);
    // The children sit at the root's position, so each reports 40 as its world x. B has no
    // recording component and does not appear, and the order between objects is left open.
    EXPECT_THAT(seen, ::testing::UnorderedElementsAre("Root(Clone):40", "A:40", "A1:40"));
    EXPECT_EQ(TransformOf(*static_cast<GameObject*>(clone)).GetLocalRotation(), Quaternionf(0, 0, 0, 1));
}

TEST_F(InstantiateTest, ScriptComponentsAwakeAfterEngineComponents)
{
    // The script component is attached first, so the expected order cannot come from the order of
    // attachment alone.
    GameObject& scripted = Make("Scripted", {kClassMonoBehaviour, kClassMeshFilter});
    // Drops the events from making the source, so the next TakeLog covers the cloning only.
    TakeLog();
    Object* clone = CloneObject(scripted);
    Track(clone);
    std::vector<std::string> awakes;
    for (const std::string& entry : TakeLog())
        if (entry.find(":awake4") != std::string::npos)
            awakes.push_back(entry);
    EXPECT_THAT(awakes, ElementsAre("Scripted(Clone):MeshFilter:awake4", "Scripted(Clone):MonoBehaviour:awake4"));
}

TEST_F(InstantiateTest, AnAssetCloneIsOneNewObjectWithItsData)
{
    TestTexture& texture = MakeAsset<TestTexture>("Grass");
    material->fields.value = 3;
    material->fields.reference = PPtr<Object>(texture.GetInstanceID());
    // Counted after the texture was made, so a rise of one means that the referenced texture was
    // shared and not copied.
    const size_t before = GetLoadedObjectCount();
    Object* clone = CloneObject(*material);
    // Track ignores null, so it may come before the assertion.
    Track(clone);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(GetLoadedObjectCount(), before + 1);
    EXPECT_EQ(clone->GetClassID(), kClassMaterial);
    EXPECT_STREQ(clone->GetName(), "Mat(Clone)");
    EXPECT_EQ(static_cast<TestMaterial*>(clone)->fields.value, 3);
    EXPECT_EQ(static_cast<TestMaterial*>(clone)->fields.reference.GetInstanceID(), texture.GetInstanceID());
}
}
