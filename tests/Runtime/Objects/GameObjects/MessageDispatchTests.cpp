// Message numbering, the dispatch table build (inheritance, general handlers,
// parameter checks) and delivery to single objects.
#include <gtest/gtest.h>

#include <cstring>
#include "tests/Runtime/Objects/GameObjects/GameObjectTestEnvironment.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Checks how messages get their numbers and how registrations become the table that decides which
// handler an object gets. The table is shared: tests read it through GetMessageHandlerRef, and one
// rebuilds it with a faulty registration, so TearDown builds the normal one again. Delivery is
// observed through MessageLog, where handlers note the class they were registered for, the message
// and the object's name.
class MessageDispatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeGameObjectTestEnvironment();
        MessageLog().clear();
    }
    void TearDown() override { RebuildDispatchTable(); }
};

// Declares parameter type 1, which differs from the message's own type. The callback is empty
// because the table build must reject it.
void RegisterCameraWithWrongType()
{
    RegisterMessageCallback(
        kCameraClassID, kOnTransformChanged, [](void*, int, MessageArgs&) {}, 1);
}
}

TEST_F(MessageDispatchTest, SixtyMessagesNumberedInByteOrder)
{
    MessageDispatchTable& table = GetMessageHandlerRef();
    // An ASSERT, since the checks below use fixed numbers up to 59.
    ASSERT_EQ(table.GetMessageCount(), 60);
    // Numbers follow the byte order of the names, so a new message shifts all those sorted after
    // it. A name that begins another comes first: OnAnimatorMove is 2, OnAnimatorMoveBuiltin 3.
    EXPECT_EQ(kForceRecreateCollider.messageID, 0);
    EXPECT_EQ(kOnAnimatorIK.messageID, 1);
    EXPECT_EQ(kOnAnimatorMove.messageID, 2);
    EXPECT_EQ(kOnAnimatorMoveBuiltin.messageID, 3);
    EXPECT_EQ(kRecreateRigidBodyDependencies2D.messageID, 57);
    EXPECT_EQ(kSetLightmapIndex.messageID, 58);
    EXPECT_EQ(kShiftLightmapIndex.messageID, 59);
    EXPECT_STREQ(table.GetMessageName(59), "ShiftLightmapIndex");
    // The descriptor exists but takes no part in the numbering, so both it and the lookup by name
    // give -1.
    EXPECT_EQ(kOnDestroyedComponent.messageID, -1);
    EXPECT_EQ(table.MessageNameToIndex("OnDestroyedComponent"), -1);
    // Strictly less, which also rules out the same name appearing twice.
    for (int i = 0; i + 1 < 60; i++)
        EXPECT_LT(std::strcmp(table.GetMessageName(i), table.GetMessageName(i + 1)), 0) << i;

    const MessageDescriptor copy = table.GetDescriptor(kOnServerInitialized.messageID);
    EXPECT_STREQ(copy.scriptParameterName, "NetworkPlayer");
    EXPECT_EQ(copy.parameterType, kMessageParamInt);
    EXPECT_EQ(table.GetParameterType(kOnDidVelocityChange.messageID), kMessageParamVelocity);
}

TEST_F(MessageDispatchTest, RegisteredParameterTypeZeroIsAcceptedAndAWrongOneLeavesTheClassDeaf)
{
    MessageDispatchTable& table = GetMessageHandlerRef();
    EXPECT_TRUE(table.HasMessageCallback(kOnTransformChanged.messageID, kCameraClassID));

    LogCapture capture;
    // Only the camera's entry for this one message is dropped. The mismatch, 1 against 100000, is
    // logged once.
    RebuildDispatchTable(&RegisterCameraWithWrongType);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Entries()[0].message,
              "The message: OnTransformChanged in the class with classID: 20 uses a parameter type that is "
              "different from the message's parameter type: 1 != 100000.");
    EXPECT_FALSE(GetMessageHandlerRef().HasMessageCallback(kOnTransformChanged.messageID, kCameraClassID));
    // The rest of the table is built normally.
    EXPECT_TRUE(GetMessageHandlerRef().HasMessageCallback(kOnTransformChanged.messageID, kMeshRendererClassID));
}

TEST_F(MessageDispatchTest, DerivedClassesInheritTheirBasesHandlersNearestFirst)
{
    MessageDispatchTable& table = GetMessageHandlerRef();
    // SpriteRenderer registers nothing: Renderer's callback reaches it.
    EXPECT_TRUE(table.HasMessageCallback(kOnLayersChanged.messageID, kSpriteRendererClassID));
    // The mesh renderer has its own handler for another message, and that does not cut it off from
    // the inherited ones.
    EXPECT_TRUE(table.HasMessageCallback(kOnLayersChanged.messageID, kMeshRendererClassID));
    EXPECT_FALSE(table.HasMessageCallback(kOnLayersChanged.messageID, kCameraClassID));

    GameObject* go = MakeGameObject("Sprite", {4, kSpriteRendererClassID, kMeshRendererClassID});
    MessageArgs args = MessageArgs::Int(1);
    // The sprite renderer ends up in the renderer's handler and logs 25. The mesh renderer has a
    // nearer one and logs 23.
    SendMessageToObject(go->GetComponentAtIndex(1), kOnTransformChanged, args);
    SendMessageToObject(go->GetComponentAtIndex(2), kOnTransformChanged, args);
    SendMessageToObject(go->GetComponentAtIndex(1), kOnLayersChanged, args);
    // MeshRenderer's own callback wins over Renderer's.
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"25:OnTransformChanged:Sprite", "23:OnTransformChanged:Sprite",
                                                      "25:OnLayersChanged:Sprite"}));
    DestroyGameObjectAndComponents(go);
}

TEST_F(MessageDispatchTest, ScriptComponentsHandleExactlyTheMessagesForScripts)
{
    MessageDispatchTable& table = GetMessageHandlerRef();
    // Goes through every message in both directions: each one with the script option must have a
    // handler here, and each one without it must have none.
    for (int number = 0; number < table.GetMessageCount(); number++)
    {
        const bool forScripts = (table.GetDescriptor(number).options & kSendToScripts) != 0;
        EXPECT_EQ(table.HasMessageCallback(number, kMonoBehaviourClassID), forScripts) << table.GetMessageName(number);
    }
    EXPECT_FALSE(table.HasMessageCallback(kOnTransformChanged.messageID, kMonoBehaviourClassID));
    EXPECT_FALSE(table.HasMessageCallback(kOnDidAddComponent.messageID, kMonoBehaviourClassID));

    GameObject* go = MakeGameObject("Scripted", {4, kMonoBehaviourClassID});
    // Asked of the game object, which answers for its components: the script component handles the
    // pause message, and nothing on this object handles the transform one.
    EXPECT_TRUE(go->WillHandleMessage(kOnApplicationPause));
    EXPECT_FALSE(go->WillHandleMessage(kOnTransformChanged));
    DestroyGameObjectAndComponents(go);
}

TEST_F(MessageDispatchTest, AnObjectWhoseClassLacksTheBitGetsNothing)
{
    GameObject* go = MakeGameObject("Plain", {4, kCameraClassID});
    MessageArgs args;
    SendMessageToObject(go->GetComponentAtIndex(1), kOnLayersChanged, args);
    // Here the game object itself is the receiver, and its own class has no handler for the
    // message either.
    SendMessageToObject(go, kOnLayersChanged, args);
    EXPECT_TRUE(MessageLog().empty());
    DestroyGameObjectAndComponents(go);
}

TEST_F(MessageDispatchTest, ALaterRegistrationForTheSameNumberReplacesTheEarlier)
{
    ClassMessageHandlers handlers;
    // Two separate lambdas, so that comparing pointers shows which one was stored.
    MessageCallback first = [](void*, int, MessageArgs&) {};
    MessageCallback second = [](void*, int, MessageArgs&) {};
    handlers.AddCallback(5, first, 0);
    handlers.AddCallback(5, second, 7);
    // The list is indexed by message number and grows to number + 1, so 5 gives six entries.
    // Numbers skipped on the way stay null.
    ASSERT_EQ(handlers.callbacks.size(), 6u);
    EXPECT_EQ(handlers.callbacks[5], second);
    // The parameter type is replaced together with the callback, so the two always belong to the
    // same registration.
    EXPECT_EQ(handlers.parameterTypes[5], 7);
    EXPECT_EQ(handlers.callbacks[2], nullptr);
}
