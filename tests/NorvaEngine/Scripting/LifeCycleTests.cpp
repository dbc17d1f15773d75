// Script components in the real engine: the life-cycle order across objects,
// disabled components, components added while waking, a throwing Awake,
// destruction during Update, the method cache's signature checks.
#include <gtest/gtest.h>
#include <fstream>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache/MonoScriptCache.h"
#include "Runtime/Mono/ScriptUpdateDispatch.h"
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/BehaviourManager.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"

namespace
{
// Finds the line, counted from 1, of the first line in a script source that contains the marker.
// Tests use it to build the location they expect in the log, so edits to the scripts do not break
// them as long as the marker stays on the throwing line and appears nowhere before it. An
// unreadable file or an absent marker gives -1, and the location built from that will not be
// found.
int SourceLine(const char* file, const char* marker)
{
    std::ifstream source(std::string(NORVA_SCRIPT_FIXTURES_SOURCE_DIR) + "/" + file);
    std::string line;
    for (int number = 1; std::getline(source, line); ++number)
        if (line.find(marker) != std::string::npos)
            return number;
    return -1;
}

// Holds no objects of its own. Each test builds its scene itself and compares TakeCalls, which
// returns the calls recorded since the last read, with one exact string, so that a changed order
// fails as well as an absent call.
class LifeCycleTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetScene(); }
    void TearDown() override { ResetScene(); }
};

}

TEST_F(LifeCycleTest, AwakeEnableStartOrderAcrossObjectsWithADisabledComponent)
{
    GameObject* root = NewGameObject("R");
    AddScript(NewGameObject("A", root), "LifeCycle");
    // The last argument adds the script disabled. It sits between A and C, where a pass that
    // wrongly took it in would show up in the middle of the list.
    MonoBehaviour* disabled = AddScript(NewGameObject("B", root), "LifeCycle", false);
    AddScript(NewGameObject("C", root), "LifeCycle");
    // Game objects stay inactive until they are activated, so building the tree wakes nothing.
    EXPECT_EQ(TakeCalls(), "");

    // Activating the root wakes the children too. Awake and OnEnable come in pairs for each
    // component: A is enabled before C even wakes.
    root->Activate();
    // The disabled component wakes but is not enabled.
    EXPECT_EQ(TakeCalls(), "A.Awake,A.OnEnable,B.Awake,C.Awake,C.OnEnable");

    StepFrame();
    // Each phase runs over all scripts before the next one begins, and the Starts come ahead of
    // the first fixed update. B is absent because it is still disabled.
    EXPECT_EQ(TakeCalls(), "A.Start,C.Start,A.FixedUpdate,C.FixedUpdate,A.Update,C.Update,A.LateUpdate,C.LateUpdate");

    // Enabling later sends OnEnable but not Awake again; Start runs at its first update at the latest.
    disabled->SetEnabled(true);
    EXPECT_EQ(TakeCalls(), "B.OnEnable");
    StepFrame();
    // B now runs last in each pass, although it sits between A and C in the tree: the passes
    // follow the order in which scripts were enabled. Its Start still comes before the frame's
    // first fixed update.
    EXPECT_EQ(
        TakeCalls(),
        "B.Start,A.FixedUpdate,C.FixedUpdate,B.FixedUpdate,A.Update,C.Update,B.Update,A.LateUpdate,C.LateUpdate,B.LateUpdate");

    disabled->SetEnabled(false);
    EXPECT_EQ(TakeCalls(), "B.OnDisable");
    EXPECT_TRUE(ScriptLog().Entries().empty());
}

TEST_F(LifeCycleTest, StartOnlyScriptStartsInTheFirstDelayedPass)
{
    GameObject* gameObject = NewGameObject("S");
    MonoBehaviour* behaviour = AddScript(gameObject, "StartOnly");
    gameObject->Activate();
    EXPECT_EQ(TakeCalls(), "");
    // Being activated is not enough to count as started; that takes a frame.
    EXPECT_FALSE(behaviour->DidStart());
    StepFrame();
    // Two frames but one expected call, so Start must not run again.
    StepFrame();
    EXPECT_EQ(TakeCalls(), "S.Start");
}

TEST_F(LifeCycleTest, ComponentAddedDuringAwakeWakesAtOnce)
{
    GameObject* gameObject = NewGameObject("G");
    AddScript(gameObject, "AddsInAwake");
    gameObject->Activate();
    // The first Awake belongs to the script that adds another. The added script's Awake and
    // OnEnable run inside the call that adds it, and "G.Added" is recorded after control has come
    // back to the first script.
    EXPECT_EQ(TakeCalls(), "G.Awake,G.Awake,G.OnEnable,G.Added");
    EXPECT_EQ(gameObject->GetComponentCount(), 3);
    StepFrame();
    // Both scripts start, the added one included, but just one set of update calls follows.
    EXPECT_EQ(TakeCalls(), "G.Start,G.Start,G.FixedUpdate,G.Update,G.LateUpdate");
}

TEST_F(LifeCycleTest, ThrowingAwakeIsLoggedWithFileAndLineAndDisablesOnlyItsComponent)
{
    GameObject* gameObject = NewGameObject("T");
    MonoBehaviour* thrower = AddScript(gameObject, "ThrowingAwake");
    AddScript(gameObject, "LifeCycle");
    gameObject->Activate();
    // The throwing script's Awake is recorded, but no OnEnable follows for it. The second Awake
    // and the OnEnable belong to the LifeCycle script beside it, which is not affected.
    EXPECT_EQ(TakeCalls(), "T.Awake,T.Awake,T.OnEnable");
    EXPECT_FALSE(thrower->GetEnabled());

    std::vector<CapturedLogEntry> entries = ScriptLog().Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, kLogTypeException);
    EXPECT_EQ(entries[0].message, "InvalidOperationException: awake failed");
    // The entry carries the throwing line of the script as its location.
    const std::string location = std::string("(Filename: ") + NORVA_SCRIPT_FIXTURES_SOURCE_DIR + "/LifeCycleScripts.cs Line: " +
                                 std::to_string(SourceLine("LifeCycleScripts.cs", "AWAKE-THROW")) + ")";
    // The location is looked for in the console text, not in the entry's message, which holds just
    // the exception's type and text.
    EXPECT_NE(ScriptLog().Console().find(location), std::string::npos) << ScriptLog().Console();

    StepFrame();
    // One call of each kind: the thrower was disabled and takes no part in the frame.
    EXPECT_EQ(TakeCalls(), "T.Start,T.FixedUpdate,T.Update,T.LateUpdate");
}

TEST_F(LifeCycleTest, DestroyDuringUpdateEndsTheSequenceAndSparesTheOthers)
{
    GameObject* gameObject = NewGameObject("D");
    AddScript(gameObject, "DestroysInUpdate");
    AddScript(gameObject, "LifeCycle");
    gameObject->Activate();
    // Read to discard the calls made while waking, so that the next comparison begins with the
    // first frame.
    TakeCalls();
    StepFrame();
    // Both scripts run normally in the first frame; the destruction comes in the second one.
    EXPECT_EQ(TakeCalls(), "D.Start,D.Start,D.FixedUpdate,D.Update,D.Update,D.LateUpdate,D.LateUpdate");
    StepFrame();
    // OnDisable and OnDestroy run inside the destroying call. "after destroy" shows that the
    // script's method still runs to its end afterwards. The destroyed script gets no LateUpdate,
    // while the other one completes the frame.
    EXPECT_EQ(TakeCalls(), "D.FixedUpdate,D.Update,D.OnDisable,D.OnDestroy,after destroy,D.Update,D.LateUpdate");
    EXPECT_EQ(gameObject->GetComponentCount(), 2);
    StepFrame();
    EXPECT_EQ(TakeCalls(), "D.FixedUpdate,D.Update,D.LateUpdate");
}

TEST_F(LifeCycleTest, BadSignaturesAreReportedOnceAndNotCalled)
{
    GameObject* gameObject = NewGameObject("X");
    AddScript(gameObject, "BadSignatures");
    // The same class twice: if the signatures were checked for each component, every message below
    // would appear twice.
    AddScript(gameObject, "BadSignatures");
    gameObject->Activate();
    StepFrame();
    EXPECT_EQ(TakeCalls(), "");
    std::vector<std::string> messages;
    for (const CapturedLogEntry& entry : ScriptLog().Entries())
    {
        // These entries have their own log mode, and their file is the cache, not a script source.
        EXPECT_EQ(entry.mode, LogMode::ScriptCacheError);
        EXPECT_EQ(entry.file, "Runtime/Mono/MonoScriptCache");
        messages.push_back(entry.message);
    }
    // The cache is built once for both components.
    EXPECT_EQ(
        messages,
        (std::vector<std::string>{
            "Script error (BadSignatures): Update() can not take parameters.",
            "Script error (BadSignatures): LateUpdate() can not be a coroutine.",
            "Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\nThe message will be ignored.",
        }));
}

TEST_F(LifeCycleTest, DerivedUpdateHidesTheBaseUpdateAndCachesAreShared)
{
    GameObject* gameObject = NewGameObject("H");
    MonoBehaviour* first = AddScript(gameObject, "DerivedUpdater");
    MonoBehaviour* second = AddScript(gameObject, "DerivedUpdater");
    gameObject->Activate();
    // The same pointer for both: the cache belongs to the class, not to the component.
    ASSERT_EQ(first->GetScriptCache(), second->GetScriptCache());
    MonoScriptCache* cache = first->GetScriptCache();
    StepFrame();
    EXPECT_EQ(TakeCalls(), "H.DerivedUpdate,H.DerivedUpdate");
    DestroyNow(first);
    // Destroying one user must leave the shared cache alive for the other. The frame that follows
    // calls through it, and the destroyed component is not touched again.
    EXPECT_EQ(second->GetScriptCache(), cache);
    StepFrame();
    EXPECT_EQ(TakeCalls(), "H.DerivedUpdate");
}

TEST_F(LifeCycleTest, UnusableScriptClassesLeaveTheComponentWithoutInstance)
{
    GameObject* gameObject = NewGameObject("U");
    // Two classes that cannot be used, for different reasons. Both components stay on the game
    // object without a managed instance, and the script type tells the reasons apart.
    MonoBehaviour* missing = AddScript(gameObject, "Missing");
    MonoBehaviour* abstractScript = AddScript(gameObject, "AbstractScript");
    gameObject->Activate();
    // A frame is stepped as well, since the update passes have to cope with components that have
    // no instance to call.
    StepFrame();
    EXPECT_EQ(missing->GetInstance(), nullptr);
    EXPECT_EQ(missing->GetScriptType(), kScriptTypeNoClass);
    EXPECT_EQ(abstractScript->GetInstance(), nullptr);
    EXPECT_EQ(abstractScript->GetScriptType(), kScriptTypeAbstract);
    EXPECT_EQ(FormatScriptTypeError(kScriptTypeAbstract, "ScriptTests.AbstractScript"),
              "The class named 'ScriptTests.AbstractScript' is abstract. The script class can't be abstract!");
    EXPECT_EQ(FormatScriptTypeError(kScriptTypeNotDerived, ""),
              "The class named 'Unknown' is not derived from MonoBehaviour or ScriptableObject!");
    EXPECT_EQ(TakeCalls(), "");
}

namespace
{
// Points a static field of the owner's class at another script's managed object. Both scripts need
// an instance by then. The field holds a reference, so Mono takes the object pointer itself and
// not an address of it. The value belongs to the class and not to the scene, so each build has to
// set it afresh.
void SetStaticField(MonoBehaviour* owner, const char* field, MonoBehaviour* value)
{
    MonoClass* klass = mono_object_get_class(owner->GetInstance());
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), klass);
    mono_field_static_set_value(vtable, mono_class_get_field_from_name(klass, field), value->GetInstance());
}

// Game objects made by a scene below, activated together once it is built.
std::vector<GameObject*> g_Made;

// Creates a game object and remembers it for ActivateMade. Names need not be unique; the same name
// twice gives two separate objects.
GameObject* Made(const char* name)
{
    g_Made.push_back(NewGameObject(name));
    return g_Made.back();
}

// Wakes the objects in the order they were made, which sets their order in the update passes.
// Waiting until the scene is complete means the static links between scripts are in place before
// any Awake runs. The list is emptied so that the next scene does not reach objects of this one.
void ActivateMade()
{
    for (GameObject* gameObject : g_Made)
        gameObject->Activate();
    g_Made.clear();
}

// Scenes whose update passes must call the same scripts, in the same order, whether
// the script dispatcher runs the passes or the managers' own loop does.
struct UpdateScenario
{
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture anything. A build makes its
    // objects through Made and leaves activating them to the runner.
    void (*build)();
    // The number of frames stepped after activation. It has to be large enough for some passes to
    // be replayed, since the test demands that of every scenario.
    int frames = 4;
};

const UpdateScenario kUpdateScenarios[] = {
    {"a throwing Update between two others",
     [] {
         AddScript(Made("A"), "LifeCycle");
         AddScript(Made("T"), "ThrowingUpdate");
         AddScript(Made("B"), "LifeCycle");
     }},
    {"an Update that disables, destroys and adds scripts",
     [] {
         // Made first, so it runs ahead of the two scripts it is linked to: what it disables and
         // destroys is still to come in the same pass.
         MonoBehaviour* stops = AddScript(Made("S"), "StopsLater");
         MonoBehaviour* disabled = AddScript(Made("B"), "LifeCycle");
         MonoBehaviour* destroyed = AddScript(Made("C"), "LifeCycle");
         SetStaticField(stops, "Disabled", disabled);
         SetStaticField(stops, "Destroyed", destroyed);
     }},
    {"an Update with a result, a destroying Update and inactive objects",
     [] {
         AddScript(Made("V"), "ValueUpdate");
         // These are two game objects that share a name. The LifeCycle script is therefore not
         // beside the destroying one, though the calls of both begin with "D.".
         AddScript(Made("D"), "DestroysInUpdate");
         AddScript(Made("D"), "LifeCycle");
         AddScript(Made("L"), "LifeCycle", false);
     }},
    // Changes between steady frames, whose passes are replayed from their recording.
    {"an Update that disables a later script and enables an earlier one, destroys, deactivates and throws",
     [] {
         // The order matters: the script to be enabled is made before the juggler and the others
         // after it, so the changes hit both places the pass has already gone by and places still
         // ahead. Twelve frames instead of four leave room for steady frames between the changes.
         MonoBehaviour* earlier = AddScript(Made("E"), "LifeCycle");
         MonoBehaviour* juggler = AddScript(Made("J"), "Juggler");
         MonoBehaviour* later = AddScript(Made("L"), "LifeCycle");
         MonoBehaviour* destroyed = AddScript(Made("X"), "LifeCycle");
         MonoBehaviour* hidden = AddScript(Made("H"), "LifeCycle");
         AddScript(Made("Z"), "ValueUpdate");
         SetStaticField(juggler, "Earlier", earlier);
         SetStaticField(juggler, "Later", later);
         SetStaticField(juggler, "Destroyed", destroyed);
         SetStaticField(juggler, "Hidden", hidden);
     },
     12},
};

// The calls of four frames, then the messages logged, with their contexts' names.
std::string RunUpdateScenario(const UpdateScenario& scenario, bool dispatched)
{
    ResetScene();
    // Copied before the slot is cleared, because the copy is what puts the runner back at the end.
    const BehaviourPassRunner runner = BehaviourPassRunnerSlot().Table();
    if (!dispatched)
        BehaviourPassRunnerSlot().Clear();
    scenario.build();
    ActivateMade();
    // The calls made while waking open the string, so a difference there shows as well.
    std::string calls = TakeCalls();
    for (int frame = 0; frame < scenario.frames; ++frame)
    {
        StepFrame();
        // The separator marks the frame, so a call that slips into the next frame makes the
        // strings differ even if the overall order stays the same.
        calls += " | " + TakeCalls();
    }
    for (const CapturedLogEntry& entry : ScriptLog().Entries())
    {
        Object* context = FindObjectByInstanceID(entry.context);
        // The context may have been destroyed by the scenario or may not be a component. The cast
        // then gives null, and "-" takes the place of the game object's name.
        Component* component = dynamic_cast<Component*>(context);
        calls += " / " + entry.message + " @" + (component != nullptr ? component->GetGameObject().GetName() : "-") + " " +
                 entry.stackTrace;
    }
    // The slot is shared by all tests, so the runner has to be back before this returns; otherwise
    // later runs would not be dispatched.
    BehaviourPassRunnerSlot().Fill(runner);
    return calls;
}
}

TEST_F(LifeCycleTest, DispatchedPassesCallWhatTheManagersOwnLoopCalls)
{
    // With no runner registered, both runs would use the managers' own loop, and comparing them
    // would prove nothing.
    ASSERT_NE(BehaviourPassRunnerSlot().Table().run, nullptr);
    for (const UpdateScenario& scenario : kUpdateScenarios)
    {
        // The counter keeps growing across scenarios, so each one is measured against its value
        // just before the run.
        const uint64_t replayed = GetReplayedScriptUpdatePasses();
        const std::string dispatched = RunUpdateScenario(scenario, true);
        // The steady frames' passes were replayed.
        EXPECT_GT(GetReplayedScriptUpdatePasses(), replayed) << scenario.name;
        EXPECT_EQ(dispatched, RunUpdateScenario(scenario, false)) << scenario.name;
        // Two empty strings would be equal too; this makes sure that updates did take place.
        EXPECT_NE(dispatched.find("Update"), std::string::npos) << scenario.name;
    }
}

TEST_F(LifeCycleTest, ThrowingUpdateIsLoggedWithItsScriptAndThePassGoesOn)
{
    MonoBehaviour* first = AddScript(Made("A"), "LifeCycle");
    AddScript(Made("T"), "ThrowingUpdate");
    AddScript(Made("B"), "LifeCycle");
    ActivateMade();
    // The first frame holds the Start calls. Its calls and log entries are thrown away, so that
    // what follows describes a single later frame.
    StepFrame();
    TakeCalls();
    ScriptLog().Clear();
    StepFrame();
    // B is updated after T has thrown, and T still gets its LateUpdate: an exception in Update
    // does not disable the script, unlike one in Awake.
    EXPECT_EQ(TakeCalls(), "A.FixedUpdate,B.FixedUpdate,A.Update,T.Update,B.Update,A.LateUpdate,T.LateUpdate,B.LateUpdate");
    std::vector<CapturedLogEntry> entries = ScriptLog().Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, kLogTypeException);
    EXPECT_EQ(entries[0].message, "InvalidOperationException: update failed");
    const std::string location = std::string("(Filename: ") + NORVA_SCRIPT_FIXTURES_SOURCE_DIR + "/LifeCycleScripts.cs Line: " +
                                 std::to_string(SourceLine("LifeCycleScripts.cs", "UPDATE-THROW")) + ")";
    EXPECT_NE(ScriptLog().Console().find(location), std::string::npos) << ScriptLog().Console();
    // The script's frame is the stack trace; the dispatcher's own is not in it.
    EXPECT_EQ(entries[0].stackTrace.find("ScriptTests.ThrowingUpdate.Update ()"), 0u) << entries[0].stackTrace;
    EXPECT_EQ(entries[0].stackTrace.find("ScriptUpdateDispatch"), std::string::npos) << entries[0].stackTrace;
    EXPECT_TRUE(first->DidStart());

    // Replayed passes log it the same way.
    const uint64_t replayed = GetReplayedScriptUpdatePasses();
    for (int frame = 0; frame < 2; ++frame)
    {
        // Cleared before each frame, so that exactly one entry stands for that frame's exception.
        ScriptLog().Clear();
        StepFrame();
        EXPECT_EQ(TakeCalls(), "A.FixedUpdate,B.FixedUpdate,A.Update,T.Update,B.Update,A.LateUpdate,T.LateUpdate,B.LateUpdate");
        entries = ScriptLog().Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].stackTrace.find("ScriptTests.ThrowingUpdate.Update ()"), 0u) << entries[0].stackTrace;
    }
    // Shows that the loop above really went through replayed passes; otherwise it would have
    // repeated the ordinary case.
    EXPECT_GT(GetReplayedScriptUpdatePasses(), replayed);
}
