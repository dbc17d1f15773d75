// The engine class list in the registry: IDs, names, bases, abstract flags and
// the derivation matrix over every pair of classes.
#include <gtest/gtest.h>

#include <type_traits>

#include "Runtime/Objects/NamedObject.h"
#include "tests/Runtime/Objects/GameObjects/GameObjectTestEnvironment.h"

namespace
{
class EngineClassListTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeGameObjectTestEnvironment(); }
};

// Derivation by walking the list itself.
bool DerivesByList(int classID, int baseID)
{
    // Follows the base IDs up to kClassNone and counts a class as its own base. It uses neither
    // the registry nor the matrix, which makes it an independent answer to compare with. The class
    // ID must be in the list, as the lookup result is used unchecked.
    for (int id = classID; id != kClassNone;)
    {
        if (id == baseID)
            return true;
        id = FindEngineClassInfo(id)->baseClassID;
    }
    return false;
}
}

TEST_F(EngineClassListTest, EveryClassOfTheListIsRegisteredWithItsNameBaseAndFlag)
{
    const std::span<const EngineClassInfo> list = GetEngineClassList();
    const size_t count = list.size();
    // Adding or removing a class in the list means changing this count, and the last ID if the new
    // class comes after it.
    ASSERT_EQ(count, 158u);
    EXPECT_EQ(list[count - 1].classID, 235);
    for (size_t i = 0; i < count; i++)
    {
        SCOPED_TRACE(list[i].name);
        const RTTI* rtti = GetClassRTTI(list[i].classID);
        ASSERT_NE(rtti, nullptr);
        EXPECT_EQ(rtti->className, list[i].name);
        // Looking the name up must lead back to the same ID, which would fail for one of two rows
        // that shared a name.
        EXPECT_EQ(StringToClassIDCStr(list[i].name), list[i].classID);
        if (list[i].baseClassID == kClassNone)
            EXPECT_EQ(rtti->base, nullptr);
        else
        {
            ASSERT_NE(rtti->base, nullptr);
            EXPECT_EQ(rtti->base->classID, list[i].baseClassID);
        }
        EXPECT_EQ(rtti->isAbstract, list[i].IsAbstract());
        // Checked in this direction only: an abstract class must have no factory, but nothing is
        // claimed here about the concrete ones.
        if (list[i].IsAbstract())
        {
            EXPECT_EQ(rtti->factory, nullptr);
        }
    }
    // Unlisted IDs have no record.
    for (int id : {7, 10, 22, 99, 139, 175, 210, 226, 228})
        EXPECT_EQ(GetClassRTTI(id), nullptr) << id;
}

TEST_F(EngineClassListTest, DerivationMatrixAnswersEveryPairAsTheListsChainsDo)
{
    const std::span<const EngineClassInfo> list = GetEngineClassList();
    const size_t count = list.size();
    // 158 classes give 24,964 pairs. ASSERT stops at the first mismatch instead of printing
    // thousands.
    for (size_t d = 0; d < count; d++)
        for (size_t b = 0; b < count; b++)
            ASSERT_EQ(IsDerivedFromClassID(list[d].classID, list[b].classID), DerivesByList(list[d].classID, list[b].classID))
                << list[d].name << " / " << list[b].name;

    // A 2D joint's chain of bases.
    for (int base : {235, 229, 230, 8, 2, 18, 0})
        EXPECT_TRUE(IsDerivedFromClassID(235, base)) << base;
    // 9 and 231 sit right beside the chain's 8 and 230: closeness of IDs says nothing about
    // derivation.
    for (int other : {57, 53, 9, 1, 231})
        EXPECT_FALSE(IsDerivedFromClassID(235, other)) << other;
}

TEST_F(EngineClassListTest, ClassesWithoutCodeProduceNothing)
{
    // Name-only classes answer null: nothing is faked for a module that is not built.
    EXPECT_EQ(ProduceObject(43, 0, kMemBaseObject, kCreateObjectDefault), nullptr);  // Mesh
    EXPECT_EQ(ProduceObject(235, 0, kMemBaseObject, kCreateObjectDefault), nullptr); // WheelJoint2D
    EXPECT_EQ(ProduceObject(130, 0, kMemBaseObject, kCreateObjectDefault), nullptr); // NamedObject, abstract
    for (int abstractManager : {3, 6, 9})
        EXPECT_EQ(ProduceObject(abstractManager, 0, kMemBaseObject, kCreateObjectDefault), nullptr);

    // The counterpart to the nulls above: a class with code does produce an object, and instance
    // ID 0 gives it a negative run-time ID.
    Object* extension = ProduceObject(18, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->GetClassID(), 18);
    EXPECT_LT(extension->GetInstanceID(), 0);
    DestroyObject(extension);
}

TEST_F(EngineClassListTest, ConcreteManagerSearchSkipsTheAbstractFamily)
{
    std::vector<int> concrete, all;
    // The search includes the class it starts from, so 9 itself is in the full list and has to be
    // missing from the concrete one.
    FindAllDerivedClasses(9, concrete, true);
    FindAllDerivedClasses(9, all, false);
    for (int id : {3, 6, 9})
    {
        EXPECT_EQ(std::count(concrete.begin(), concrete.end(), id), 0) << id;
        EXPECT_EQ(std::count(all.begin(), all.end(), id), 1) << id;
    }
    // Shows that the concrete list is not simply empty, which would satisfy the zero counts above.
    EXPECT_EQ(std::count(concrete.begin(), concrete.end(), 78), 1);
}

TEST(ClassIDHeaderTest, ConstantsAndRowsComeFromTheOneTable)
{
    struct Named
    {
        const char* name;
        int classID;
        int baseClassID;
        int flags;
    };
    // Expands the class table a second time, into the kClass constants and the ClassTableRow
    // values, so that these compile-time forms can be compared with the run-time list row by row.
    const Named header[] = {
#define NORVA_NAMED_CLASS_ID(name, id, base, flags) \
    {#name, kClass##name, ClassTableRow<id>::kBaseClassID, ClassTableRow<id>::kFlags},
        NORVA_ENGINE_CLASSES(NORVA_NAMED_CLASS_ID)
#undef NORVA_NAMED_CLASS_ID
    };
    const std::span<const EngineClassInfo> list = GetEngineClassList();
    // Equal sizes come first, since the loop indexes header with the list's positions.
    ASSERT_EQ(std::size(header), list.size());
    for (size_t i = 0; i < list.size(); i++)
    {
        EXPECT_EQ(header[i].classID, list[i].classID) << header[i].name;
        EXPECT_STREQ(header[i].name, list[i].name);
        EXPECT_EQ(header[i].baseClassID, list[i].baseClassID) << header[i].name;
        EXPECT_EQ(header[i].flags, list[i].flags) << header[i].name;
    }
}

TEST_F(EngineClassListTest, DeclaredClassesAnswerTheirListedIDNameAndBase)
{
    struct Declared
    {
        int staticID;
        int queriedID;
        const char* name;
        int superID;
    };
    // Every class declared with DECLARE_ENGINE_CLASS that this test links.
    auto declared = [](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        // The argument is a null pointer that only carries the type; it is never dereferenced.
        // Production answers null for an abstract class.
        T* object = static_cast<T*>(ProduceObject(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        // With no object to ask, the queried ID falls back to the static one, so the comparison
        // further down says something only for classes that could be produced. The object is asked
        // before it is destroyed.
        Declared d{T::GetClassIDStatic(), object != nullptr ? object->QueryClassID() : T::GetClassIDStatic(),
                   T::GetClassStringStatic(), T::Super::GetClassIDStatic()};
        if (object != nullptr)
            DestroyObject(object);
        return d;
    };
    const Declared classes[] = {
        declared((EditorExtension*)nullptr), declared((Component*)nullptr),        declared((GameObject*)nullptr),
        declared((GameManager*)nullptr),     declared((LevelGameManager*)nullptr), declared((GlobalGameManager*)nullptr),
        declared((NamedObject*)nullptr),     declared((TagManager*)nullptr),
    };
    for (const Declared& d : classes)
    {
        SCOPED_TRACE(d.name);
        const EngineClassInfo* info = FindEngineClassInfo(d.staticID);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->name, d.name);
        // Ties the C++ Super type to the base named in the list, so changing a class's base in
        // only one of the two places fails here.
        EXPECT_EQ(info->baseClassID, d.superID);
        EXPECT_EQ(d.queriedID, d.staticID);
        const RTTI* rtti = GetClassRTTI(d.staticID);
        ASSERT_NE(rtti, nullptr);
        EXPECT_EQ(rtti->isAbstract, info->IsAbstract());
        // For these classes it holds both ways: concrete means there is a factory, abstract means
        // there is none.
        EXPECT_EQ(rtti->factory == nullptr, info->IsAbstract());
    }
}
