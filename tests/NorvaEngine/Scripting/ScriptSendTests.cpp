// SendMessage made from script code (receivers called through delegates bound
// once per instance) against the same send made by the engine: each scene is
// sent twice both ways and must give the same calls, the same log and the same
// result for the walk's rules.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Mono/GameObjectMessages.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"

namespace
{
// The engine's send sets the expectation for the two script ways, so Check has to run it first.
enum class Way
{
    Engine,     // SendMessageToGameObject
    GameObject, // GameObject.SendMessage in a script
    Component,  // Component.SendMessage in a script, from the first component
};

const char* WayName(Way way)
{
    return way == Way::Engine ? "engine" : way == Way::GameObject ? "GameObject.SendMessage" : "Component.SendMessage";
}

// What one send left behind.
struct Outcome
{
    // Calls the receivers logged, joined by commas in the order they ran.
    std::string calls;
    std::vector<std::string> log; // type, context's place, message and stack trace of each entry

    bool operator==(const Outcome&) const = default;
};

// Holds the scripts in the order they were added, which is the order a send should reach them. The
// pointers do not own anything; ResetScene destroys the game object.
struct Scene
{
    GameObject* target = nullptr;
    std::vector<MonoBehaviour*> scripts;
};

// Senders has no script asset, so it is looked up in the assembly of the scene's first script. The
// scene needs at least one script for that.
MonoClass* Senders(const Scene& scene)
{
    MonoObject* any = scene.scripts.front()->GetInstance();
    return mono_class_from_name(mono_class_get_image(mono_object_get_class(any)), "ScriptTests", "Senders");
}

void Send(Way way, const Scene& scene, const char* name, ScriptingObjectPtr argument)
{
    if (way == Way::Engine)
    {
        SendMessageToGameObject(*scene.target, name, argument);
        return;
    }
    MonoObject* exception = nullptr;
    if (way == Way::GameObject)
    {
        int options = 0;
        // Mono takes reference arguments as object pointers and value types by address, which is
        // why only the options are passed with an ampersand.
        void* args[4] = {ObjectToScriptingObject(scene.target), ManagedString(name), argument, &options};
        mono_runtime_invoke(mono_class_get_method_from_name(Senders(scene), "Send", 4), nullptr, args, &exception);
    }
    else
    {
        void* args[3] = {ObjectToScriptingObject(scene.scripts.front()), ManagedString(name), argument};
        mono_runtime_invoke(mono_class_get_method_from_name(Senders(scene), "FromComponent", 3), nullptr, args, &exception);
    }
    // A receiver's exception is expected in the log, not back at the sender, so this holds even
    // for the cases whose receivers throw.
    EXPECT_EQ(exception, nullptr) << WayName(way) << " " << name;
}

// The trace of a logged exception down to the script that sent the message: the
// frames below it are the sender's own (none when the engine sends).
std::string TraceAboveTheSender(const std::string& trace)
{
    // The internal dispatch frames must stay hidden from a trace that users read.
    EXPECT_EQ(trace.find("MessageDispatch"), std::string::npos) << trace;
    std::string kept;
    size_t begin = 0;
    while (begin < trace.size())
    {
        size_t end = trace.find('\n', begin);
        // The last line may lack a newline. The end is then the trace's size, and the next begin
        // lies past it, which ends the loop.
        if (end == std::string::npos)
            end = trace.size();
        const std::string line = trace.substr(begin, end - begin);
        begin = end + 1;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. From the send's own frame down the traces differ by sender and cannot be compared.
        if (line.rfind("NorvaEngine.GameObject:SendMessage", 0) == 0 || line.rfind("NorvaEngine.Component:SendMessage", 0) == 0)
            break;
        // Wrapper frames are glue that mono generates itself; without them the traces compare by
        // the scripts' own frames.
        if (line.rfind("(wrapper ", 0) != 0)
            kept += line + "\n";
    }
    return kept;
}

// Reads and empties both the call log and the captured log, so the next round starts from nothing.
Outcome Take(const Scene& scene)
{
    Outcome outcome;
    outcome.calls = TakeCalls();
    for (const CapturedLogEntry& entry : ScriptLog().Entries())
    {
        // Instance IDs differ from scene to scene, so the context is recorded as the script's
        // index. It stays -1 when the entry belongs to none of the scene's scripts.
        int place = -1;
        for (size_t i = 0; i < scene.scripts.size(); ++i)
            if (scene.scripts[i]->GetInstanceID() == entry.context)
                place = static_cast<int>(i);
        outcome.log.push_back(std::to_string(entry.type) + "|" + std::to_string(place) + "|" + entry.message + "|" +
                              TraceAboveTheSender(entry.stackTrace));
    }
    ScriptLog().Clear();
    return outcome;
}

struct Case
{
    const char* title;
    std::vector<const char*> scripts; // on one game object "G", in this order
    const char* message;
    // A function and not a value: the managed argument is made anew for each send, and the table
    // never has to keep one alive.
    std::function<ScriptingObjectPtr()> argument;
    const char* calls; // of each send
    size_t logged = 0; // log entries of each send
    // Runs on the activated scene, before the logs are cleared, so calls it causes do not count
    // towards the send.
    std::function<void(Scene&)> prepare = nullptr;
};

ScriptingObjectPtr None() { return nullptr; }

class ScriptSendTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetScene(); }
    void TearDown() override { ResetScene(); }

    static Scene Build(const Case& c)
    {
        Scene scene;
        scene.target = NewGameObject("G");
        for (const char* script : c.scripts)
            scene.scripts.push_back(AddScript(scene.target, script));
        // All scripts are attached before the game object becomes active, so they come to life
        // together in the listed order.
        scene.target->Activate();
        if (c.prepare)
            c.prepare(scene);
        // Activation and preparation leave calls and log entries of their own. They are dropped
        // here, so an outcome holds the send alone.
        TakeCalls();
        ScriptLog().Clear();
        return scene;
    }

    // Each way on a scene of its own, sent twice; every send must match the engine's first.
    static void Check(const Case& c, int rounds = 2)
    {
        // One outcome per round: the second send from a script is compared with the engine's
        // second send, not with its first.
        std::vector<Outcome> expected;
        for (Way way : {Way::Engine, Way::GameObject, Way::Component})
        {
            Scene scene = Build(c);
            // The repeat matters because receivers are bound once per instance: the first send
            // does the binding and the second uses what was bound.
            for (int round = 0; round < rounds; ++round)
            {
                Send(way, scene, c.message, c.argument());
                const Outcome outcome = Take(scene);
                if (way == Way::Engine)
                {
                    // The engine's result is itself checked against the table, so the three ways
                    // cannot agree on a wrong answer.
                    EXPECT_EQ(outcome.calls, c.calls) << c.title << " round " << round;
                    EXPECT_EQ(outcome.log.size(), c.logged) << c.title << " round " << round;
                    expected.push_back(outcome);
                    continue;
                }
                EXPECT_EQ(outcome.calls, expected[round].calls) << c.title << " " << WayName(way) << " round " << round;
                EXPECT_EQ(outcome.log, expected[round].log) << c.title << " " << WayName(way) << " round " << round;
            }
            ResetScene();
        }
    }
};
}

// Arguments convert where they can: int 3 reaches a float parameter as 3, and 2.9 reaches an int
// parameter as 2, cut off and not rounded. A surplus argument is dropped. A missing or unfitting
// one logs a single entry and skips the call. A disabled component still receives, an inactive
// game object does not.
TEST_F(ScriptSendTest, ReceiversArgumentsAndErrorsMatchTheEngineSend)
{
    const Case cases[] = {
        {"both in order, a disabled one too",
         {"Receiver", "SecondReceiver"},
         "Hello",
         None,
         "G.Hello,G.Hello2",
         0,
         [](Scene& s) { s.scripts[0]->SetEnabled(false); }},
        {"a base method hidden by the derived one",
         {"DerivedUpdater", "BaseUpdater"},
         "Update",
         None,
         "G.DerivedUpdate,G.BaseUpdate"},
        {"no receiver logs nothing", {"Receiver"}, "Nobody", None, ""},
        {"an int to a float parameter", {"Receiver"}, "TakesFloat", [] { return BoxInt(3); }, "G.TakesFloat(3)"},
        {"a double to an int parameter", {"Receiver"}, "TakesInt", [] { return BoxDouble(2.9); }, "G.TakesInt(2)"},
        {"a string parameter", {"Receiver"}, "TakesString", [] { return ManagedString("text"); }, "G.TakesString(text)"},
        {"an argument to a method without parameters",
         {"Receiver", "SecondReceiver"},
         "Hello",
         [] { return BoxInt(1); },
         "G.Hello,G.Hello2"},
        {"no argument for an int parameter", {"Receiver"}, "TakesInt", None, "", 1},
        {"one argument for two parameters", {"Receiver"}, "TakesTwo", [] { return BoxInt(1); }, "", 1},
        {"a string for an int parameter", {"Receiver"}, "TakesInt", [] { return ManagedString("nine"); }, "", 1},
        {"a throwing receiver, the next still called", {"Receiver", "SecondReceiver"}, "Throws", None, "G.Throws,G.Throws2", 1},
        {"a throwing receiver given an argument",
         {"Receiver", "SecondReceiver"},
         "Throws",
         [] { return BoxInt(3); },
         "G.Throws,G.Throws2",
         1},
        {"an inactive game object receives nothing",
         {"Receiver"},
         "Hello",
         None,
         "",
         0,
         [](Scene& s) { s.target->Deactivate(0); }},
    };
    for (const Case& c : cases)
        Check(c);
}

// The changing script's Other: a second game object "O" with a script of its own.
static void WithOther(Scene& scene)
{
    // The name "O" would show as a prefix in the call log, so a message that strayed to this
    // object could not pass for one of G's.
    GameObject* other = NewGameObject("O");
    AddScript(other, "Receiver");
    // Whatever this activation logs is dropped by Build, which clears the logs after the
    // preparation.
    other->Activate();
    // The cases put ChangesComponents either first or second, so if it is not at index 0 it is
    // taken from index 1.
    SetScriptField(scene.scripts[0]->GetScriptClassName() == "ChangesComponents" ? scene.scripts[0] : scene.scripts[1], "Other",
                   ObjectToScriptingObject(other));
}

// The walk goes by index over a list that the receivers change. When the component at index n
// destroys itself, its follower slides to n, the walk goes on at n + 1 and the follower is missed.
// One added at the end lies ahead of the index and is still reached. Activity is judged at the
// start: deactivating midway stops nothing, while destroying the game object ends the walk.
TEST_F(ScriptSendTest, ReceiversThatChangeTheComponentsMidSend)
{
    // Once each: the scenes do not return to where they began.
    const Case cases[] = {
        {"deactivating does not stop the later ones",
         {"Receiver", "SecondReceiver"},
         "Deactivates",
         None,
         "G.Deactivates,G.Deactivates2"},
        {"destroying the game object ends the send", {"Receiver", "SecondReceiver"}, "DestroysSelf", None, "G.DestroysSelf"},
        {"a later component destroyed is skipped",
         {"ChangesComponents", "Receiver", "SecondReceiver"},
         "Hello",
         None,
         "G.Hello,G.Hello2",
         0,
         [](Scene& s) { SetScriptField(s.scripts[0], "Victim", ObjectToScriptingObject(s.scripts[1])); }},
        // The list is walked by position: the next component moves into the destroyed one's place.
        {"a receiver destroying its own component",
         {"ChangesComponents", "SecondReceiver"},
         "DestroysItself",
         None,
         "G.DestroysItself"},
        {"a component added behind the cursor is called", {"ChangesComponents"}, "Adds", None, "G.Adds,G.Adds2"},
        {"a component added to another game object, then the rest",
         {"ChangesComponents", "SecondReceiver"},
         "AddsElsewhere",
         None,
         "G.AddsElsewhere,G.AddsElsewhere2",
         0,
         WithOther},
        {"the last receiver adds a component to another game object",
         {"SecondReceiver", "ChangesComponents"},
         "AddsElsewhere",
         None,
         "G.AddsElsewhere2,G.AddsElsewhere",
         0,
         WithOther},
        {"another game object destroyed, then the rest",
         {"ChangesComponents", "SecondReceiver"},
         "DestroysOther",
         None,
         "G.DestroysOther,G.DestroysOther2",
         0,
         WithOther},
        {"the last receiver destroys another game object",
         {"SecondReceiver", "ChangesComponents"},
         "DestroysOther",
         None,
         "G.DestroysOther2,G.DestroysOther",
         0,
         WithOther},
        {"a send inside a receiver, then the rest",
         {"ChangesComponents", "SecondReceiver"},
         "Relays",
         None,
         "G.Relays,G.Hello,G.Hello2,G.Relays2"},
    };
    // One round still compares all three ways, since each gets a freshly built scene.
    for (const Case& c : cases)
        Check(c, 1);
}

TEST_F(ScriptSendTest, ACoroutineReceiverStartsFromAScriptSend)
{
    // The case serves only to build the scene; its message and expected calls are not used,
    // because Check does not run.
    Scene scene = Build({"coroutine", {"Receiver"}, "Routine", None, ""});
    Send(Way::GameObject, scene, "Routine", nullptr);
    // The coroutine runs up to its first yield within the send itself, before any frame has
    // passed.
    EXPECT_EQ(TakeCalls(), "G.Routine:1");
    StepFrame();
    // One frame resumes it exactly once, which shows that the send started a real coroutine and
    // did not merely call the method.
    EXPECT_EQ(TakeCalls(), "G.Routine:2");
}
