// The headless player harness.
#include "tests/Runtime/Player/PlayerHarness.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <utility>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClassList.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "tests/Runtime/Serialization/SerializedFile/SerializedFileTestSupport.h"
#include "tests/Support/ObjectDescriptions.h"
#include "tools/DataWriter/DataWriter.h"

// Runs a player on a small generated data folder and records what happens in one shared list of
// text lines. Start sets up the engine, describes the managers and game objects as text, has them
// written to a scratch folder and starts the player from there. Frame moves the clock and runs the
// player loop once. Loop hooks, audio, graphics device and message callbacks append to the same
// list, so their entries show the order of calls across modules. Hooks, clock and list are global
// state, so the harness clears the list when it is made and releases the others when it is
// destroyed.
std::vector<std::string>& PlayerLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

namespace
{
void Log(const std::string& entry) { PlayerLog().push_back(entry); }

// A global manager of a module this build lacks: no fields.
template<int kClassID>
class StandInManager : public GlobalGameManager
{
public:
    StandInManager(MemLabelId label, ObjectCreationMode mode)
        : GlobalGameManager(label, mode)
    {
    }
    int QueryClassID() const override { return kClassID; }
    static int GetClassIDStatic() { return kClassID; }
    void TransferTypeTree(TypeTreeTransfer& transfer) override { GlobalGameManager::TransferTypeTree(transfer); }
};

template<int... IDs>
void RegisterStandInManagers(std::integer_sequence<int, IDs...>)
{
    auto one = [](int classID, int size, ObjectFactory factory) {
        RegisterEngineClassByID(kClassGlobalGameManager);
        RegisterClass(classID, kClassGlobalGameManager, FindEngineClassInfo(classID)->name, size, factory, false);
    };
    (one(IDs, sizeof(StandInManager<IDs>), &NewObjectForFactory<StandInManager<IDs>>), ...);
}

void RegisterHarnessClasses()
{
    // An ID in this list lets the data folder hold an object of that class without its module.
    // GraphicsSettings is one that MainDataDescription writes.
    RegisterStandInManagers(std::integer_sequence<int, kClassAudioManager, kClassScriptMapper, kClassMonoManager,
                                                  kClassGraphicsSettings, kClassPhysicsManager, kClassResourceManager,
                                                  kClassNetworkManager, kClassMasterServerInterface, kClassNavMeshLayers>());
}

// Scene messages reach the game object's transform.
void RecordMessage(void* receiver, int messageID, MessageArgs& args)
{
    // The cast relies on RegisterHarnessMessages, which registers this callback for the transform
    // class only, so the receiver is a component. The entry is "msg", the message's name and the
    // object's name, with the argument as a number at the end if the message has one.
    Component* transform = static_cast<Component*>(receiver);
    GameObject* gameObject = transform->GetGameObjectPtr();
    std::string entry = std::string("msg ") + GetMessageHandler()->GetMessageName(messageID) + " " +
                        (gameObject != nullptr ? gameObject->GetName() : "?");
    if (args.parameterType != 0)
        entry += " " + std::to_string(args.data);
    Log(entry);
}

void RegisterHarnessMessages()
{
    for (const MessageDescriptor* message : {&kOnApplicationPause, &kOnApplicationFocus, &kOnLevelWasLoaded, &kOnApplicationQuit})
        RegisterMessageCallback(kClassTransform, *message, &RecordMessage, message->parameterType);
}

// InitializeHarnessEngine and Start both take their options from here, so the same classes and
// messages are registered whichever of them starts the engine first.
EngineOptions HarnessEngineOptions()
{
    EngineOptions options;
    options.registerStandInClasses = &RegisterHarnessClasses;
    options.beforePostInitialize = &RegisterHarnessMessages;
    return options;
}

// A game object with a transform at the origin; its transform has the next path ID.
std::string GameObjectDescription(const char* file, int pathID, const char* name)
{
    // The game object points at pathID + 1 and the transform points back at pathID, so a caller
    // must keep both IDs free. The lines are read in order as the fields of the object, so their
    // order must not change.
    const std::string f(file);
    std::string lines = "object " + std::to_string(pathID) + " GameObject\n  count 1\n  int 4\n  pptr " + f + " " +
                        std::to_string(pathID + 1) + "\n  uint 0\n  string \"" + name + "\"\n  uint16 0\n  bool 1\n";
    lines += "object " + std::to_string(pathID + 1) + " Transform\n  pptr " + f + " " + std::to_string(pathID) + "\n";
    lines += "  float 0\n  float 0\n  float 0\n  float 1\n  float 0\n  float 0\n  float 0\n  float 1\n  float 1\n  float 1\n";
    lines += "  count 0\n  pptr null\n";
    return lines;
}

// Managers that have a real class are created, described from their own fields and destroyed at
// once, so the text follows their layout. IDs 1 to 6 go to the managers and 10 to 13 to the two
// game objects with their transforms; objects in extraMainData need other IDs.
std::string MainDataDescription(const HarnessData& data)
{
    std::string text = "file mainData\n";
    PlayerSettings* player = ProduceDefault<PlayerSettings>();
    player->productName = "Harness";
    text += ObjectDescription(1, *player);
    DestroyObject(player);
    InputManager* input = ProduceDefault<InputManager>();
    input->Reset();
    text += ObjectDescription(2, *input);
    DestroyObject(input);
    BuildSettings* build = ProduceDefault<BuildSettings>();
    // Two levels are listed: the objects of the first are in mainData itself, and the file level0
    // that Start adds holds the second.
    build->levels = {"Assets/First.scene", "Assets/Second.scene"};
    build->m_Version = data.engineVersion;
    text += ObjectDescription(3, *build);
    DestroyObject(build);
    text += "object 4 GraphicsSettings\n";
    QualitySettings* quality = ProduceDefault<QualitySettings>();
    quality->Reset();
    text += ObjectDescription(5, *quality);
    DestroyObject(quality);
    // Without this block the file has no object 6, and the time scale in the harness data has no
    // effect.
    if (data.writeTimeManager)
    {
        TimeManager* time = ProduceDefault<TimeManager>();
        time->SetTimeScale(data.timeScale);
        text += ObjectDescription(6, *time);
        DestroyObject(time);
    }
    text += GameObjectDescription("mainData", 10, "Player");
    text += GameObjectDescription("mainData", 12, "Keeper");
    text += data.extraMainData;
    return text;
}
}

bool InitializeHarnessEngine() { return InitializeEngine(HarnessEngineOptions()); }

void HarnessGfxDevice::BeginFrame()
{
    RecordingGfxDevice::BeginFrame();
    Log("device BeginFrame");
}

void HarnessGfxDevice::EndFrame()
{
    RecordingGfxDevice::EndFrame();
    Log("device EndFrame");
}

void HarnessGfxDevice::PresentFrame()
{
    RecordingGfxDevice::PresentFrame();
    // The count is copied during the present because later frames change the statistics; a test
    // can then compare it frame by frame.
    presentedFixedSteps.push_back(::GetFrameStats().fixedStepCount);
    Log("device PresentFrame");
}

bool HarnessGfxDevice::HandleInvalidState()
{
    ++handlerCalls;
    // With recoverAfter = 2 the first call lowers it to 1 and the state stays invalid; the second
    // reaches 0 and makes it valid. At 0 the first test fails, so the counter never goes below
    // zero and the state is never restored. The answer returned doesn't depend on any of this.
    if (recoverAfter > 0 && --recoverAfter == 0)
        valid = true;
    return handlerAnswer;
}

PlayerHarness::PlayerHarness()
{
    // The clock is a member, so the engine holds a pointer into this harness until the destructor
    // takes it back.
    SetRealTimeClock(&clock);
    PlayerLog().clear();
    folder = sftest::MakeScratchFolder();
}

PlayerHarness::~PlayerHarness()
{
    // Cleanup comes first, while the hooks, the device, the clock and the data folder it may still
    // use are all in place. Entries it causes still reach the log.
    if (started)
        PlayerCleanup();
    // The slots are global and would outlast this harness, so each one is emptied; otherwise the
    // next test would start with these recorders in its loop.
    IAudioSlot().Clear();
    SetEarlyFrameHook(nullptr);
    AnimatorLoopHooksSlot().Clear();
    LegacyAnimationLoopHooksSlot().Clear();
    PhysicsLoopHooksSlot().Clear();
    Physics2DLoopHooksSlot().Clear();
    NavigationLoopHooksSlot().Clear();
    CanvasLoopHooksSlot().Clear();
    LoadingLoopHooksSlot().Clear();
    ScriptLoopHooksSlot().Clear();
    AppShellLoopHooksSlot().Clear();
    RenderingLoopHooksSlot().Clear();
    RenderTextureLoopHooksSlot().Clear();
    GuiLoopHooksSlot().Clear();
    ParticleLoopHooksSlot().Clear();
    // The harness owns the device and deletes it only after the player's cleanup. If Start never
    // ran, the pointer is null and the delete does nothing.
    delete device;
    SetRealTimeClock(nullptr);
    ClearBaseDirectory();
    sftest::RemoveScratchFolder(folder);
}

bool PlayerHarness::Start(const HarnessData& data)
{
    PlayerStartOptions options;
    options.engine = HarnessEngineOptions();
    device = new HarnessGfxDevice();
    options.device = device;
    // The engine must be up before the description is built, because MainDataDescription creates
    // real manager objects and needs their classes registered.
    if (!InitializeEngine(options.engine))
        return false;
    std::string description = MainDataDescription(data);
    description += "file level0\n" + GameObjectDescription("level0", 1, "Second");
    std::string error;
    if (!WriteDataFolder(description, folder, error))
    {
        // ADD_FAILURE records the failure but doesn't leave the function, so the return is needed
        // to keep the player from starting on an incomplete folder.
        ADD_FAILURE() << error;
        return false;
    }
    // Set before the player starts, so that a start that fails halfway is still cleaned up by the
    // destructor.
    started = true;
    if (!PlayerInitEngineNoGraphics(folder, folder, options) || !PlayerInitEngineGraphics())
        return false;
    PlayerLoadFirstLevel();
    return true;
}

namespace
{
// Makes a recorder out of a slot name: HARNESS_HOOK(AnimatorPass1) logs "hook AnimatorPass1". The
// lambda captures nothing, so it converts to a plain function pointer, and it reaches the log
// through the global list instead of a harness object.
#define HARNESS_HOOK(slotName) [] { Log("hook " #slotName); }
void FillRecordingLoopGroups()
{
    // Designated initializers have to follow the order in which the struct declares its members,
    // here and in the groups below.
    AnimatorLoopHooksSlot().Fill({
        .fixedPass1 = HARNESS_HOOK(FixedAnimatorPass1),
        .fixedPass2 = HARNESS_HOOK(FixedAnimatorPass2),
        .pass1 = HARNESS_HOOK(AnimatorPass1),
        .pass2 = HARNESS_HOOK(AnimatorPass2),
    });
    LegacyAnimationLoopHooksSlot().Fill({
        .update = HARNESS_HOOK(LegacyAnimationUpdate),
        .fixedHook = HARNESS_HOOK(LegacyAnimationFixedHook),
    });
    PhysicsLoopHooksSlot().Fill({
        .preFixedSync = HARNESS_HOOK(PhysicsPreFixedSync),
        .fixedStep = HARNESS_HOOK(PhysicsFixedStep),
        .interpolate = HARNESS_HOOK(PhysicsInterpolate),
        .zeroTimeStep = HARNESS_HOOK(PhysicsZeroTimeStep),
        .sceneJobs = HARNESS_HOOK(PhysicsSceneJobs),
    });
    Physics2DLoopHooksSlot().Fill({
        .fixedStep = HARNESS_HOOK(Physics2DFixedStep),
        .interpolate = HARNESS_HOOK(Physics2DInterpolate),
    });
    NavigationLoopHooksSlot().Fill({.update = HARNESS_HOOK(NavigationUpdate)});
    CanvasLoopHooksSlot().Fill({
        .earlyUpdate = HARNESS_HOOK(CanvasEarlyUpdate),
        .updateCamera = HARNESS_HOOK(CanvasUpdateCamera),
        .willRender = HARNESS_HOOK(CanvasWillRender),
        .prepareWorld = HARNESS_HOOK(CanvasPrepareWorld),
        .prepareCamera = HARNESS_HOOK(CanvasPrepareCamera),
        .renderOverlay = HARNESS_HOOK(CanvasRenderOverlay),
    });
    SetEarlyFrameHook(HARNESS_HOOK(EarlyFrameHook));
}
#undef HARNESS_HOOK

class RecordingAudio : public IAudio
{
public:
    void SetPause(bool pause) override { Log(std::string("audio SetPause ") + (pause ? "1" : "0")); }
    void FixedUpdate() override { Log("audio FixedUpdate"); }
    void Update() override { Log("audio Update"); }
    void StopVideoTextures() override { Log("audio StopVideoTextures"); }
    void UpdateVideoTextures() override { Log("audio UpdateVideoTextures"); }
    void PauseVideoTextures() override { Log("audio PauseVideoTextures"); }
};
// The audio slot is given a pointer to this object, so it is static and outlives every harness
// that fills the slot.
RecordingAudio s_Audio;
}

void PlayerHarness::FillRecordingHooks()
{
    FillRecordingLoopGroups();
    IAudioSlot().Fill(&s_Audio);
    // These entries are matched to the struct's members by position. If members with the same
    // signature changed places, the code would still compile and log the wrong names.
    RenderingLoopHooks rendering = {
        [](bool force) { Log(std::string("rendering procedural ") + (force ? "1" : "0")); },
        [] { Log("rendering visibility"); },
        [] { Log("rendering cameras"); },
        [] { Log("rendering renderers"); },
        [] { Log("rendering skinning"); },
        [] { Log("rendering sceneEndOfFrame"); },
        [] { Log("rendering materialEndOfFrame"); },
    };
    RenderingLoopHooksSlot().Fill(rendering);
    RenderTextureLoopHooks renderTextures = {
        [](int limit) { Log("textures renderBuffers " + std::to_string(limit)); },
    };
    RenderTextureLoopHooksSlot().Fill(renderTextures);
    // The fourth hook must return a value; it answers false and leaves no entry, so its calls
    // can't be seen in the log.
    GuiLoopHooks gui = {
        [](int limit) { Log("gui textCache " + std::to_string(limit)); },
        [] { Log("gui clearTextCache"); },
        [] { Log("gui input"); },
        [] { return false; },
        [] { Log("gui repaint"); },
    };
    GuiLoopHooksSlot().Fill(gui);
    ParticleLoopHooks particles = {
        [] { Log("particles begin"); },
        [] { Log("particles end"); },
        [](float) { Log("particles legacy"); },
    };
    ParticleLoopHooksSlot().Fill(particles);
    // The empty braces give every hook a defined value first, so those not assigned below are not
    // left uninitialized. The script and app groups do the same.
    LoadingLoopHooks loading = {};
    loading.updateWebStreams = [] { Log("loading webStreams"); };
    loading.updatePreloading = [] { Log("loading preload"); };
    LoadingLoopHooksSlot().Fill(loading);
    ScriptLoopHooks scripts = {};
    scripts.sendMouseEvents = [](int used, int flag) {
        Log("scripts mouse " + std::to_string(used) + " " + std::to_string(flag));
    };
    ScriptLoopHooksSlot().Fill(scripts);
    AppShellLoopHooks app = {};
    app.deliverNotifications = [] { Log("app notifications"); };
    app.dispatchScriptMessages = [] { Log("app scriptMessages"); };
    app.deliverGameCenterResult = [] { Log("app gameCenter"); };
    AppShellLoopHooksSlot().Fill(app);
}

bool PlayerHarness::Frame(double realSeconds)
{
    // The clock moves before the loop runs, so this frame already sees the new time. A step of 0
    // gives a frame in which no real time has passed.
    clock.Step(realSeconds);
    return PlayerLoop();
}

Object* PlayerHarness::Find(const std::string& name) const
{
    std::vector<Object*> objects;
    // Collects the game objects in memory and returns the first whose name matches exactly. If two
    // share a name, which one comes back depends on the order of this list, so tests should use
    // distinct names.
    FindAllDerivedObjects(kClassGameObject, &objects, true);
    for (Object* object : objects)
        if (name == object->GetName())
            return object;
    return nullptr;
}

std::vector<std::string> PlayerHarness::LogWith(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& entry : PlayerLog())
        if (entry.compare(0, prefix.size(), prefix) == 0)
            found.push_back(entry);
    return found;
}
