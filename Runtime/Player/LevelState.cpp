// The level record and the level load step.
#include "Runtime/Player/LevelState.h"

#include <algorithm>
#include <set>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Modules/CallbackLists.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Serialization/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"

namespace
{
// The kept mark: hide flag 4, bit 17 of the flags word.
const int kKeptHideFlag = 4;

// The single record behind the getters below. An index of 0 or more names a level of the build
// settings; at -1 the name fields count, and only if loadedByName is set. A streamed level's name
// arrives in two steps: GetLevelPathAndAssetPath writes pendingLevelName, and PlayerLoadLevel
// moves it to loadedLevelName.
struct LevelState
{
    int currentLevelIndex = -1;
    // Holds IDs instead of pointers, so an object destroyed between loads leaves only a stale
    // entry, which the next PlayerLoadLevel drops.
    std::vector<InstanceID> keepList;
    bool loadedByName = false;
    std::string loadedLevelName;
    std::string pendingLevelName;
};

LevelState g_LevelState;

bool IsKept(const Object& object) { return (object.GetHideFlags() & kKeptHideFlag) != 0; }

void SetKept(Object& object, bool kept)
{
    const int flags = object.GetHideFlags();
    // Only the kept bit changes and the other hide flags stay. The qualified call runs Object's
    // own setter even where a derived class overrides it.
    object.Object::SetHideFlags(kept ? (flags | kKeptHideFlag) : (flags & ~kKeptHideFlag));
}

}

void DestroyGameObjectWithComponents(GameObject& gameObject)
{
    if (ComponentServices& services = GetComponentServices(); services.destroyObjectHighLevel)
    {
        services.destroyObjectHighLevel(&gameObject, true);
        return;
    }
    // The IDs are gathered before anything is destroyed, so the index loop never walks a component
    // list that is shrinking.
    std::vector<InstanceID> components;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Object* component = gameObject.GetComponentAtIndex(i))
            components.push_back(component->GetInstanceID());
    for (InstanceID id : components)
        DestroyObject(FindObjectByInstanceID(id));
    DestroyObject(&gameObject);
}

void ResetLevelState(int index)
{
    g_LevelState.keepList.clear();
    // clear() keeps the capacity; this asks the vector to give that memory back as well.
    g_LevelState.keepList.shrink_to_fit();
    g_LevelState.currentLevelIndex = index;
    g_LevelState.loadedByName = false;
    g_LevelState.loadedLevelName.clear();
    g_LevelState.pendingLevelName.clear();
}

int GetLoadedLevelIndex() { return g_LevelState.currentLevelIndex; }

std::string GetLoadedLevelName()
{
    // The index wins over the name, so a loadedLevelName left from an earlier streamed level does
    // no harm once a level is loaded by index.
    if (g_LevelState.currentLevelIndex >= 0)
    {
        BuildSettings* build = GetBuildSettingsPtr();
        return build != nullptr ? build->GetLevelName(g_LevelState.currentLevelIndex) : std::string();
    }
    return g_LevelState.loadedByName ? g_LevelState.loadedLevelName : std::string();
}

int GetLevelCount()
{
    BuildSettings* build = GetBuildSettingsPtr();
    return build != nullptr ? build->GetLevelCount() : 0;
}

bool IsLoadingLevel()
{
    LoadingLoopHooks& loading = LoadingLoopHooksSlot().Table();
    // Without a loading module this is false even while LoadLevelFileSynchronously is running.
    return loading.isLoadingLevel != nullptr && loading.isLoadingLevel();
}

const std::vector<InstanceID>& GetKeepList() { return g_LevelState.keepList; }

bool IsStreamedLevel(const std::string& name)
{
    PersistentManager* persistent = GetPersistentManagerPtr();
    return persistent != nullptr && persistent->IsStreamLoaded("BuildPlayer-" + name);
}

bool GetLevelPathAndAssetPath(const std::string& name, int index, std::string& levelPath, std::string& assetPath, int& levelIndex)
{
    // The outputs are reset first, so a failed call leaves both paths empty and levelIndex at -1.
    levelPath.clear();
    assetPath.clear();
    levelIndex = -1;
    BuildSettings* build = GetBuildSettingsPtr();
    // Only an index of -1 makes the name count; with another index the name appears just in the
    // error text. A registered stream is preferred to a build level of the same name.
    if (index == -1)
    {
        if (IsStreamedLevel(name))
        {
            levelPath = "BuildPlayer-" + name;
            assetPath = FormatString("BuildPlayer-%s.sharedAssets", name.c_str());
            // levelIndex stays -1 for a streamed level, so the name is parked here for the
            // PlayerLoadLevel call that follows. For "Arena" the level path is "BuildPlayer-Arena"
            // and the assets are "BuildPlayer-Arena.sharedAssets".
            g_LevelState.pendingLevelName = name;
            return true;
        }
        index = build != nullptr ? build->GetLevelIndex(name) : -1;
    }
    const std::string path = build != nullptr ? build->GetLevelFileName(index) : std::string();
    // Being listed is not enough: the file must exist too. Index 3 then gives
    // "sharedassets3.assets".
    if (!path.empty() && IsFileCreated(path))
    {
        levelPath = path;
        levelIndex = index;
        assetPath = FormatString("sharedassets%d.assets", index);
        return true;
    }
    ErrorString(
        FormatString("Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\n"
                     "To add a level to the build settings use the menu File->Build Settings...",
                     name.c_str(), index));
    return false;
}

void DontDestroyOnLoad(Object* object)
{
    const InstanceID id = object != nullptr ? object->GetInstanceID() : 0;
    std::vector<InstanceID>& keepList = g_LevelState.keepList;
    // Listing an object does not set its kept flag. PlayerLoadLevel sets the flag just for the
    // unload, so the list is what carries the protection from one load to the next.
    if (std::find(keepList.begin(), keepList.end(), id) == keepList.end())
        keepList.push_back(id);
}

void CollectSceneGameObjects(std::vector<InstanceID>& ids)
{
    std::vector<Object*> objects;
    FindAllDerivedObjects(kClassGameObject, &objects, true);
    for (Object* object : objects)
        if (!object->IsPersistent() && !IsKept(*object))
            ids.push_back(object->GetInstanceID());
}

void UnloadSceneGameObjects()
{
    std::vector<InstanceID> ids;
    CollectSceneGameObjects(ids);
    // Destroying one game object may take others with it, so each ID is looked up again and those
    // already gone are skipped.
    for (InstanceID id : ids)
        if (GameObject* gameObject = static_cast<GameObject*>(FindObjectByInstanceID(id)))
            DestroyGameObjectWithComponents(*gameObject);
}

void LoadLevelFileSynchronously(const char* levelPath, LoadAwakeQueue* awakeQueue)
{
    PersistentManager& persistent = GetPersistentManager();
    std::vector<int32_t> localIDs;
    std::vector<InstanceID> instanceIDs;
    persistent.LoadFileCompletelyThreaded(levelPath, localIDs, instanceIDs, -1, false, nullptr);
    // The local queue serves only when the caller passes none; a caller's queue receives the
    // loaded objects instead.
    LoadAwakeQueue ownQueue(kMemTempAlloc);
    LoadAwakeQueue& queue = awakeQueue != nullptr ? *awakeQueue : ownQueue;
    persistent.MoveThreadLoadedObjectsToQueue(queue);
    // Registration comes before the loop below, which finds the new objects by their IDs. Objects
    // left persistent would be passed over by CollectSceneGameObjects at the next unload.
    queue.RegisterObjectsInIDMap();
    // The scene's objects belong to the level, not to the file: they are active once
    // awake, and the next load unloads them.
    for (InstanceID id : instanceIDs)
        if (Object* object = FindObjectByInstanceID(id))
            if (IsDerivedFromClassID(object->GetClassID(), kClassGameObject) ||
                IsDerivedFromClassID(object->GetClassID(), kClassComponent))
                persistent.MakeObjectUnpersistent(id, false);
    ResolveLevelManagers(queue);
    persistent.AwakeQueueAfterThreadedLoad(queue);
    // PlayerLoadLevel does not run this upkeep itself, so whichever loader it uses has to.
    AfterLevelLoad();
}

// The order matters: kept flags are set before the unload and cleared right after it, and the
// level record changes before the new objects load, so code that runs while they awake already
// sees the new index. A negative index takes its name from pendingLevelName, so
// GetLevelPathAndAssetPath must have run first.
void PlayerLoadLevel(int levelIndex, const std::string& levelPath, LoadAwakeQueue* awakeQueue)
{
    AppShellLoopHooks& app = AppShellLoopHooksSlot().Table();
    LoadingLoopHooks& loading = LoadingLoopHooksSlot().Table();
    // 1. The on-screen keyboard.
    if (app.hideKeyboard)
        app.hideKeyboard();

    // 2. Drop the IDs of destroyed objects; the keep set holds each kept object once,
    // with everything it references.
    std::vector<InstanceID>& keepList = g_LevelState.keepList;
    // A set, because two kept objects may reference the same third one.
    std::set<InstanceID> keepSet;
    for (size_t i = 0; i < keepList.size();)
    {
        Object* object = DereferencePPtr(keepList[i]);
        if (object == nullptr)
        {
            // The last entry fills the gap and i stays put, so the moved entry is checked next.
            // With A, a dead ID, C and D, the list becomes A, D, C.
            keepList[i] = keepList.back();
            keepList.pop_back();
            continue;
        }
        CollectReferencedObjectIDs(object, keepSet);
        keepSet.insert(object->GetInstanceID());
        ++i;
    }
    // 3. Mark what is not marked yet.
    std::vector<InstanceID> marked;
    for (InstanceID id : keepSet)
    {
        Object* object = DereferencePPtr(id);
        if (object != nullptr && !IsKept(*object))
        {
            SetKept(*object, true);
            // Only objects flagged here are unflagged in step 6; one that already carried the flag
            // keeps it.
            marked.push_back(id);
        }
    }
    // 4. Video textures.
    if (IAudio* audio = GetIAudio())
        audio->PauseVideoTextures();
    // 5. The old level goes; marked objects survive.
    if (loading.unloadLevelObjects)
        loading.unloadLevelObjects();
    else
        UnloadSceneGameObjects();
    // Engine-wide callbacks of what the old level's end needs (an empty
    // physics scene is made again).
    InvokeCallbacks(LevelLoadedOrUnloadedCallbacksSlot());
    // 6. Unmark.
    for (InstanceID id : marked)
        if (Object* object = FindObjectByInstanceID(id))
            SetKept(*object, false);
    // 7. The level record.
    g_LevelState.currentLevelIndex = levelIndex;
    g_LevelState.loadedByName = false;
    if (levelIndex < 0)
    {
        g_LevelState.loadedByName = true;
        g_LevelState.loadedLevelName = g_LevelState.pendingLevelName;
        // Cleared once used, so the name cannot be taken for a later load.
        g_LevelState.pendingLevelName.clear();
    }
    // 8. The new level's objects (ends with AfterLevelLoad).
    if (loading.loadLevelObjects)
        loading.loadLevelObjects(levelPath.c_str(), awakeQueue);
    else
        LoadLevelFileSynchronously(levelPath.c_str(), awakeQueue);
    // 9. Scripts hear of it.
    MessageArgs args = MessageArgs::Int(levelIndex);
    // Sent when the new objects are loaded and awake, so they receive it along with the kept ones.
    // A streamed level is reported as -1.
    SendMessageToAllGameObjects(kOnLevelWasLoaded, args);
    // 10. Engine-wide callbacks of what the level's objects need once loaded.
    InvokeCallbacks(AfterLevelObjectsLoadedCallbacksSlot());
    // 11. Time since level load restarts.
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidLoadLevel();
}

void AfterLevelLoad()
{
    RenderTextureLoopHooks& renderTextures = RenderTextureLoopHooksSlot().Table();
    GuiLoopHooks& gui = GuiLoopHooksSlot().Table();
    ScriptLoopHooks& scripts = ScriptLoopHooksSlot().Table();
    ParticleLoopHooks& particles = ParticleLoopHooksSlot().Table();
    // 1. Unused-asset collection belongs to the object rules, not built yet.
    // 2. GUI text cache.
    if (gui.clearTextCache)
        gui.clearTextCache();
    // The layout cache has its own hook table and is cleared whether or not a GUI module filled
    // the one above.
    if (TextLayoutLoopHooks& text = TextLayoutLoopHooksSlot().Table(); text.clearCache)
        text.clearCache();
    // 3. Temporary render textures not used in this frame.
    if (renderTextures.renderBufferUpkeep)
        renderTextures.renderBufferUpkeep(0);
    // 4. Device state.
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
    // 5. Script heap.
    if (scripts.collectGarbage)
        scripts.collectGarbage();
    // 6. Particles as in a frame.
    if (particles.beginUpdate)
        particles.beginUpdate();
    // Begin and end run back to back here, while PlayerLoop puts LateUpdate and other steps
    // between them.
    if (particles.endUpdate)
        particles.endUpdate();
    // PlayerLoop passes the frame's delta time; zero here refreshes the emitters without time
    // passing for them.
    if (particles.updateLegacyEmitters)
        particles.updateLegacyEmitters(0.0f);
    // 7. The physics manager re-applies its settings.
    if (Object* physics = GetManagerFromContext(kPhysicsManager))
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    // 8. Delayed calls of the after-load pass.
    if (Object* delayed = GetManagerFromContext(kDelayedCallManager))
        static_cast<DelayedCallManager*>(delayed)->Update(0x10);
    // 9. The current quality level.
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(-1, false);
}
