// Named objects and interned names: renaming, common-string sharing, the
// serialized name, and the reference count limit of a shared copy.
#include <string>
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Objects/InternedString.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/Objects/GameObjects/GameObjectTestEnvironment.h"

namespace
{
// A concrete asset with nothing of its own.
class TestAsset : public NamedObject
{
public:
    TestAsset(MemLabelId label, ObjectCreationMode mode)
        : NamedObject(label, mode)
    {
    }
    int QueryClassID() const override { return 130; }
    static const char* GetClassStringStatic() { return "TestAsset"; }
    const InternedString& Name() const { return m_Name; }
};

class NamedObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeGameObjectTestEnvironment(); }
    void TearDown() override
    {
        for (Object* asset : m_Assets)
            DeleteObjectStorage(asset);
    }
    TestAsset& NewAsset()
    {
        m_Assets.push_back(NewObjectForFactory<TestAsset>(kMemBaseObject, kCreateObjectDefault));
        return *static_cast<TestAsset*>(m_Assets.back());
    }
    std::vector<Object*> m_Assets;
};
}

TEST_F(NamedObjectTest, RenamingToTheCurrentNameKeepsTheSameCopy)
{
    TestAsset& asset = NewAsset();
    EXPECT_STREQ(asset.GetName(), "");
    asset.SetName("Grass Texture");
    const char* before = asset.GetName();
    EXPECT_EQ(asset.Name().GetRefCount(), 1);
    asset.SetName("Grass Texture");
    EXPECT_EQ(asset.GetName(), before);
}

TEST_F(NamedObjectTest, NameReadFromDataSharesACommonString)
{
    TestAsset& asset = NewAsset();
    asset.SetName("Camera");
    EXPECT_TRUE(asset.Name().IsCommonString());
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(asset, bytes, 0);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{6, 0, 0, 0, 'C', 'a', 'm', 'e', 'r', 'a', 0, 0}));

    TestAsset& read = NewAsset();
    DeserializeObjectFromBytes(read, bytes, 0);
    EXPECT_STREQ(read.GetName(), "Camera");
    EXPECT_TRUE(read.Name().IsCommonString());
    EXPECT_EQ(read.GetName(), asset.GetName());

    const std::vector<uint8_t> other = {3, 0, 0, 0, 'R', 'o', 'c', 0};
    DeserializeObjectFromBytes(read, other, 0);
    EXPECT_STREQ(read.GetName(), "Roc");
    EXPECT_FALSE(read.Name().IsCommonString());
}

TEST_F(NamedObjectTest, TypeTreeOfTheName)
{
    TestAsset& asset = NewAsset();
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &asset, sizeof(asset));
    asset.TransferTypeTree(transfer);
    EXPECT_EQ(tree.m_Type, "NamedObject");
    ASSERT_EQ(tree.m_Children.size(), 1u);
    const TypeTree& name = tree.m_Children.front();
    EXPECT_EQ(name.m_Name, "m_Name");
    EXPECT_EQ(name.m_Type, "string");
    EXPECT_EQ(name.m_MetaFlag & 1u, 1u);
    const TypeTree& array = name.m_Children.front();
    EXPECT_EQ(array.m_Name, "Array");
    EXPECT_EQ(array.m_MetaFlag & 1u, 1u);
    EXPECT_NE(array.m_MetaFlag & kAlignBytesMetaFlag, 0u);
}

TEST_F(NamedObjectTest, AShareCountAtItsLimitStartsANewCopy)
{
    InternedString original;
    original.Assign("Spawned Enemy", kMemBaseObject);
    std::vector<InternedString> copies(70000);
    for (InternedString& copy : copies)
        copy = original;
    EXPECT_LE(original.GetRefCount(), 0xFFFF);
    EXPECT_STREQ(copies.back().c_str(), "Spawned Enemy");
    EXPECT_NE(copies.back().c_str(), original.c_str());
    copies.clear();
    EXPECT_EQ(original.GetRefCount(), 1);
}

TEST_F(NamedObjectTest, EveryClassNameIsACommonString)
{
    for (const EngineClassInfo& info : GetEngineClassList())
    {
        InternedString name;
        name.Assign(info.name, kMemBaseObject);
        EXPECT_TRUE(name.IsCommonString()) << info.name;
        EXPECT_STREQ(name.c_str(), info.name);
        InternedString copy = name;
        EXPECT_EQ(copy.c_str(), name.c_str());
    }
    InternedString empty;
    empty.Assign("", kMemBaseObject);
    EXPECT_TRUE(empty.IsCommonString());
}

// Names that only resemble a class name are copied, never shared: same first
// letter and length, a prefix, a longer text, another case.
TEST_F(NamedObjectTest, NamesNearAClassNameAreCopies)
{
    const char* const nearMisses[] = {"GameObjecs", "GameObjec",  "GameObject ",
                                      "gameObject", "GAMEOBJECT", "GameObjectGameObjectGameObjectGameObjectGameObjectGameObject",
                                      "asset12345"};
    ASSERT_NE(InternedString::FindCommonString("GameObject"), nullptr);
    for (const char* text : nearMisses)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(InternedString::FindCommonString(text), nullptr);
        InternedString name;
        name.Assign(text, kMemBaseObject);
        EXPECT_FALSE(name.IsCommonString());
        EXPECT_STREQ(name.c_str(), text);
    }
}

// Copies let go of in a batch are freed when its outermost scope ends (from
// the top down, so that the next copies come back from the lowest address
// up); a copy still shared stays with its other holder.
TEST_F(NamedObjectTest, ABatchFreesItsCopiesWhenItsOutermostScopeEnds)
{
    BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemBaseObject);
    ASSERT_NE(heap, nullptr);
    const int kCount = 64;
    std::vector<InternedString> names(kCount);
    for (int i = 0; i < kCount; ++i)
        names[i].Assign(("scattered name " + std::to_string(100 + i)).c_str(), kMemBaseObject);
    InternedString kept = names[5];
    const size_t before = heap->GetAllocatedMemorySize();
    {
        InternedString::BatchRelease outer;
        {
            InternedString::BatchRelease inner;
            // Let go of in an order unlike their addresses'.
            for (int i = 0; i < kCount; ++i)
                names[(i * 37) % kCount] = InternedString();
        }
        // (The batch's own list may have taken some.)
        EXPECT_GE(heap->GetAllocatedMemorySize(), before);
        EXPECT_STREQ(kept.c_str(), "scattered name 105");
    }
    // 63 copies of 22 bytes or more each went.
    EXPECT_LE(heap->GetAllocatedMemorySize() + 63 * 22, before);
    EXPECT_STREQ(kept.c_str(), "scattered name 105");
    EXPECT_EQ(kept.GetRefCount(), 1);
}
