// Well-formed files whose references and flags are chosen to hurt: references to
// objects of the wrong class, transform cycles and too deep chains, bool bytes that
// are neither 0 nor 1. Each loads without a crash, with its repair or error, and
// leaves the file's other objects intact.
#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>
#include <gtest/gtest.h>
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Serialization/Fuzz/SerializedFileFuzz.h"
#include "tools/DataWriter/SampleClasses.h"
#include "tests/Runtime/Serialization/HostileFiles/HostileFileSupport.h"
#include "tests/Runtime/Serialization/SerializedFile/SerializedFileTestSupport.h"
#include "tests/Support/DataFolderTest.h"
#include "tests/Support/DestroyGameObjects.h"
#include "tests/Support/LogCapture.h"

using namespace hostile;

namespace
{
class HostileFileTest : public DataFolderTest
{
protected:
    static void SetUpTestSuite() { FuzzSerializedFileInitialize(); }

    // Writes "level" from the description and starts from a fresh manager. References to
    // object kRetargeted (a transform the description adds) are then made to name the
    // target instead, in the file's bytes: the writer refuses to write a component entry
    // that names no component.
    void WriteLevel(const std::string& objects, int retargetTo = 0)
    {
        Write("file level\n" + objects + (retargetTo != 0 ? TransformLines(kRetargeted, 0, {}, 0) : std::string()));
        UnloadFileObjects();
        if (retargetTo == 0)
            return;
        const std::string path = m_Folder + "/level";
        std::vector<uint8_t> file = sftest::ReadBytes(path);
        const int32_t from[2] = {0, kRetargeted};
        const uint8_t* pattern = reinterpret_cast<const uint8_t*>(from);
        const auto found = std::search(file.begin(), file.end(), pattern, pattern + sizeof(from));
        ASSERT_NE(found, file.end());
        const int32_t to = retargetTo;
        std::memcpy(&*(found + 4), &to, sizeof(to));
        ASSERT_EQ(std::search(found + 1, file.end(), pattern, pattern + sizeof(from)), file.end());
        sftest::WriteBytes(path, file);
    }
    static const int kRetargeted = 77;
    template<class T = Object>
    T* Load(int pathID)
    {
        return static_cast<T*>(
            GetPersistentManager().LoadObject(GetPersistentManager().GetInstanceIDFromPathAndLocalID("level", pathID)));
    }
    Object* Find(int pathID)
    {
        return FindObjectByInstanceID(GetPersistentManager().GetInstanceIDFromPathAndLocalID("level", pathID));
    }
};

struct ReferenceCase
{
    const char* name;
    std::string objects;
    int retargetTo;                   // the object the retargeted entry names (0: none)
    int load;                         // path ID loaded first; its awake meets the bad reference
    std::vector<std::string> repairs; // errors of the load's repair
};

// Game object 1 with a transform 2, beside text asset 3 and game object 5 (transform 6).
std::string Scene(const std::string& gameObjectComponents, int transformOwner = 1)
{
    return GameObjectLines(1, "one", gameObjectComponents) + TransformLines(2, transformOwner, {}, 0) + TextAssetLines(3) +
           GameObjectLines(5, "five", Components({{4, 6}})) + TransformLines(6, 5, {}, 0);
}
}

TEST_F(HostileFileTest, ReferencesOfTheWrongClassAreTreatedAsNull)
{
    const ReferenceCase cases[] = {
        {"component entry is a text asset",
         Scene(Components({{4, 2}, {49, kRetargeted}})),
         3,
         1,
         {"Failed to load component (TextAsset)! Removing it!"}},
        {"component entry claims a transform but is a text asset",
         Scene(Components({{4, kRetargeted}, {4, 2}})),
         3,
         1,
         {"Failed to load component (Transform)! Removing it!"}},
        {"component entry is the game object itself",
         Scene(Components({{4, 2}, {1, kRetargeted}})),
         1,
         1,
         {"Failed to load component (GameObject)! Removing it!"}},
        {"component entry is another game object",
         Scene(Components({{4, 2}, {4, kRetargeted}})),
         5,
         1,
         {"Failed to load component (Transform)! Removing it!"}},
        {"transform's game object is a text asset",
         Scene(Components({{4, 2}}), 3),
         0,
         2,
         {"Component (Transform) has a broken GameObject reference. Fixing!"}},
        {"transform's game object is the transform itself",
         Scene(Components({{4, 2}}), 2),
         0,
         2,
         {"Component (Transform) has a broken GameObject reference. Fixing!"}},
    };
    for (const ReferenceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteLevel(c.objects, c.retargetTo);
        LogCapture log;
        ASSERT_NE(Load(c.load), nullptr);
        GameObject* one = Load<GameObject>(1);
        ASSERT_NE(one, nullptr);
        // The load itself repairs, and says so once: nothing is dropped silently.
        for (const std::string& repair : c.repairs)
        {
            const std::vector<CapturedLogEntry> entries = log.Entries();
            EXPECT_EQ(
                std::count_if(entries.begin(), entries.end(), [&](const CapturedLogEntry& e) { return e.message == repair; }), 1)
                << repair;
        }
        one->RefreshSupportedMessages();
        one->CheckConsistency();

        // The repair leaves exactly the real transform, owned by game object 1.
        ASSERT_EQ(one->GetComponentCount(), 1);
        Transform* transform = dynamic_cast<Transform*>(one->GetComponentAtIndex(0));
        ASSERT_NE(transform, nullptr);
        EXPECT_EQ(transform, Find(2));
        EXPECT_EQ(transform->GetGameObjectPtr(), one);
        TextAsset* text = Load<TextAsset>(3);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetScript(), "hello");
        GameObject* five = Load<GameObject>(5);
        ASSERT_NE(five, nullptr);
        EXPECT_EQ(five->QueryTransform(), Find(6));
        UnloadFileObjects();
    }
}

namespace
{
struct HierarchyCase
{
    const char* name;
    std::string objects;
    bool threaded; // loaded on the loading thread and awoken together
    const char* error;
    // Transforms expected afterwards: path ID, parent path ID (0 root), child path IDs.
    std::vector<std::tuple<int, int, std::vector<int>>> shape;
};

// Transforms 2, 4, 6, 8 on game objects 1, 3, 5, 7.
std::string Hierarchy(const std::vector<std::pair<std::vector<int>, int>>& links)
{
    std::string text;
    for (size_t i = 0; i < links.size(); i++)
    {
        const int gameObject = 1 + 2 * static_cast<int>(i);
        text += GameObjectLines(gameObject, "node", Components({{4, gameObject + 1}}));
        text += TransformLines(gameObject + 1, gameObject, links[i].first, links[i].second);
    }
    return text;
}
}

TEST_F(HostileFileTest, TransformCyclesAreBrokenWithAnError)
{
    const char* kNoParent = "CheckConsistency: Transform child has no parent; removed the link from the parent";
    const char* kTwice =
        "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent";
    const char* kParentCycle = "Transform parent links form a cycle; removed the parent link";
    // The parent links decide; a cycle of them loses the link that closes it, seen from the
    // transform loaded first; a child entry the child's parent link does not confirm goes.
    const HierarchyCase cases[] = {
        {"child list holds the transform itself", Hierarchy({{{2}, 0}}), false, kNoParent, {{2, 0, {}}}},
        {"parent is the transform itself", Hierarchy({{{}, 2}}), false, kParentCycle, {{2, 0, {}}}},
        {"two transforms list each other", Hierarchy({{{4}, 4}, {{2}, 2}}), false, kParentCycle, {{2, 4, {}}, {4, 0, {2}}}},
        {"cycle of children only",
         Hierarchy({{{4}, 0}, {{6}, 0}, {{2}, 0}}),
         false,
         kNoParent,
         {{2, 0, {}}, {4, 0, {}}, {6, 0, {}}}},
        {"cycle of parents only",
         Hierarchy({{{}, 6}, {{}, 2}, {{}, 4}}),
         false,
         kParentCycle,
         {{2, 6, {}}, {4, 0, {6}}, {6, 4, {2}}}},
        {"child listed twice", Hierarchy({{{4, 4}, 0}, {{}, 2}}), false, kTwice, {{2, 0, {4}}, {4, 2, {}}}},
        {"cycle loaded on the loading thread",
         Hierarchy({{{4}, 6}, {{6}, 2}, {{2}, 4}}),
         true,
         kParentCycle,
         {{2, 6, {}}, {4, 0, {6}}, {6, 4, {2}}}},
    };
    for (const HierarchyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteLevel(c.objects);
        LogCapture log;
        if (c.threaded)
        {
            std::vector<int32_t> localIDs;
            std::vector<InstanceID> instanceIDs;
            GetPersistentManager().LoadFileCompletelyThreaded("level", localIDs, instanceIDs, -1, false, nullptr);
            GetPersistentManager().AwakeAllThreadLoadedObjects();
        }
        else
        {
            ASSERT_NE(Load(2), nullptr);
        }
        EXPECT_TRUE(log.Contains(c.error));

        // Every transform stays loaded; root and depth queries end; matrices can be computed.
        for (int pathID = 2; Find(pathID) != nullptr; pathID += 2)
        {
            Transform* transform = Load<Transform>(pathID);
            ASSERT_NE(transform, nullptr);
            EXPECT_LE(transform->GetDepth(), 3);
            transform->GetRoot();
            Matrix4x4f matrix;
            transform->GetLocalToWorldMatrix(matrix);
            transform->InvalidateMatrixCacheRecursive();
            GameObject* gameObject = Load<GameObject>(pathID - 1);
            ASSERT_NE(gameObject, nullptr);
            gameObject->IsActive();
        }
        for (const auto& [pathID, parentID, children] : c.shape)
        {
            Transform* transform = Load<Transform>(pathID);
            ASSERT_NE(transform, nullptr);
            EXPECT_EQ(transform->GetParent(), parentID == 0 ? nullptr : Find(parentID)) << pathID;
            ASSERT_EQ(transform->GetChildrenCount(), static_cast<int>(children.size())) << pathID;
            for (size_t i = 0; i < children.size(); i++)
                EXPECT_EQ(transform->GetChild(static_cast<int>(i)), Find(children[i])) << pathID;
        }
        UnloadFileObjects();
    }
}

namespace
{
// Game object 2k - 1 with transform 2k for k = 1..levels; each transform the child of the one before.
std::string Chain(int levels)
{
    std::string objects;
    for (int i = 0; i < levels; i++)
    {
        const int gameObject = 1 + 2 * i;
        objects += GameObjectLines(gameObject, "node", Components({{4, gameObject + 1}}));
        objects +=
            TransformLines(gameObject + 1, gameObject, i + 1 < levels ? std::vector<int>{gameObject + 3} : std::vector<int>{},
                           i == 0 ? 0 : gameObject - 1);
    }
    return objects;
}
}

TEST_F(HostileFileTest, AHundredThousandLevelChainLoadsInPiecesAndIsDestroyed)
{
    // Loaded on demand from either end, or on the loading thread: no load waits inside
    // another one, so the native stack does not grow with the levels. Every 2001st level
    // becomes a root; the destroy rules then take each piece down.
    const int levels = 100000;
    const int pieces = (levels + Transform::kMaxHierarchyDepth) / (Transform::kMaxHierarchyDepth + 1);
    WriteLevel(Chain(levels));
    for (const char* start : {"leaf", "root", "loading thread"})
    {
        SCOPED_TRACE(start);
        LogCapture log;
        if (std::string(start) == "loading thread")
        {
            std::vector<int32_t> localIDs;
            std::vector<InstanceID> instanceIDs;
            GetPersistentManager().LoadFileCompletelyThreaded("level", localIDs, instanceIDs, -1, false, nullptr);
            GetPersistentManager().AwakeAllThreadLoadedObjects();
        }
        else
        {
            ASSERT_NE(Load(std::string(start) == "leaf" ? 2 * levels : 2), nullptr);
            // From the root, each transform's check loads its child: the whole chain is in.
            ASSERT_NE(Find(2 * levels), nullptr);
        }
        const std::vector<CapturedLogEntry> entries = log.Entries();
        EXPECT_EQ(std::count_if(
                      entries.begin(), entries.end(),
                      [](const CapturedLogEntry& e) { return e.message.find("deeper than 2000 levels") != std::string::npos; }),
                  pieces - 1);
        // Levels 0, 2001, 4002, ... are roots, each level below is its predecessor's only child.
        for (int level = 0; level < levels; level++)
        {
            Transform* transform = static_cast<Transform*>(Find(2 * (level + 1)));
            ASSERT_NE(transform, nullptr) << level;
            const bool root = level % (Transform::kMaxHierarchyDepth + 1) == 0;
            ASSERT_EQ(transform->GetParent(), root ? nullptr : Find(2 * level)) << level;
            ASSERT_EQ(transform->GetChildrenCount(),
                      level + 1 < levels && (level + 1) % (Transform::kMaxHierarchyDepth + 1) != 0 ? 1 : 0)
                << level;
        }
        EXPECT_EQ(static_cast<Transform*>(Find(2 * levels))->GetDepth(), (levels - 1) % (Transform::kMaxHierarchyDepth + 1));
        // Messages reach every level of a piece.
        Transform* root = static_cast<Transform*>(Find(2));
        root->SendTransformChanged(kPositionChanged);
        EXPECT_FALSE(static_cast<Transform*>(Find(2 * (Transform::kMaxHierarchyDepth + 1)))->IsMatrixCacheValid());
        DestroyAllGameObjects();
        EXPECT_EQ(Find(1), nullptr);
        EXPECT_EQ(Find(2 * levels), nullptr);
        UnloadFileObjects();
    }
}

TEST_F(HostileFileTest, AChildTransformOnItsParentsGameObjectIsRepairedAndDestroyedOnce)
{
    // Transform 4 is the child of transform 2 but names game object 1 (its parent's) as its
    // own, while game object 3 lists it. Loading takes it out of game object 3 with the
    // repair error, lists it with game object 1, and destroying game object 1 ends and
    // frees every object once.
    WriteLevel(GameObjectLines(1, "parent", Components({{4, 2}})) + TransformLines(2, 1, {4}, 0) +
               GameObjectLines(3, "child", Components({{4, 4}})) + TransformLines(4, 1, {}, 2));
    for (int first : {1, 2, 3, 4})
    {
        SCOPED_TRACE(first);
        LogCapture log;
        ASSERT_NE(Load(first), nullptr);
        for (int pathID = 1; pathID <= 4; pathID++)
            ASSERT_NE(Load(pathID), nullptr);
        EXPECT_TRUE(log.Contains("Failed to load component (Transform)! Removing it!") ||
                    log.Contains("Component (Transform) has a broken GameObject reference. Fixing!"));
        // Whatever the order, each side of each link agrees with the other.
        for (int gameObjectID : {1, 3})
        {
            GameObject* gameObject = Load<GameObject>(gameObjectID);
            for (int i = 0; i < gameObject->GetComponentCount(); i++)
                EXPECT_EQ(gameObject->GetComponentAtIndex(i)->GetGameObjectPtr(), gameObject);
        }
        Transform* child = Load<Transform>(4);
        if (GameObject* owner = child->GetGameObjectPtr())
        {
            EXPECT_GE(owner->FindComponentIndex(child), 0);
        }
        EXPECT_EQ(child->GetParent(), Find(2));
        DestroyObjectHighLevel(Find(1), true);
        EXPECT_EQ(Find(1), nullptr);
        EXPECT_EQ(Find(2), nullptr);
        DestroyAllGameObjects();
        EXPECT_EQ(Find(3), nullptr);
        UnloadFileObjects();
    }
}

TEST_F(HostileFileTest, ParentChainDeeperThanTheLimitIsCut)
{
    // Transform 2k's parent is transform 2k - 2, one level more each.
    const int levels = Transform::kMaxHierarchyDepth + 5;
    std::string objects;
    for (int i = 0; i < levels; i++)
    {
        const int gameObject = 1 + 2 * i;
        objects += GameObjectLines(gameObject, "node", Components({{4, gameObject + 1}}));
        objects += TransformLines(gameObject + 1, gameObject, {}, i == 0 ? 0 : gameObject - 1);
    }
    WriteLevel(objects);
    LogCapture log;
    // From the leaf on the main thread, each parent is loaded (and checked) while its child's check waits.
    ASSERT_NE(Load(2 * levels), nullptr);
    EXPECT_TRUE(log.Contains("Transform hierarchy is deeper than 2000 levels; removed the parent link"));
    UnloadFileObjects();
    log.Clear();

    std::vector<int32_t> localIDs;
    std::vector<InstanceID> instanceIDs;
    GetPersistentManager().LoadFileCompletelyThreaded("level", localIDs, instanceIDs, -1, false, nullptr);
    GetPersistentManager().AwakeAllThreadLoadedObjects();
    EXPECT_TRUE(log.Contains("Transform hierarchy is deeper than 2000 levels; removed the parent link"));
    // The first transform too deep becomes a root; the levels above it and below it stay linked.
    Transform* cut = static_cast<Transform*>(Find(2 * (Transform::kMaxHierarchyDepth + 2)));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->GetParent(), nullptr);
    Transform* leaf = static_cast<Transform*>(Find(2 * levels));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->GetDepth(), 3);
    EXPECT_EQ(&leaf->GetRoot(), cut);
    Transform* above = static_cast<Transform*>(Find(2 * (Transform::kMaxHierarchyDepth + 1)));
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(above->GetDepth(), static_cast<int>(Transform::kMaxHierarchyDepth));
    EXPECT_EQ(above->GetChildrenCount(), 0);
}

TEST_F(HostileFileTest, BoolBytesOtherThanZeroAndOneReadAsTrue)
{
    // The active flag is the game object's last byte: after its name ("flagged-object",
    // 14 bytes and 2 of padding) and its 16-bit tag.
    const std::string name = "flagged-object";
    for (uint8_t flag : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(255)})
    {
        SCOPED_TRACE(static_cast<int>(flag));
        WriteLevel(GameObjectLines(1, name, Components({{4, 2}})) + TransformLines(2, 1, {}, 0) + TextAssetLines(3));
        const std::string path = m_Folder + "/level";
        std::vector<uint8_t> file = sftest::ReadBytes(path);
        const auto found = std::search(file.begin(), file.end(), name.begin(), name.end());
        ASSERT_NE(found, file.end());
        const size_t flagAt = static_cast<size_t>(found - file.begin()) + 16 + 2;
        ASSERT_EQ(file[flagAt], 1);
        file[flagAt] = flag;
        sftest::WriteBytes(path, file);

        GameObject* one = Load<GameObject>(1);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one->IsSelfActive(), flag != 0);
        std::vector<uint8_t> bytes;
        SerializeObjectToBytes(*one, bytes, 0);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.back(), flag != 0 ? 1 : 0);
        EXPECT_NE(Load(3), nullptr);
        UnloadFileObjects();
    }
}

TEST_F(HostileFileTest, ExternalFilesOutsideTheDataFolderAreNotFollowed)
{
    // The writer refuses such names: the file's external table is edited in place, a
    // name of the same length at a time. Its own object still loads, the reference is null.
    for (const char* outside : {"../../etc", "/etc/pass"})
    {
        SCOPED_TRACE(outside);
        WriteLevel(
            "object 1 SampleAsset\nstring \"asset\"\nint 3\nfloat 0\nbool 0\nalign\npptr ab/cdefgh 5\ncount 0\nstring \"\"\n");
        const std::string path = m_Folder + "/level";
        std::vector<uint8_t> file = sftest::ReadBytes(path);
        const std::string name = "ab/cdefgh";
        const auto found = std::search(file.begin(), file.end(), name.begin(), name.end());
        ASSERT_NE(found, file.end());
        std::copy(outside, outside + name.size(), found);
        sftest::WriteBytes(path, file);

        LogCapture log;
        SampleAsset* asset = Load<SampleAsset>(1);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->m_Value, 3);
        EXPECT_EQ(asset->m_Reference.GetInstanceID(), 0);
        EXPECT_TRUE(log.Contains("The file 'level' refers to objects of '" + std::string(outside) +
                                 "', which is outside the data folder; those references are not followed."));
        UnloadFileObjects();
    }
}

TEST_F(HostileFileTest, ALayerOutsideTheMaskIsRepairedAtLoad)
{
    for (const char* layer : {"32", "4294967295", "31"})
    {
        SCOPED_TRACE(layer);
        WriteLevel("object 1 GameObject\n" + Components({{4, 2}}) + "uint " + layer + "\nstring \"layered\"\nuint16 0\nbool 1\n" +
                   TransformLines(2, 1, {}, 0));
        LogCapture log;
        GameObject* gameObject = Load<GameObject>(1);
        ASSERT_NE(gameObject, nullptr);
        const bool outside = std::string(layer) != "31";
        EXPECT_EQ(gameObject->GetLayer(), outside ? 0u : 31u);
        EXPECT_EQ(gameObject->GetLayerMask(), outside ? 1u : 0x80000000u);
        EXPECT_EQ(log.Contains("outside 0 to 31. Moving it to layer 0!"), outside);
        DestroyAllGameObjects();
        UnloadFileObjects();
    }
}

TEST_F(HostileFileTest, ManyTransformsNamingOneGameObjectAreRepairedOnce)
{
    // Game object 1 lists transform 2; transforms 3 .. 100002 name it too. Each is
    // repaired with the work of one (the load of 100,000 takes a few seconds, not minutes).
    const int count = 100000;
    std::string objects = GameObjectLines(1, "crowded", Components({{4, 2}})) + TransformLines(2, 1, {}, 0);
    for (int i = 0; i < count; i++)
        objects += TransformLines(3 + i, 1, {}, 0);
    WriteLevel(objects);
    LogCapture log;
    std::vector<int32_t> localIDs;
    std::vector<InstanceID> instanceIDs;
    GetPersistentManager().LoadFileCompletelyThreaded("level", localIDs, instanceIDs, -1, false, nullptr);
    GetPersistentManager().AwakeAllThreadLoadedObjects();
    GameObject* gameObject = static_cast<GameObject*>(Find(1));
    ASSERT_NE(gameObject, nullptr);
    // Each is listed once, with its repair reported, and names the game object.
    ASSERT_EQ(gameObject->GetComponentCount(), count + 1);
    std::set<Component*> listed;
    for (int i = 0; i < gameObject->GetComponentCount(); i++)
    {
        Component* component = gameObject->GetComponentAtIndex(i);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->GetGameObjectPtr(), gameObject);
        EXPECT_TRUE(listed.insert(component).second);
    }
    const std::vector<CapturedLogEntry> entries = log.Entries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const CapturedLogEntry& e) {
                                return e.message ==
                                       "CheckConsistency: GameObject does not reference component Transform. Fixing.";
                            }),
              count);
    DestroyAllGameObjects();
    EXPECT_EQ(Find(1), nullptr);
    UnloadFileObjects();
}
