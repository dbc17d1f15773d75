// Serialized form of game objects and components (type trees, bytes through a
// serialized file against a hand-made fixture, reference remapping) and the
// load-time repair of damaged component lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include "Runtime/Serialization/RemapPPtrTransfer.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/Core/Files/TempFolder.h"
#include "tests/Runtime/Objects/GameObjects/GameObjectTestEnvironment.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Little-endian bytes written independently of the engine's writer.
struct Bytes
{
    // Each method appends and returns the builder, so a fixture reads as one chain in file order,
    // with data taken at the end.
    std::vector<uint8_t> data;
    Bytes& I32(int32_t v)
    {
        // Lowest byte first, so 5 becomes 05 00 00 00. The conversion to unsigned keeps the shift
        // well defined for negative instance IDs.
        for (int i = 0; i < 4; i++)
            data.push_back((uint8_t)(((uint32_t)v) >> (8 * i)));
        return *this;
    }
    Bytes& U16(uint16_t v)
    {
        // No padding follows: the tag and the active flag after it stand directly next to each
        // other.
        data.push_back((uint8_t)v);
        data.push_back((uint8_t)(v >> 8));
        return *this;
    }
    Bytes& U8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& Str(const std::string& s)
    {
        // A length, the characters, then zeros up to a multiple of 4 counted from the start of
        // data. "Hero" takes 4 + 4 bytes and needs no zeros at an aligned offset. Because the
        // count starts at data, a fixture with a string has to begin at a 4-byte boundary of the
        // object.
        I32((int32_t)s.size());
        data.insert(data.end(), s.begin(), s.end());
        while (data.size() % 4)
            data.push_back(0);
        return *this;
    }
};

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which then shows up as a failed search
    // in the test.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

size_t Find(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle)
{
    // Gives the offset of the first match, or npos. The tests use it to find an object's bytes
    // among the header and metadata of a whole file.
    auto found = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
    return found == haystack.end() ? std::string::npos : (size_t)(found - haystack.begin());
}

// Objects of one serialized file, made under the IDs the persistent manager gives (path, local ID).
class FileBuilder
{
public:
    explicit FileBuilder(const std::string& path)
        : m_Path(path)
    {
    }
    // Also answers for a local ID that has no object, which the repair test uses to make a
    // reference that nothing can load.
    InstanceID IDOf(int32_t localID) { return GetPersistentManager().GetInstanceIDFromPathAndLocalID(m_Path, localID); }
    template<class T>
    T* Make(int classID, int32_t localID)
    {
        // Producing the object under its persistent ID is what ties it to the file: WriteFile gets
        // only the path, not the objects.
        Object* object = ProduceObject(classID, IDOf(localID), kMemBaseObject, kCreateObjectDefault);
        m_Objects.push_back(object);
        // Unchecked cast: the caller has to name a T that fits classID.
        return static_cast<T*>(object);
    }
    // Writes the file, then deletes the objects without forgetting their IDs.
    void WriteAndUnload()
    {
        SerializedFileWriteSettings settings;
        ASSERT_TRUE(GetPersistentManager().WriteFile(m_Path, "", settings));
        // Every pointer that Make returned dangles after this, so tests copy the instance IDs they
        // need before the call. The IDs stay mapped to the file, and dereferencing one loads a
        // fresh object from it.
        for (Object* object : m_Objects)
            DeleteObjectUnderLock(object);
        m_Objects.clear();
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
    std::vector<Object*> m_Objects;
};

class GameObjectSerializationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeGameObjectTestEnvironment();
        // An empty path means that there is no temporary folder, and the files below would end up
        // elsewhere.
        ASSERT_FALSE(m_Folder.Path().empty());
        m_Dir = m_Folder.Path();
    }
    // A member, so the folder lasts as long as the test that reads from it.
    TempFolder m_Folder;
    std::string m_Dir;
};

const TypeTree& Child(const TypeTree& node, size_t index)
{
    // Steps an iterator instead of indexing, so it does not depend on the container's type. The
    // index must be below the child count.
    auto it = node.m_Children.begin();
    std::advance(it, index);
    return *it;
}

// A byte size of -1 marks a node of variable size, such as a vector or string and everything that
// contains one.
void ExpectNode(const TypeTree& node, const char* name, const char* type, int byteSize)
{
    EXPECT_EQ(node.m_Name, name);
    EXPECT_EQ(node.m_Type, type);
    EXPECT_EQ(node.m_ByteSize, byteSize) << name;
}
}

TEST_F(GameObjectSerializationTest, TypeTreesOfGameObjectAndComponent)
{
    GameObject* go = MakeGameObject("T", {4});
    TypeTree tree;
    // Flags 0 give the layout used in files; the copy flag further down gives the shorter
    // in-memory one.
    BuildTypeTreeForObject(*go, tree, 0);
    ExpectNode(tree, "Base", "GameObject", -1);
    EXPECT_EQ(tree.m_Version, 4);
    ASSERT_EQ(tree.m_Children.size(), 5u);
    const TypeTree& components = Child(tree, 0);
    ExpectNode(components, "m_Component", "vector", -1);
    // Masking and comparing with the mask requires all of these bits and allows others beside
    // them.
    EXPECT_EQ(components.m_MetaFlag & 0x10041u, 0x10041u);
    const TypeTree& array = Child(components, 0);
    ExpectNode(array, "Array", "Array", -1);
    EXPECT_EQ(array.m_IsArray, 1);
    ExpectNode(Child(array, 0), "size", "int", 4);
    const TypeTree& pair = Child(array, 1);
    // 12 = 4 for the class ID + 8 for the reference, which itself is two 4-byte integers.
    ExpectNode(pair, "data", "pair", 12);
    ExpectNode(Child(pair, 0), "first", "int", 4);
    const TypeTree& second = Child(pair, 1);
    ExpectNode(second, "second", "PPtr<Component>", 8);
    ExpectNode(Child(second, 0), "m_FileID", "int", 4);
    ExpectNode(Child(second, 1), "m_PathID", "int", 4);
    ExpectNode(Child(tree, 1), "m_Layer", "unsigned int", 4);
    const TypeTree& name = Child(tree, 2);
    ExpectNode(name, "m_Name", "string", -1);
    // The alignment belongs to the string's array, so the padding comes after the characters.
    EXPECT_NE(Child(name, 0).m_MetaFlag & kAlignBytesMetaFlag, 0u);
    ExpectNode(Child(Child(name, 0), 1), "data", "char", 1);
    ExpectNode(Child(tree, 3), "m_Tag", "UInt16", 2);
    ExpectNode(Child(tree, 4), "m_IsActive", "bool", 1);
    // Nothing is padded after the last field, so a game object's bytes can end at an odd length.
    EXPECT_EQ(Child(tree, 4).m_MetaFlag & kAlignBytesMetaFlag, 0u);

    TypeTree copyTree;
    BuildTypeTreeForObject(*go, copyTree, kCopyObjectStateInMemory);
    // The component list is the child that is gone, so the layer moves up to index 0.
    ASSERT_EQ(copyTree.m_Children.size(), 4u);
    EXPECT_EQ(Child(copyTree, 0).m_Name, "m_Layer");

    TypeTree componentTree;
    BuildTypeTreeForObject(*go->GetComponentAtIndex(0), componentTree, 0);
    // Unlike the game object, a component has a fixed size: its one reference of 8 bytes.
    ExpectNode(componentTree, "Base", "Component", 8);
    ASSERT_EQ(componentTree.m_Children.size(), 1u);
    ExpectNode(Child(componentTree, 0), "m_GameObject", "PPtr<GameObject>", 8);
    EXPECT_EQ(Child(componentTree, 0).m_MetaFlag & 0x10041u, 0x10041u);
    EXPECT_EQ(Child(Child(componentTree, 0), 0).m_MetaFlag & 1u, 1u);
    TypeTree componentCopyTree;
    BuildTypeTreeForObject(*go->GetComponentAtIndex(0), componentCopyTree, kCopyObjectStateInMemory);
    // The owner is a component's only field, and the copy leaves it out, so nothing remains.
    EXPECT_TRUE(componentCopyTree.m_Children.empty());
    DestroyGameObjectAndComponents(go);
}

TEST_F(GameObjectSerializationTest, InMemoryCopyOmitsComponentListAndOwner)
{
    GameObject* go = MakeGameObject("Hero", {4, kCameraClassID});
    go->SetLayer(5);
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*go, bytes, kCopyObjectStateInMemory);
    // Layer 5, the name, tag 0 and the active flag 1; no component count comes before them.
    EXPECT_EQ(bytes, Bytes().I32(5).Str("Hero").U16(0).U8(1).data);
    // The same vector is passed again and has to come back empty, so the call replaces the old
    // content instead of appending to it.
    SerializeObjectToBytes(*go->GetComponentAtIndex(1), bytes, kCopyObjectStateInMemory);
    EXPECT_TRUE(bytes.empty());

    // Outside a file a reference is the instance ID itself with path ID 0.
    SerializeObjectToBytes(*go->GetComponentAtIndex(1), bytes, 0);
    EXPECT_EQ(bytes, Bytes().I32(go->GetInstanceID()).I32(0).data);
    DestroyGameObjectAndComponents(go);
}

TEST_F(GameObjectSerializationTest, RoundTripThroughASerializedFileMatchesTheFixture)
{
    FileBuilder file(m_Dir + "/level0");
    GameObject* go = file.Make<GameObject>(1, 1);
    go->Reset();
    go->SetName("Hero");
    go->AppendComponentEntry(*file.Make<Component>(4, 2));
    go->AppendComponentEntry(*file.Make<Component>(kCameraClassID, 3));
    go->SetLayer(5);
    go->SetTag(7);
    go->Activate();
    // Taken now, because WriteAndUnload deletes the object.
    const InstanceID goID = go->GetInstanceID();
    file.WriteAndUnload();

    // Traced in order: 2 entries; class 4 as file 0, local ID 2; the camera as file 0, local ID 3;
    // layer 5; the name; tag 7; active. That is 8 integers, 8 bytes of string, 2 and 1: 43 bytes.
    const std::vector<uint8_t> goFixture =
        Bytes().I32(2).I32(4).I32(0).I32(2).I32(kCameraClassID).I32(0).I32(3).I32(5).Str("Hero").U16(7).U8(1).data;
    // The owner as the components store it: file 0 stands for the same file, and 1 is the game
    // object's local ID.
    const std::vector<uint8_t> ownerFixture = Bytes().I32(0).I32(1).data;
    const std::vector<uint8_t> image = ReadFileBytes(file.Path());
    EXPECT_NE(Find(image, goFixture), std::string::npos);
    EXPECT_NE(Find(image, ownerFixture), std::string::npos);

    SerializedFile reader;
    ASSERT_TRUE(reader.InitializeRead(file.Path(), ResourceImageSet(), kSerializedFileBlockSize, 2, 0, 0));
    // Has to hold before the entries are indexed.
    ASSERT_EQ(reader.GetObjectTable().size(), 3u);
    // Equal to the fixture's 43 bytes, so the table gives an object's size without padding up to
    // the next object.
    EXPECT_EQ(reader.GetObjectTable()[0].byteSize, goFixture.size());
    EXPECT_EQ(reader.GetObjectTable()[0].classID, 1);
    EXPECT_EQ(reader.GetObjectTable()[1].byteSize, 8u);

    LogCapture capture;
    // Nothing is in memory under this ID any more, so the dereference reads the object from the
    // file.
    GameObject* loaded = static_cast<GameObject*>(DereferencePPtr(goID));
    ASSERT_NE(loaded, nullptr);
    loaded->CheckConsistency();
    // Covers both the load and the explicit check: an intact file must cause no repair message.
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_STREQ(loaded->GetName(), "Hero");
    EXPECT_EQ(loaded->GetLayer(), 5u);
    EXPECT_EQ(loaded->GetTag(), 7);
    EXPECT_TRUE(loaded->IsSelfActive());
    EXPECT_TRUE(loaded->IsPersistent());
    ASSERT_EQ(loaded->GetComponentCount(), 2);
    EXPECT_EQ(loaded->GetComponentClassIDAtIndex(1), kCameraClassID);
    // The back reference was restored as well, not just the list entry.
    EXPECT_EQ(loaded->GetComponentAtIndex(1)->GetGameObjectPtr(), loaded);

    // Written again from the loaded objects: the same bytes.
    std::vector<uint8_t> again;
    // Compared in the copy layout, which holds no references, so the expected bytes depend neither
    // on file-local nor on run-time IDs.
    SerializeObjectToBytes(*loaded, again, kCopyObjectStateInMemory);
    EXPECT_EQ(again, Bytes().I32(5).Str("Hero").U16(7).U8(1).data);
}

TEST_F(GameObjectSerializationTest, RepairOfADamagedComponentList)
{
    FileBuilder file(m_Dir + "/damaged");
    GameObject* go = file.Make<GameObject>(1, 1);
    // Written with an empty component list; it becomes the rightful owner of the camera below.
    GameObject* other = file.Make<GameObject>(1, 5);
    go->SetName("Broken");
    Component* transform = file.Make<Component>(4, 2);
    Component* camera = file.Make<Component>(kCameraClassID, 3);
    Component* filter = file.Make<Component>(kMeshFilterClassID, 4);
    go->AppendComponentEntry(*transform);
    GameObject::ComponentPair missing;
    missing.classID = kCameraClassID;
    missing.component.SetInstanceID(file.IDOf(99)); // in no file: nothing can load it
    // Inserted at the front, so the valid transform also has to move up when this entry is
    // dropped.
    go->EditComponentContainer().insert(go->EditComponentContainer().begin(), missing);
    go->AppendComponentEntry(*camera);
    // The two sides now disagree: go lists the camera, but the camera names other.
    camera->SetGameObjectInternal(other);
    go->AppendComponentEntry(*filter);
    // Here the component names no owner at all, so the list can be believed and the reference is
    // filled in again.
    filter->SetGameObjectInternal(nullptr);
    // Transform at index 1 of [missing, transform, camera, filter].
    const InstanceID goID = go->GetInstanceID();
    const InstanceID cameraID = camera->GetInstanceID();
    const InstanceID otherID = other->GetInstanceID();
    file.WriteAndUnload();

    // The load repairs the links from both sides: the camera that names another game object
    // leaves this list and joins the other's. The check afterwards finds nothing left to do.
    LogCapture capture;
    GameObject* loaded = static_cast<GameObject*>(DereferencePPtr(goID));
    ASSERT_NE(loaded, nullptr);
    loaded->CheckConsistency();
    std::vector<std::string> messages;
    for (const CapturedLogEntry& entry : capture.Entries())
    {
        messages.push_back(entry.message);
        // Each repair has to be reported with this mode bit set, whatever other bits its mode has.
        EXPECT_EQ(LogModeBits(entry.mode) & 1, 1);
    }
    // Text and order are both exact. For the missing entry no object exists that could be asked,
    // so the name Camera can only come from the class ID in the list.
    EXPECT_EQ(messages, (std::vector<std::string>{"Component Camera could not be loaded when loading game object. Cleaning up!",
                                                  "Failed to load component (Camera)! Removing it!",
                                                  "Component (MeshFilter) has a broken GameObject reference. Fixing!",
                                                  "CheckConsistency: GameObject does not reference component Camera. Fixing."}));
    // Of the four entries the missing one and the stray camera are gone.
    ASSERT_EQ(loaded->GetComponentCount(), 2);
    EXPECT_EQ(loaded->GetComponentClassIDAtIndex(0), 4);
    EXPECT_EQ(loaded->GetComponentClassIDAtIndex(1), kMeshFilterClassID);
    EXPECT_EQ(loaded->GetComponentAtIndex(1)->GetGameObjectPtr(), loaded);

    // This call only searches loaded objects, so the camera must already have been loaded along
    // with the game object that listed it.
    Component* strayCamera = static_cast<Component*>(FindObjectByInstanceID(cameraID));
    ASSERT_NE(strayCamera, nullptr);
    EXPECT_EQ(strayCamera->GetHideFlags(), 13);
    // The component's own reference decides over the list that it was found in.
    EXPECT_EQ(strayCamera->GetGameObjectInstanceID(), otherID);
    GameObject* otherLoaded = static_cast<GameObject*>(FindObjectByInstanceID(otherID));
    ASSERT_NE(otherLoaded, nullptr);
    // The list of other was empty in the file, so the camera becomes its first entry. The
    // component is moved, not lost.
    EXPECT_EQ(otherLoaded->FindComponentIndex(strayCamera), 0);
}

TEST_F(GameObjectSerializationTest, AnAssetGameObjectWithTwoTransformsIsLeftAsItIs)
{
    FileBuilder file(m_Dir + "/asset");
    GameObject* go = file.Make<GameObject>(1, 1);
    go->AppendComponentEntry(*file.Make<Component>(kCameraClassID, 2));
    go->AppendComponentEntry(*file.Make<Component>(4, 3));
    // Classes 4 and 224 both act as transforms, and a camera stands before them. An object at run
    // time would be reduced to one transform at the front; one that comes from a file keeps its
    // entries and their order.
    go->AppendComponentEntry(*file.Make<Component>(224, 4));
    const InstanceID goID = go->GetInstanceID();
    file.WriteAndUnload();

    LogCapture capture;
    GameObject* loaded = static_cast<GameObject*>(DereferencePPtr(goID));
    loaded->CheckConsistency();
    // Leaving the list alone must also be silent.
    EXPECT_EQ(capture.Count(), 0u);
    ASSERT_EQ(loaded->GetComponentCount(), 3);
    EXPECT_EQ(loaded->GetComponentClassIDAtIndex(0), kCameraClassID);
    EXPECT_EQ(loaded->GetComponentClassIDAtIndex(1), 4);
    EXPECT_EQ(loaded->GetComponentClassIDAtIndex(2), 224);
}

TEST_F(GameObjectSerializationTest, AComponentCountBeyondTheRemainingBytesAllocatesNothing)
{
    FileBuilder file(m_Dir + "/counted");
    GameObject* go = file.Make<GameObject>(1, 1);
    go->SetName("Hero");
    go->AppendComponentEntry(*file.Make<Component>(4, 2));
    const InstanceID goID = go->GetInstanceID();
    file.WriteAndUnload();

    std::vector<uint8_t> image = ReadFileBytes(file.Path());
    // Starts at the component count, so the offset found is that of the count itself. Tag and
    // active flag are not needed for the match.
    const std::vector<uint8_t> goFixture = Bytes().I32(1).I32(4).I32(0).I32(2).I32(0).Str("Hero").data;
    const size_t at = Find(image, goFixture);
    ASSERT_NE(at, std::string::npos);
    // At 12 bytes an entry this count would ask for about 25.8 billion bytes, so it must be
    // checked against the bytes that remain before memory is reserved.
    const std::vector<uint8_t> hugeCount = Bytes().I32(0x7FFFFFF0).data;
    // Overwrites just the 4 bytes of the count. The file keeps its length, and the offsets and
    // sizes in its tables stay correct.
    std::copy(hugeCount.begin(), hugeCount.end(), image.begin() + at);
    // A separate path gives the patched object its own instance ID, apart from the one of the
    // intact file.
    const std::string patched = m_Dir + "/counted-patched";
    WriteFileBytes(patched, image);

    const InstanceID patchedID = GetPersistentManager().GetInstanceIDFromPathAndLocalID(patched, 1);
    LogCapture capture;
    GameObject* loaded = static_cast<GameObject*>(DereferencePPtr(patchedID));
    // Both outcomes are accepted, no object or one with an empty list; what matters is that no
    // entries were made and that the damage is reported.
    if (loaded != nullptr)
    {
        EXPECT_EQ(loaded->GetComponentCount(), 0);
    }
    ASSERT_GE(capture.Count(), 1u);
    // Only this part of the message is fixed, so it is searched for instead of compared as a
    // whole.
    EXPECT_NE(capture.Entries()[0].message.find("is corrupted!"), std::string::npos);
    (void)goID;
}

TEST_F(GameObjectSerializationTest, TransformRulesKeepOneTransformAtTheFront)
{
    // A Transform followed by a RectTransform: the RectTransform takes over.
    GameObject* parent = MakeGameObject("P", {4, kCameraClassID});
    // The transform stands behind the camera, so the call below has to both replace and reorder.
    GameObject* go = MakeGameObject("G", {kCameraClassID, 4});
    GameObject* child = MakeGameObject("C", {4});
    // Gives the transform a parent and a child, so the takeover has links to repair in both
    // directions.
    SetParent(go, parent);
    SetParent(child, go);
    TestTransformBase& first = AsTestTransform(go->QueryTransform());
    // Values that differ from one another, so that a field left behind or swapped on the way
    // shows.
    first.position = Vector3f(1, 2, 3);
    first.scale = Vector3f(2, 2, 2);
    first.handlesTransformChanged = true;
    Component* rect = static_cast<Component*>(ProduceObject(224, 0, kMemBaseObject, kCreateObjectDefault));
    // Appended directly to the list, past the add service that would settle the conflict itself,
    // so both transforms are present for the next call.
    go->AppendComponentEntry(*rect);

    // The old transform leaves the list here, so the reference first is not used after this line.
    go->EnsureSingleTransformFirst(false, false);
    ASSERT_EQ(go->GetComponentCount(), 2);
    EXPECT_EQ(go->GetComponentAtIndex(0), rect);
    EXPECT_EQ(go->GetComponentClassIDAtIndex(1), kCameraClassID);
    TestTransformBase& kept = AsTestTransform(rect);
    EXPECT_EQ(kept.parent, parent->QueryTransform());
    // The parent's child list has to name the new component in place of the old one; a leftover
    // entry would point at the replaced transform.
    EXPECT_EQ(AsTestTransform(parent->QueryTransform()).children, (std::vector<Component*>{rect}));
    EXPECT_EQ(kept.children, (std::vector<Component*>{child->QueryTransform()}));
    EXPECT_EQ(AsTestTransform(child->QueryTransform()).parent, rect);
    EXPECT_EQ(kept.position.z, 3.0f);
    EXPECT_EQ(kept.scale.x, 2.0f);
    // The anchored position takes x and y of the old position (1, 2, 3).
    EXPECT_EQ(kept.anchored[0], 1.0f);
    EXPECT_EQ(kept.anchored[1], 2.0f);
    EXPECT_EQ(kept.changeBits, 1 | 2 | 8);
    EXPECT_EQ(kept.scaleTypeUpdates, 1);
    EXPECT_TRUE(kept.handlesTransformChanged);

    // Adding a Transform to it prefers the new Transform.
    std::string error;
    // The latest transform wins: adding class 4 replaces the RectTransform, so the count stays 2
    // instead of growing to 3.
    Component* added = GetComponentServices().addComponent(*go, 4, nullptr, &error);
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(go->GetComponentCount(), 2);
    EXPECT_EQ(go->GetComponentAtIndex(0), added);
    EXPECT_EQ(AsTestTransform(added).children, (std::vector<Component*>{child->QueryTransform()}));
    // The position has now survived two takeovers.
    EXPECT_EQ(AsTestTransform(added).position.y, 2.0f);

    // From the leaf up to the root of the hierarchy.
    DestroyGameObjectAndComponents(child);
    DestroyGameObjectAndComponents(go);
    DestroyGameObjectAndComponents(parent);
}

TEST_F(GameObjectSerializationTest, ATransformAtIndexTwoMovesToTheFrontAndAMissingOneIsAdded)
{
    GameObject* go = MakeGameObject("G", {kCameraClassID, kMeshFilterClassID, 4});
    // The transform changes places with the first entry: [camera, filter, transform] becomes
    // [transform, filter, camera]. Shifting the others back would have left the camera at index 1.
    go->CheckConsistency();
    EXPECT_EQ(go->GetComponentClassIDAtIndex(0), 4);
    EXPECT_EQ(go->GetComponentClassIDAtIndex(1), kMeshFilterClassID);
    EXPECT_EQ(go->GetComponentClassIDAtIndex(2), kCameraClassID);

    GameObject* bare = MakeGameObject("B", {});
    // Starts after the first object was repaired, so only the messages about the bare one are
    // counted.
    LogCapture capture;
    bare->CheckConsistency();
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "Transform component could not be found on game object. Adding one!");
    ASSERT_EQ(bare->GetComponentCount(), 1);
    EXPECT_EQ(bare->GetComponentClassIDAtIndex(0), 4);
    DestroyGameObjectAndComponents(go);
    DestroyGameObjectAndComponents(bare);
}

// A component loaded before its game object, listed there under another class: the
// entry is corrected instead of dropped, so the component goes when its owner goes.
TEST_F(GameObjectSerializationTest, AComponentListedUnderAnotherClassStaysListedUnderItsOwn)
{
    FileBuilder file(m_Dir + "/wrongclass");
    GameObject* go = file.Make<GameObject>(1, 1);
    Component* transform = file.Make<Component>(4, 2);
    go->AppendComponentEntry(*transform);
    transform->SetGameObjectInternal(go);
    // Only the class ID in the list entry is wrong; the reference in it still leads to the
    // transform.
    go->EditComponentContainer()[0].classID = kMeshFilterClassID;
    const InstanceID goID = go->GetInstanceID();
    const InstanceID transformID = transform->GetInstanceID();
    file.WriteAndUnload();

    LogCapture capture;
    // The order matters: the component is in memory before its owner, so the owner's load meets an
    // existing object whose real class contradicts the entry.
    Component* loadedTransform = static_cast<Component*>(DereferencePPtr(transformID));
    ASSERT_NE(loadedTransform, nullptr);
    GameObject* loaded = static_cast<GameObject*>(DereferencePPtr(goID));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "Component (Transform) is listed under class ID 33 by its game object. Fixing!");
    ASSERT_EQ(loaded->GetComponentCount(), 1);
    EXPECT_EQ(loaded->GetComponentClassIDAtIndex(0), 4);
    EXPECT_EQ(loaded->GetComponentAtIndex(0), loadedTransform);
    EXPECT_EQ(loadedTransform->GetGameObjectPtr(), loaded);
    DestroyGameObjectAndComponents(loaded);
    // Destroying the owner goes through its list. Had the entry been dropped instead of corrected,
    // the transform would still be found here.
    EXPECT_EQ(FindObjectByInstanceID(transformID), nullptr);
}

TEST_F(GameObjectSerializationTest, AComponentTheOwnerDoesNotListIsAttached)
{
    GameObject* go = MakeGameObject("O", {4});
    Component* camera = static_cast<Component*>(ProduceObject(kCameraClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Sets the component's side only; the owner's list stays as it was.
    camera->SetGameObjectInternal(go);
    LogCapture capture;
    camera->CheckConsistency();
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "CheckConsistency: GameObject does not reference component Camera. Fixing.");
    // Appended after the transform at index 0.
    EXPECT_EQ(go->FindComponentIndex(camera), 1);
    capture.Clear();
    // A second check has nothing left to report, so the first one repaired both sides.
    camera->CheckConsistency();
    EXPECT_EQ(capture.Count(), 0u);
    DestroyGameObjectAndComponents(go);
}

namespace
{
class OffsetIDs : public GenerateIDFunctor
{
public:
    // Called once for each reference visited. The shift by 1000 makes a remapped ID easy to tell
    // from the old one, and the stored flags show how many references came by and how they were
    // marked.
    InstanceID GenerateInstanceID(InstanceID id, uint32_t metaFlags) override
    {
        flags.push_back(metaFlags);
        return id - 1000;
    }
    std::vector<uint32_t> flags;
};
}

TEST_F(GameObjectSerializationTest, RemappingWritesNewIDsBackUnresolved)
{
    GameObject* go = MakeGameObject("R", {4, kCameraClassID});
    const InstanceID transformID = go->GetComponentAtIndex(0)->GetInstanceID();
    Component* camera = go->GetComponentAtIndex(1);
    OffsetIDs functor;
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    go->TransferRemapPPtrs(remap);
    // One call for each of the two list entries; this must hold before the flags are read.
    ASSERT_EQ(functor.flags.size(), 2u);
    EXPECT_EQ(functor.flags[0] & 0x10041u, 0x10041u);
    // No object exists under the new ID, so the reference has to hold the bare ID and not look it
    // up or keep the old pointer.
    EXPECT_FALSE(go->GetComponentContainer()[0].component.IsResolved());
    EXPECT_EQ(go->GetComponentContainer()[0].component.GetInstanceID(), transformID - 1000);

    // The component's reference to its owner goes through the same functor, separately from the
    // owner's list.
    camera->TransferRemapPPtrs(remap);
    EXPECT_EQ(camera->GetGameObjectInstanceID(), go->GetInstanceID() - 1000);
    // Put the real references back before clean-up.
    go->EditComponentContainer()[0].component.SetInstanceID(transformID);
    // Without the real references the clean-up could not reach the two components through the
    // list, as the shifted IDs lead to no object.
    go->EditComponentContainer()[1].component.SetObject(camera);
    camera->SetGameObjectInternal(go);
    DestroyGameObjectAndComponents(go);
}
