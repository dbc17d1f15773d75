// Registering one class of the list registers its bases first.
#include <gtest/gtest.h>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineClassList.h"

TEST(EngineClassBaseOrder, RegisteringWheelJoint2DRegistersItsChainOfBases)
{
    InitializeObjectSystem();
    RegisterEngineClassByID(235);
    BuildDerivationMatrix();

    std::vector<int> registered;
    for (int id = 0; id < kLargestClassIDPlusOne; id++)
        if (GetClassRTTI(id) != nullptr)
            registered.push_back(id);
    // Listed by ID, not by derivation: the chain runs 235, 229, 230, 8, 2, 18, 0, so 229 needs its
    // base 230 registered first despite the higher ID. Exact equality also rules out extra
    // classes.
    EXPECT_EQ(registered, (std::vector<int>{0, 2, 8, 18, 229, 230, 235}));
    EXPECT_EQ(GetSuperClassID(235), 229);
    EXPECT_EQ(GetSuperClassID(229), 230);
    EXPECT_EQ(GetSuperClassID(230), 8);
    EXPECT_TRUE(IsDerivedFromClassID(235, 18));
}
