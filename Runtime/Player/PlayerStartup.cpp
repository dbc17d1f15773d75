// Start-up and shut-down of the player.
#include "Runtime/Player/PlayerStartup.h"

#include <pthread.h>
#include <unistd.h>
#include <cstdlib>
#include <memory>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/RegisterInitAndCleanup.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Modules/CallbackLists.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Player/LevelState.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Serialization/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/PersistentManager.h"

namespace
{
// Brings the player up in stages and takes it down again. The start creates the object system, the
// persistent manager and the engine, then graphics, then the global managers, and finally level 0;
// each stage relies on the one before it. PlayerLoopStep drives the frames and turns a quit
// request into PlayerCleanup, which tells scripts first, destroys the objects next and releases
// the graphics device last. The flags here record how far the start came and who owns the device,
// and the clean-up resets them so that another player can start in the same process.
bool g_RuntimeInitialized = false;
bool g_GraphicsInitialized = false;
bool g_OwnsDevice = false;
pthread_t g_MainThread;
void* g_HardwareStatsRequest = nullptr;
PlayerStartOptions g_Options;

const char* const kMainData = "mainData";

// Lower-cases ASCII capitals in place; other bytes stay.
std::string ToLowerASCII(std::string text)
{
    // Works on the by-value copy, so the caller's string is untouched; 'R' becomes 'r', while '/'
    // and bytes outside A to Z pass through.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Deletes every live object for which the test answers true.
template<class Test>
void DeleteObjectsWhere(Test test)
{
    // The test runs on all objects before the first deletion, and only IDs are kept. Deleting one
    // object may take others with it, so each ID is looked up again and those already gone are
    // skipped instead of being reached through a stale pointer.
    std::vector<Object*> objects;
    FindAllDerivedObjects(kClassObject, &objects, true);
    std::vector<InstanceID> ids;
    for (Object* object : objects)
        if (test(*object))
            ids.push_back(object->GetInstanceID());
    for (InstanceID id : ids)
        if (Object* object = FindObjectByInstanceID(id))
            DeleteObjectInternal(object);
}

// Bit value 4 of the hide flags marks a kept object; DestroyAllObjects leaves these for the second
// round of each pass.
bool IsKept(const Object& object) { return (object.GetHideFlags() & 4) != 0; }

void CleanupPlayerEngine()
{
    // The order matters: the device finishes its rendering before the objects go, and the objects
    // are destroyed while the engine, the job scheduler and the object system still exist to serve
    // their destruction.
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    if (GuiLoopHooks& gui = GuiLoopHooksSlot().Table(); gui.clearTextCache)
        gui.clearTextCache();
    if (TextLayoutLoopHooks& text = TextLayoutLoopHooksSlot().Table(); text.clearCache)
        text.clearCache();
    DestroyAllObjects();
    DisconnectTimeManagerClocks();
    CleanupEngine();
    DestroyJobScheduler();
    CleanupMessageDispatchTable();
    CleanupObjectSystem();
    CleanupScreenManager();
}
}

const char* GetEngineFullVersion() { return "4.6.3f1 (0e9c2d1a7b34)"; }

void InitializeRuntime()
{
    if (g_RuntimeInitialized)
        return;
    g_MainThread = pthread_self();
    g_RuntimeInitialized = true;
    ThreadInitializeMemory();
    RunRegisteredInits();
    static bool s_AtExitRegistered = false;
    // The flag is not reset by ShutdownRuntime, so a second initialisation in the same process
    // does not register the exit handler twice.
    if (!s_AtExitRegistered)
    {
        s_AtExitRegistered = true;
        std::atexit(&ShutdownRuntime);
    }
}

void ShutdownRuntime()
{
    if (!g_RuntimeInitialized)
        return;
    // Cleared before the clean-ups run, so the call at process exit returns at once when the shell
    // has already shut the runtime down.
    g_RuntimeInitialized = false;
    RunRegisteredCleanups();
    ClearBaseDirectory();
    GetMemoryManager().FrameMaintenance(true);
    ThreadCleanupMemory();
}

void InitializeBuiltinResourcePaths(const std::string& appFolder)
{
    PersistentManager& persistent = GetPersistentManager();
    persistent.SetPathRemap("library/norva default resources", AppendPathName(appFolder, "Data/norva default resources"));
    const std::string extra = "Resources/norva_builtin_extra";
    // The key is the lower-cased path, "resources/norva_builtin_extra", while the target keeps its
    // capital R for file systems that tell case apart.
    persistent.SetPathRemap(ToLowerASCII(extra), extra);
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& appFolder, const PlayerStartOptions& options)
{
    // The shell's screen manager is ours from here, also when the start fails.
    std::unique_ptr<ScreenManager> screenManager(options.screenManager);
    // Tested before any engine part starts, so this failure leaves only the screen manager to
    // release, which the unique_ptr does. The folder is joined by hand because the base directory
    // is not set yet.
    if (!IsFileCreated(AppendPathName(dataFolder, kMainData)))
    {
        PrintConsole("No mainData file was found, quitting player!\n");
        return false;
    }
    g_Options = options;
    // The unique_ptr is the one owner; the stored options must not keep a second pointer to the
    // same screen manager.
    g_Options.screenManager = nullptr;
    g_Options.appFolder = appFolder;
    InitializeObjectSystem();
    InitPersistentManager();
    SetBaseDirectory(dataFolder);
    InitializeBuiltinResourcePaths(appFolder);

    g_MainThread = pthread_self();
    if (!InitializeEngine(g_Options.engine))
        return false;
    // Ownership passes on only once the engine has started; on the earlier returns the unique_ptr
    // still deletes the manager.
    InitScreenManager(screenManager.release());
    ResetPlayerStateForNewPlayer();
    ResetLevelState(-1);

    // An empty string means success; any other text is the reason for the failure.
    const std::string error = PreloadGlobalManagers(kMainData);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool InitializeEngineGraphics()
{
    // A repeated call succeeds without doing anything until PlayerCleanup clears the flag.
    if (g_GraphicsInitialized)
        return true;
    PrintConsole("Initialize engine version: %s\n", GetEngineFullVersion());
    CreateJobScheduler();
    if (!IsGfxDevice())
    {
        // A device that already exists is kept, one from the options is used next, and otherwise
        // one is created. Only the last case sets g_OwnsDevice, which decides in PlayerCleanup
        // whether the device is destroyed or merely detached.
        if (g_Options.device != nullptr)
            SetGfxDevice(g_Options.device);
        else if (!InitializeGfxDevice())
            return false;
        else
            g_OwnsDevice = true;
    }
    InitializeBuiltinResources();
    // Set before the callbacks, so a callback that asks for engine graphics again gets true at
    // once instead of a second start.
    g_GraphicsInitialized = true;
    // Modules that fetch builtin resources once graphics exist.
    InvokeCallbacks(AfterGraphicsInitializedCallbacksSlot());
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        PrintConsole("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    AppShellLoopHooks& app = AppShellLoopHooksSlot().Table();
    PlayerSettings* settings = GetPlayerSettingsPtr();
    // The report sends nothing unless the shell names an endpoint (its hook decides).
    if (app.sendHardwareStats && settings != nullptr && settings->enableHWStatistics)
        g_HardwareStatsRequest = app.sendHardwareStats();

    const std::string error = PlayerLoadGlobalManagers(kMainData);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // Reached only when the managers have loaded; CleanupPlayerEngine disconnects the clocks again
    // after the objects are destroyed.
    ConnectTimeManagerClocks();
    return true;
}

namespace
{
// Level 0 through the loading module, else read here.
void LoadLevelZero()
{
    // The level state is set before either path, so code that runs during the load already finds
    // level 0 as the current one.
    ResetLevelState(0);
    LoadingLoopHooks& loading = LoadingLoopHooksSlot().Table();
    if (loading.loadFirstLevel)
        loading.loadFirstLevel();
    else
        PlayerLoadLevel(0, kMainData, nullptr);
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();
}
}

void PlayerLoadFirstLevel()
{
    LoadAwakeQueue managers(kMemTempAlloc);
    ResolveLevelManagers(managers);
    LoadLevelZero();
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();
}

bool PlayerLoopStep()
{
    // Any state but running skips both the frame and the quit check, yet returns true so that the
    // driver keeps ticking.
    if (GetPlayerState() != kPlayerRunning)
        return true;
    PlayerLoop();
    InputManager* input = GetInputManagerPtr();
    // Read after the frame, so a quit requested in the middle of one lets that frame finish before
    // the clean-up starts.
    if (input != nullptr && input->GetQuitRequested())
    {
        PlayerCleanup();
        return false;
    }
    return true;
}

bool PlayerQuit()
{
    // Without player settings no game data was loaded, so there is nobody to tell and the quit
    // counts as done.
    if (GetPlayerSettingsPtr() == nullptr)
        return true;
    if (InputManager* input = GetInputManagerPtr())
        input->SetQuitRequested(true);
    MessageArgs none;
    SendMessageToAllGameObjects(kOnApplicationQuit, none);
    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    // The cast relies on both of these slots holding GameManager objects; an empty slot is
    // skipped.
    for (int slot : {kNetworkManager, kMasterServerInterface})
        if (Object* manager = GetManagerFromContext(slot))
            static_cast<GameManager*>(manager)->OnApplicationQuitting();
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetHasFocus(false);
    if (LoadingLoopHooks& loading = LoadingLoopHooksSlot().Table(); loading.stopPreloading)
        loading.stopPreloading();
    return true;
}

bool PlayerCleanup()
{
    // Makes a second call harmless: once the engine is down there is nothing left to clean.
    if (!IsEngineInitialized())
        return true;
    // Pausing comes first, so if the player was running, game objects get the pause message before
    // the quit message that PlayerQuit sends.
    SetPlayerPause(kPlayerPaused);
    PlayerQuit();
    LoadingLoopHooks& loading = LoadingLoopHooksSlot().Table();
    if (loading.destroyPreloadManager)
        loading.destroyPreloadManager();
    AppShellLoopHooks& app = AppShellLoopHooksSlot().Table();
    // Preferences are saved and input is torn down while the engine and its objects still exist.
    if (app.savePreferences)
        app.savePreferences();
    if (app.teardownInput)
        app.teardownInput();
    // The hooks are read before the engine clean-up empties the slots.
    ScriptLoopHooks scripts = ScriptLoopHooksSlot().Table();
    // app is a reference to the slot's own table, so this pointer has to be copied out now;
    // scripts is already a copy of its whole table.
    void (*releaseHardwareStats)(void*) = app.releaseHardwareStats;

    CleanupPlayerEngine();
    if (scripts.cleanupScriptRuntime)
        scripts.cleanupScriptRuntime();
    // The persistent manager has to outlive CleanupPlayerEngine, because DestroyAllObjects uses it
    // to unregister the managers.
    CleanupPersistentManager();
    if (g_HardwareStatsRequest != nullptr && releaseHardwareStats != nullptr)
        releaseHardwareStats(g_HardwareStatsRequest);
    g_HardwareStatsRequest = nullptr;
    // A device created here is destroyed; one that was supplied is only detached and stays with
    // its owner.
    if (g_OwnsDevice)
        CleanupGfxDevice();
    else
        SetGfxDevice(nullptr);
    g_OwnsDevice = false;
    g_GraphicsInitialized = false;
    ResetLevelState(-1);
    return true;
}

void DestroyAllObjects()
{
    // 1. The scene's game objects, kept ones last.
    std::vector<InstanceID> ids;
    // IDs are collected before anything is destroyed, since destroying one game object can remove
    // others from the list. Persistent game objects are passed over here and go in the later
    // deletion passes, which do not test for persistence.
    std::vector<Object*> objects;
    FindAllDerivedObjects(kClassGameObject, &objects, true);
    for (Object* object : objects)
        if (!object->IsPersistent() && !IsKept(*object))
            ids.push_back(object->GetInstanceID());
    for (InstanceID id : ids)
        if (Object* object = FindObjectByInstanceID(id))
            DestroyGameObjectWithComponents(*static_cast<GameObject*>(object));
    ids.clear();
    objects.clear();
    // The query runs afresh without the kept test, so it finds the kept objects and also any game
    // object created while the first round was destroying; creation is locked only after this.
    FindAllDerivedObjects(kClassGameObject, &objects, true);
    for (Object* object : objects)
        if (!object->IsPersistent())
            ids.push_back(object->GetInstanceID());
    for (InstanceID id : ids)
        if (Object* object = FindObjectByInstanceID(id))
            DestroyGameObjectWithComponents(*static_cast<GameObject*>(object));

    // 2-3. Everything but the managers, kept objects last.
    LockObjectCreation();
    if (GuiLoopHooks& gui = GuiLoopHooksSlot().Table(); gui.clearTextCache)
        gui.clearTextCache();
    if (TextLayoutLoopHooks& text = TextLayoutLoopHooksSlot().Table(); text.clearCache)
        text.clearCache();
    // Managers are held back because other objects may still need them while they are being
    // deleted; the second sweep uses the same test without the kept exception.
    auto notManager = [](const Object& o) { return !IsDerivedFromClassID(o.GetClassID(), kClassGameManager); };
    DeleteObjectsWhere([&](const Object& o) { return notManager(o) && !IsKept(o); });
    DeleteObjectsWhere(notManager);
    // 4. The managers, slot 21 down to 1.
    PersistentManager* persistent = GetPersistentManagerPtr();
    for (int slot = kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = GetManagerFromContext(slot);
        if (manager == nullptr)
            continue;
        // The manager is unregistered from its file before it is deleted, and its slot is emptied
        // straight after, so the context does not keep a dangling pointer. Slot 0 is left out of
        // this loop.
        if (persistent != nullptr)
            persistent->MakeObjectUnpersistent(manager->GetInstanceID(), false);
        DeleteObjectInternal(manager);
        SetManagerInContext(slot, nullptr);
    }
    // 5. Whatever is left.
    DeleteObjectsWhere([](const Object&) { return true; });
    // Emptied only after the last sweep, when the object it pointed to has been deleted.
    SetManagerInContext(0, nullptr);
    UnlockObjectCreation();
}
