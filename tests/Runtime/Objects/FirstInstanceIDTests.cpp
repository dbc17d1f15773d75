// The run-time instance-ID sequence from a fresh process: its own executable,
// so no other test has taken IDs before it.
#include <gtest/gtest.h>

#include "Runtime/Objects/Object.h"
#include "tests/Runtime/Objects/TestClasses.h"

namespace
{
InstanceID NewID()
{
    Object* object = ProduceObject(kTestEditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
    InstanceID id = object->GetInstanceID();
    DestroyObject(object);
    return id;
}
}

TEST(FirstInstanceID, SequenceStartsAtMinus12AndResetsOnceBelowMinus9999)
{
    RegisterTestClasses();
    EXPECT_EQ(NewID(), -12);
    EXPECT_EQ(NewID(), -14);

    // Counter at -500: the reset moves it to -10,000.
    while (NewID() != -500)
    {
    }
    ResetInstanceIDCounter();
    EXPECT_EQ(NewID(), -10002);

    // Counter at -20,000: left alone.
    while (NewID() != -20000)
    {
    }
    ResetInstanceIDCounter();
    EXPECT_EQ(NewID(), -20002);
}
