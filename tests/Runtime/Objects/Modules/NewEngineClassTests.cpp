// A class declared by a class table line, its own files and its module's row
// joins the engine at start-up like the engine's own classes.
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Objects/Modules/NewClass/PetBowl.h"
#include "tests/Support/LogCapture.h"

TEST(NewEngineClass, JoinsTheRegistryWithItsTableRowAndSerializes)
{
    LogCapture capture;
    ASSERT_TRUE(InitializeEngine());
    EXPECT_TRUE(capture.Entries().empty());

    const RTTI* rtti = GetClassRTTI(kClassPetBowl);
    ASSERT_NE(rtti, nullptr);
    EXPECT_EQ(rtti->className, "PetBowl");
    EXPECT_EQ(StringToClassIDCStr("PetBowl"), kClassPetBowl);
    ASSERT_NE(rtti->base, nullptr);
    EXPECT_EQ(rtti->base->classID, kClassComponent);
    EXPECT_FALSE(rtti->isAbstract);
    EXPECT_EQ(rtti->size, static_cast<int>(sizeof(PetBowl)));
    EXPECT_TRUE(IsDerivedFromClassID(kClassPetBowl, kClassEditorExtension));
    EXPECT_FALSE(IsDerivedFromClassID(kClassPetBowl, kClassNamedObject));
    // The engine's own classes are all still there, with or without code.
    EXPECT_NE(GetClassRTTI(kClassWheelJoint2D), nullptr);

    PetBowl* bowl = static_cast<PetBowl*>(ProduceObject(kClassPetBowl, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(bowl, nullptr);
    EXPECT_EQ(bowl->GetClassID(), kClassPetBowl);
    bowl->m_Portions = 3;
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*bowl, bytes, 0);
    PetBowl* copy = static_cast<PetBowl*>(ProduceObject(kClassPetBowl, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(copy, nullptr);
    DeserializeObjectFromBytes(*copy, bytes, 0);
    EXPECT_EQ(copy->m_Portions, 3);
    DestroyObject(copy);
    DestroyObject(bowl);
    CleanupEngine();
}
