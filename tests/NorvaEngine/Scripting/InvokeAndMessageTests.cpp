// Invokes under the stepped clock, and messages by name to game objects with
// argument conversion, receivers in order and the walks' stopping rules.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Mono/GameObjectMessages.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"

namespace
{
// Sets up one active game object, "I", with a single "Invoked" script on it. The helpers reach
// that script's managed methods by name, some through CallScriptFor and some through raw Mono
// calls. A test queues invokes, steps the clock with StepFrame and reads what ran from TakeCalls,
// which hands over the calls recorded since it was last read.
class InvokeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetScene();
        m_GameObject = NewGameObject("I");
        m_Script = AddScript(m_GameObject, "Invoked");
        // Activated after the script is added, so every test starts with a script that has already
        // woken.
        m_GameObject->Activate();
    }
    void TearDown() override { ResetScene(); }

    std::string Returned(const char* method, ScriptingObjectPtr argument = nullptr)
    {
        ScriptingObjectPtr result = nullptr;
        std::string error = CallScriptFor(m_Script, method, argument, &result);
        if (!error.empty())
            return error;
        return ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(result));
    }
    // Tells whether an invoke is queued, by asking the script itself. A null name selects the
    // managed method without a parameter, which asks about any invoke at all; otherwise the name
    // goes along as a managed string.
    bool Pending(const char* name)
    {
        ScriptingObjectPtr result = nullptr;
        CallScriptFor(m_Script, name == nullptr ? "AnyPending" : "Pending", name == nullptr ? nullptr : ManagedString(name),
                      &result);
        // The managed bool comes back boxed, so it has to be unboxed before it is read. A call
        // that leaves no result counts as not pending.
        return result != nullptr && *static_cast<bool*>(UnboxScriptingObject(result));
    }
    // Queues an invoke through the script's own two-parameter method. The time is boxed so that
    // both arguments fit one array of objects; CallTwo unboxes it again.
    void Later(const char* name, float time)
    {
        ScriptingObjectPtr args[2] = {ManagedString(name), BoxFloat(time)};
        CallTwo("Later", args);
    }
    // The body comes after the Mono headers further down, because it uses their types and
    // functions.
    void CallTwo(const char* method, ScriptingObjectPtr* args);

    GameObject* m_GameObject = nullptr;
    MonoBehaviour* m_Script = nullptr;
};

class MessageTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetScene(); }
    void TearDown() override { ResetScene(); }

    // Flattens the log to its texts, in order, so that a test can compare the whole log in one
    // expectation and an extra entry fails it as surely as a lacking one.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        for (const CapturedLogEntry& entry : ScriptLog().Entries())
            messages.push_back(entry.message);
        return messages;
    }
};
}

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

// Works for methods whose first parameter is a reference and whose second is a value type, because
// of how the arguments are laid out below. A failing ASSERT in here returns from this helper and
// not from the test that called it.
void InvokeTest::CallTwo(const char* method, ScriptingObjectPtr* args)
{
    MonoObject* instance = m_Script->GetInstance();
    // Mono matches the name and the number of parameters, not their types, so the 2 has to agree
    // with the managed declaration.
    MonoMethod* call = mono_class_get_method_from_name(mono_object_get_class(instance), method, 2);
    ASSERT_NE(call, nullptr) << method;
    // mono_runtime_invoke takes a reference argument as the object pointer itself, but a value
    // type as a pointer to its raw data. The string is therefore passed as it is and the boxed
    // float is unboxed.
    void* raw[2] = {args[0], mono_object_unbox(args[1])};
    // With a place to store it, Mono hands a managed exception back here, and the check below
    // turns it into a test failure.
    MonoObject* exception = nullptr;
    mono_runtime_invoke(call, instance, raw, &exception);
    ASSERT_EQ(exception, nullptr);
}

TEST_F(InvokeTest, InvokeWithZeroDelayRunsAtTheNextPassNotAtOnce)
{
    Later("Ping", 0.0f);
    // Nothing may have run inside the call that queued the invoke, even with a delay of zero.
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_TRUE(Pending("Ping"));
    StepFrame();
    EXPECT_EQ(TakeCalls(), "I.Ping");
    EXPECT_FALSE(Pending("Ping"));
    // Asked by name and for any invoke: a single invoke leaves the queue once it has run.
    EXPECT_FALSE(Pending(nullptr));
}

TEST_F(InvokeTest, DelayedAndRepeatingInvokes)
{
    // The delay lies between two steps. After three steps of 0.1 the clock has moved 0.3, which is
    // short of 0.35; the fourth brings it to 0.4 and the call is due.
    Later("Ping", 0.35f);
    StepFrame(0.1f);
    StepFrame(0.1f);
    StepFrame(0.1f);
    EXPECT_EQ(TakeCalls(), "");
    StepFrame(0.1f);
    EXPECT_EQ(TakeCalls(), "I.Ping");

    // Every 0.2 seconds after a first delay of 0.1, until cancelled.
    MonoObject* instance = m_Script->GetInstance();
    MonoMethod* repeat = mono_class_get_method_from_name(mono_object_get_class(instance), "Repeat", 3);
    // Both floats are passed by address, as Mono wants for value types, so they must stay alive
    // until the invoke returns.
    float time = 0.1f, rate = 0.2f;
    void* args[3] = {ManagedString("Pong"), &time, &rate};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(repeat, instance, args, &exception);
    ASSERT_EQ(exception, nullptr);
    std::string calls;
    // Calls fall due at 0.1, 0.3 and 0.5 after the request, which is on the first, third and fifth
    // step. The semicolon closes each step, so the expected string also shows the steps on which
    // nothing ran.
    for (int i = 0; i < 6; ++i)
    {
        StepFrame(0.1f);
        calls += TakeCalls() + ";";
    }
    EXPECT_EQ(calls, "I.Pong;;I.Pong;;I.Pong;;");
    // Disabling does not stop invokes; cancelling does.
    m_Script->SetEnabled(false);
    // This seventh step reaches 0.7, the next due time after 0.5, so a call is expected here
    // although the component is disabled.
    StepFrame(0.1f);
    EXPECT_EQ(TakeCalls(), "I.Pong");
    CallScript(m_Script, "Cancel", ManagedString("Pong"));
    // Without the cancel the next call would be due at 0.9. This step goes from 0.7 to 1.0 and
    // passes it, so the silence comes from the cancel and not from too short a wait.
    StepFrame(0.3f);
    EXPECT_EQ(TakeCalls(), "");
}

TEST_F(InvokeTest, RepeatRateRule)
{
    EXPECT_EQ(ScriptLog().Count(), 0u);
    struct Case
    {
        float rate;
        const char* result;
    };
    // The limit itself is refused, so a repeat rate has to be strictly larger than 0.00001:
    // 0.00002 passes and a negative rate does not. Zero is the exception below the limit and is
    // accepted, as a call that does not repeat.
    const Case cases[] = {
        {0.00001f, "NorvaException:Invoke repeat rate has to be larger than 0.00001F)"},
        {-1.0f, "NorvaException:Invoke repeat rate has to be larger than 0.00001F)"},
        {0.00002f, "ok"},
        {0.0f, "ok"},
    };
    for (const Case& c : cases)
    {
        MonoObject* instance = m_Script->GetInstance();
        MonoMethod* tryRepeat = mono_class_get_method_from_name(mono_object_get_class(instance), "TryRepeat", 2);
        // The case is const while Mono's argument array holds plain void pointers, so the rate is
        // copied to a local whose address can be passed.
        float rate = c.rate;
        void* args[2] = {ManagedString("Ping"), &rate};
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(tryRepeat, instance, args, &exception);
        // TryRepeat gives a refusal back as text, the exception's type and message, and "ok"
        // otherwise. An exception that gets out of it is therefore a failure of the test in every
        // case.
        ASSERT_EQ(exception, nullptr);
        EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)), c.result) << c.rate;
    }
    // Only the two accepted calls were queued; the rate-0 one runs once.
    CallScript(m_Script, "CancelAll");
    EXPECT_FALSE(Pending(nullptr));
}

TEST_F(InvokeTest, CancelAndIsInvokingCompareWholeNames)
{
    // Two invokes share a name but not a delay, and one cancel by that name has to drop both. No
    // frame is stepped in this test, so an entry can leave the queue through a cancel but not by
    // running.
    Later("Ping", 1.0f);
    Later("Ping", 2.0f);
    Later("Pong", 1.0f);
    EXPECT_TRUE(Pending("Ping"));
    // "Pin" is the beginning of a queued name. It would be found if names were compared by prefix.
    EXPECT_FALSE(Pending("Pin"));
    CallScript(m_Script, "Cancel", ManagedString("Ping"));
    EXPECT_FALSE(Pending("Ping"));
    EXPECT_TRUE(Pending("Pong"));
    // Cancelling one name must leave the other queued, which the query for any invoke shows as
    // well.
    EXPECT_TRUE(Pending(nullptr));
    CallScript(m_Script, "CancelAll");
    EXPECT_FALSE(Pending(nullptr));
}

TEST_F(InvokeTest, UnknownStaticAndThrowingMethods)
{
    // All three are due in the same pass, so the failing ones also show that they do not keep the
    // others from being handled.
    Later("NoSuchMethod", 0.0f);
    Later("StaticPing", 0.0f);
    Later("Thrower", 0.0f);
    StepFrame();
    // The static method records its name without the "I." in front that the instance methods show.
    EXPECT_EQ(TakeCalls(), "StaticPing");
    std::vector<CapturedLogEntry> entries = ScriptLog().Entries();
    // One entry for three invokes: the name that matches no method is dropped without a message,
    // and the entry that is there belongs to the throwing method.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, kLogTypeException);
    EXPECT_EQ(entries[0].message, "InvalidOperationException: invoked failed");
}

TEST_F(InvokeTest, DestroyingTheComponentDropsItsInvokes)
{
    // The component is destroyed before the delay has passed, and the 0.5 step then goes well
    // beyond the due time. The test does not touch m_Script after destroying it.
    Later("Ping", 0.1f);
    DestroyNow(m_Script);
    StepFrame(0.5f);
    EXPECT_EQ(TakeCalls(), "");
}

TEST_F(MessageTest, ArgumentConversion)
{
    GameObject* gameObject = NewGameObject("M");
    AddScript(gameObject, "Receiver");
    gameObject->Activate();
    struct Case
    {
        const char* method;
        ScriptingObjectPtr argument;
        const char* calls;
    };
    // Numbers are converted to the parameter's type, and fractions are cut off towards zero: 2.9
    // arrives as 2 and -2.9 as -2, where rounding down would give -3. A parameter of type object
    // takes the boxed value as it is. A method without parameters is called whether or not an
    // argument was sent.
    const Case cases[] = {
        {"TakesFloat", BoxInt(3), "M.TakesFloat(3)"},
        {"TakesInt", BoxDouble(2.9), "M.TakesInt(2)"},
        {"TakesInt", BoxFloat(-2.9f), "M.TakesInt(-2)"},
        {"TakesDouble", BoxFloat(1.5f), "M.TakesDouble(1.5)"},
        {"TakesFloat", BoxFloat(0.25f), "M.TakesFloat(0.25)"},
        {"TakesString", ManagedString("text"), "M.TakesString(text)"},
        {"TakesObject", BoxInt(7), "M.TakesObject(7)"},
        {"Hello", BoxInt(1), "M.Hello"},
        {"Hello", nullptr, "M.Hello"},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(SendMessageToGameObject(*gameObject, c.method, c.argument)) << c.method;
        EXPECT_EQ(TakeCalls(), c.calls) << c.method;
    }
    // None of these conversions, nor the dropped argument, leaves a message in the log.
    EXPECT_EQ(Messages(), std::vector<std::string>());
}

TEST_F(MessageTest, WrongSignaturesAndMismatchedArguments)
{
    GameObject* gameObject = NewGameObject("W");
    MonoBehaviour* receiver = AddScript(gameObject, "Receiver");
    gameObject->Activate();
    // Two ways to pass too little: no argument for a method that needs one, and one argument for a
    // method that needs two. The opposite case, an argument too many for a parameterless method,
    // is accepted, as the conversion test shows.
    SendMessageToGameObject(*gameObject, "TakesInt", nullptr);
    SendMessageToGameObject(*gameObject, "TakesTwo", BoxInt(1));
    EXPECT_EQ(TakeCalls(), "");
    // Each refusal names the method and its class on the first line and compares the parameter
    // counts on the second, with its own wording for no parameters.
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Failed to call function TakesInt of class Receiver\n"
                              "Calling function TakesInt with no parameters but the function requires 1.",
                              "Failed to call function TakesTwo of class Receiver\n"
                              "Calling function TakesTwo with 1 parameter but the function requires 2.",
                          }));
    // The entries are plain errors, not exceptions, and carry the receiving component's instance
    // ID, so they can be traced to the script that declares the method.
    for (const CapturedLogEntry& entry : ScriptLog().Entries())
    {
        EXPECT_EQ(entry.mode, LogMode::Error);
        EXPECT_EQ(entry.context, receiver->GetInstanceID());
    }

    // A string for an integer goes through the managed reflection helper, which refuses it.
    ScriptLog().Clear();
    SendMessageToGameObject(*gameObject, "TakesInt", ManagedString("nine"));
    EXPECT_EQ(TakeCalls(), "");
    std::vector<CapturedLogEntry> entries = ScriptLog().Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, kLogTypeException);
    // Unlike the count errors above, this one is logged as an exception and gives the class with
    // its namespace.
    EXPECT_EQ(entries[0].message, "MissingMethodException: Method 'ScriptTests.Receiver.TakesInt' not found.");
}

TEST_F(MessageTest, NoReceiverLogsNothingWhateverTheOptions)
{
    GameObject* gameObject = NewGameObject("N");
    MonoBehaviour* receiver = AddScript(gameObject, "Receiver");
    gameObject->Activate();
    EXPECT_FALSE(SendMessageToGameObject(*gameObject, "Nobody", nullptr));
    // The class that sends from managed code is looked up in the same image as the receiver's
    // class, so the test needs no handle to the script assembly.
    MonoClass* senders =
        mono_class_from_name(mono_class_get_image(mono_object_get_class(receiver->GetInstance())), "ScriptTests", "Senders");
    MonoMethod* send = mono_class_get_method_from_name(senders, "Send", 4);
    // Both option values go through the managed entry point. The value is passed by the address of
    // the loop variable, since Mono wants a pointer to the raw data.
    for (int options : {0, 1})
    {
        void* args[4] = {ObjectToScriptingObject(gameObject), ManagedString("Nobody"), nullptr, &options};
        MonoObject* exception = nullptr;
        // Send is static, hence the null instance.
        mono_runtime_invoke(send, nullptr, args, &exception);
        EXPECT_EQ(exception, nullptr);
    }
    EXPECT_EQ(Messages(), std::vector<std::string>());
    EXPECT_EQ(TakeCalls(), "");
}

TEST_F(MessageTest, ReceiversInOrderAndTheWalkRules)
{
    // Receiver is added before SecondReceiver, and every call list below depends on that order.
    GameObject* gameObject = NewGameObject("O");
    MonoBehaviour* first = AddScript(gameObject, "Receiver");
    AddScript(gameObject, "SecondReceiver");
    gameObject->Activate();

    // Both components, in component order; a disabled one too.
    first->SetEnabled(false);
    EXPECT_TRUE(SendMessageToGameObject(*gameObject, "Hello", nullptr));
    EXPECT_EQ(TakeCalls(), "O.Hello,O.Hello2");
    first->SetEnabled(true);

    // Deactivating does not stop the calls to later components.
    EXPECT_TRUE(SendMessageToGameObject(*gameObject, "Deactivates", nullptr));
    // The second component is still called, although its game object became inactive during the
    // first one's call.
    EXPECT_EQ(TakeCalls(), "O.Deactivates,O.Deactivates2");
    // An inactive game object receives nothing.
    EXPECT_FALSE(SendMessageToGameObject(*gameObject, "Hello", nullptr));
    EXPECT_EQ(TakeCalls(), "");
    // Active again, because the send below would otherwise find no receiver, like the one just
    // above.
    gameObject->Activate();

    // A receiver that destroys its game object ends the send at once.
    EXPECT_TRUE(SendMessageToGameObject(*gameObject, "DestroysSelf", nullptr));
    // The second component is never reached. The game object and its components are gone after
    // this send, so it has to stay the last step of the test.
    EXPECT_EQ(TakeCalls(), "O.DestroysSelf");
}

TEST_F(MessageTest, AThrowingReceiverIsLoggedAndTheNextStillCalled)
{
    GameObject* gameObject = NewGameObject("T");
    AddScript(gameObject, "Receiver");
    AddScript(gameObject, "SecondReceiver");
    gameObject->Activate();
    // Twice: the second send goes through the receivers found by the first.
    for (int round = 0; round < 2; ++round)
    {
        // The send reports true although a receiver threw: what counts is that a receiver was
        // found, not that it finished.
        EXPECT_TRUE(SendMessageToGameObject(*gameObject, "Throws", BoxInt(3)));
        EXPECT_EQ(TakeCalls(), "T.Throws,T.Throws2");
        std::vector<CapturedLogEntry> entries = ScriptLog().Entries();
        // Exactly one entry in each round, from the first receiver. The log is cleared at the end
        // of the round so that the count holds for the next one too.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, kLogTypeException);
        EXPECT_EQ(entries[0].message, "InvalidOperationException: receiver failed");
        ScriptLog().Clear();
    }
}

TEST_F(MessageTest, ReceiversOfOneNameDifferByClass)
{
    // Three classes on one game object answer differently to the same names. Receivers remembered
    // for one class must not be used for another.
    GameObject* gameObject = NewGameObject("D");
    AddScript(gameObject, "DerivedUpdater");
    AddScript(gameObject, "BaseUpdater");
    AddScript(gameObject, "Receiver");
    gameObject->Activate();
    // The second round repeats the same sends, so that remembered receivers have to give the same
    // answers as freshly looked-up ones.
    for (int round = 0; round < 2; ++round)
    {
        // The derived class's own method hides the base's.
        EXPECT_TRUE(SendMessageToGameObject(*gameObject, "Update", nullptr));
        EXPECT_EQ(TakeCalls(), "D.DerivedUpdate,D.BaseUpdate");
        EXPECT_TRUE(SendMessageToGameObject(*gameObject, "TakesInt", BoxInt(4)));
        // The two updater scripts lack this method and are passed over without a message; one
        // receiver is enough for the send to return true.
        EXPECT_EQ(TakeCalls(), "D.TakesInt(4)");
        EXPECT_FALSE(SendMessageToGameObject(*gameObject, "Nobody", nullptr));
    }
    EXPECT_EQ(Messages(), std::vector<std::string>());
}

TEST_F(MessageTest, BroadcastAndUpwards)
{
    // The tree is R with the children A, B and Z, then A1 under A and B1 under B. B has no script
    // of its own, and Z is switched off after the rest has been activated.
    GameObject* root = NewGameObject("R");
    AddScript(root, "Receiver");
    GameObject* a = NewGameObject("A", root);
    AddScript(a, "Receiver");
    GameObject* a1 = NewGameObject("A1", a);
    AddScript(a1, "Receiver");
    GameObject* b = NewGameObject("B", root);
    GameObject* inactive = NewGameObject("Z", root);
    AddScript(inactive, "Receiver");
    GameObject* b1 = NewGameObject("B1", b);
    AddScript(b1, "SecondReceiver");
    root->Activate();
    inactive->Deactivate(0);

    EXPECT_TRUE(BroadcastMessageToGameObject(*root, "Hello", nullptr));
    // Parents come before their children, and a whole branch is finished before the next sibling:
    // A1 is called before anything under B. B has no receiver but still passes the message down to
    // B1, while the inactive Z gets nothing.
    EXPECT_EQ(TakeCalls(), "R.Hello,A.Hello,A1.Hello,B1.Hello2");

    // The upward walk begins with the game object itself and then climbs to the root. B's branch
    // is not on that path.
    EXPECT_TRUE(SendMessageUpwardsFromGameObject(*a1, "Hello", nullptr));
    EXPECT_EQ(TakeCalls(), "A1.Hello,A.Hello,R.Hello");
    EXPECT_FALSE(BroadcastMessageToGameObject(*root, "Nobody", nullptr));
}

TEST_F(MessageTest, BroadcastSkipsAChildDestroyedByAnEarlierReceiver)
{
    GameObject* root = NewGameObject("R");
    GameObject* first = NewGameObject("First", root);
    // The first child's script destroys the second child while the broadcast is still under way.
    MonoBehaviour* killer = AddScript(first, "DestroysSibling");
    GameObject* second = NewGameObject("Second", root);
    AddScript(second, "Receiver");
    GameObject* third = NewGameObject("Third", root);
    AddScript(third, "Receiver");
    root->Activate();
    SetScriptField(killer, "Victim", ObjectToScriptingObject(second));

    EXPECT_TRUE(BroadcastMessageToGameObject(*root, "Hello", nullptr));
    // The destroyed child is skipped and the walk goes on to the third. Compare a receiver that
    // destroys its own game object, which ends a plain send.
    EXPECT_EQ(TakeCalls(), "First.Hello,Third.Hello");
}

TEST_F(MessageTest, SentCoroutineStarts)
{
    GameObject* gameObject = NewGameObject("K");
    AddScript(gameObject, "Receiver");
    gameObject->Activate();
    EXPECT_TRUE(SendMessageToGameObject(*gameObject, "Routine", nullptr));
    // The coroutine's first part has already run when the send returns; the rest waits for the
    // next frame.
    EXPECT_EQ(TakeCalls(), "K.Routine:1");
    StepFrame();
    EXPECT_EQ(TakeCalls(), "K.Routine:2");
}

TEST_F(MessageTest, EngineMessagesReachScriptsWithTheirData)
{
    GameObject* gameObject = NewGameObject("E");
    MonoBehaviour* script = AddScript(gameObject, "EngineMessages");
    gameObject->Activate();
    // The interest mask follows the script's engine-message methods.
    EXPECT_EQ(gameObject->GetSupportedMessages() & (kHasCollisionStay | kHasOnWillRenderObject),
              uint32_t(kHasCollisionStay | kHasOnWillRenderObject));
    EXPECT_TRUE(gameObject->WillHandleMessage(kOnBecameVisible));

    MessageArgs none;
    gameObject->SendMessageAny(kOnBecameVisible, none);
    gameObject->SendMessageAny(kOnWillRenderObject, none);
    MessageArgs level = MessageArgs::Int(3);
    gameObject->SendMessageAny(kOnLevelWasLoaded, level);
    MessageArgs paused = MessageArgs::Bool(true);
    gameObject->SendMessageAny(kOnApplicationPause, paused);
    // The float message is put together by hand: the type is set first, then the value's bytes are
    // copied into the data field, so that the receiver reads them back as a float.
    MessageArgs force;
    force.parameterType = kMessageParamFloat;
    const float breakForce = 2.5f;
    std::memcpy(&force.data, &breakForce, sizeof(breakForce));
    gameObject->SendMessageAny(kOnJointBreak, force);
    // Each value reaches the script's method as its own type: the integer as 3, the bool in
    // managed spelling as True and the copied float as 2.5.
    EXPECT_EQ(TakeCalls(),
              "E.OnBecameVisible,E.OnWillRenderObject,E.OnLevelWasLoaded(3),E.OnApplicationPause(True),E.OnJointBreak(2.5)");

    // A disabled component still gets messages, except those for enabled ones only.
    script->SetEnabled(false);
    gameObject->SendMessageAny(kOnBecameVisible, none);
    gameObject->SendMessageAny(kOnWillRenderObject, none);
    EXPECT_EQ(TakeCalls(), "E.OnBecameVisible");
    EXPECT_EQ(Messages(), std::vector<std::string>());
}
