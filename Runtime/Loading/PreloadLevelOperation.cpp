// The level operation's two halves and the main-thread level completions.
#include "Runtime/Loading/PreloadLevelOperation.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <mono/metadata/appdomain.h>
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Player/LevelState.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Loading/AssetBundle.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/PersistentManager.h"

namespace
{
// Loads levels, resource folders and bundle assets as queued operations with two halves. The
// static factories gather what to read and queue the operation; Perform then reads the objects
// away from the main thread, and IntegrateMainThread completes a level according to its mode. The
// awake queue carries a level's objects from one half to the other. Loads without a level path do
// not use it: their objects are integrated while Perform waits, and the operation is marked done
// there. Each level completion registers the objects by ID before it awakes them.
const float kLevelLoadedProgress = 0.9f;
const char* const kMainData = "mainData";
const int kAfterLevelLoadDelayedCalls = 0x10;

// Loads the awake queue's objects and closes the level file (kept when memory-backed).
void CompleteLevelFile(const std::string& levelPath, LoadAwakeQueue& queue)
{
    PersistentManager& persistentManager = GetPersistentManager();
    // The file is fetched only if its stream is already loaded; otherwise the pointer stays null
    // and there is nothing to close.
    SerializedFile* file = persistentManager.IsStreamLoaded(levelPath) ? persistentManager.GetSerializedFile(levelPath) : nullptr;
    if (file != nullptr && !file->IsMemoryBacked())
        persistentManager.UnloadStream(levelPath);
    // Runs after the unload, so objects awake with the stream of an ordinary level file already
    // closed.
    queue.AwakeAll(kDidLoadThreaded);
}

// Unlike CompleteSingleLevel, this removes the existing level managers itself, because
// UnloadPreviousLevel does not run in this mode. They must go before ResolveLevelManagers picks up
// those of the new level.
void CompleteFirstLevel(LoadAwakeQueue& queue)
{
    ResetPlatformInput();
    DestroyLevelManagers();
    queue.RegisterObjectsInIDMap();
    ResolveLevelManagers(queue);
    CompleteLevelFile(kMainData, queue);
    if (Object* manager = GetManagerPtrFromContext(kPhysicsManager))
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The after-load pass of the delayed calls, as after every level change.
    if (Object* delayed = GetManagerPtrFromContext(kDelayedCallManager))
        static_cast<DelayedCallManager*>(delayed)->Update(kAfterLevelLoadDelayedCalls);
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(-1, false);
}

// Terrain script components learn that the lightmaps they index moved by offset.
void ShiftTerrainLightmapIndices(LoadAwakeQueue& queue, int offset)
{
    // Relies on the queue's buckets still listing their items after AwakeAll; IntegrateMainThread
    // clears them only at the very end.
    for (const LoadAwakeQueue::Item& item : queue.GetBucket(LoadAwakeQueue::GetBucketForClassID(kClassMonoBehaviour)))
    {
        // Looked up by ID because the object may have been destroyed while the level awoke; null
        // and other types are skipped.
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(FindObjectByInstanceID(item.instanceID));
        if (behaviour == nullptr || behaviour->GetScriptClassName() != "Terrain")
            continue;
        ScriptingMethod method = behaviour->FindMethod("ShiftLightmapIndex");
        if (method.IsNull())
            continue;
        int argument = offset;
        behaviour->InvokeMethodOrCoroutine(method, BoxScriptingValue(mono_get_int32_class(), &argument));
    }
}

// Loaded renderers that use a lightmap point past the current ones.
void ShiftRendererLightmapIndices(LoadAwakeQueue& queue, int offset)
{
    for (const LoadAwakeQueue::Item& item : queue.GetBucket(LoadAwakeQueue::GetBucketForClassID(kClassRenderer)))
    {
        if (!IsDerivedFromClassID(item.classID, kClassRenderer))
            continue;
        Renderer* renderer = dynamic_cast<Renderer*>(FindObjectByInstanceID(item.instanceID));
        const int index = renderer != nullptr ? renderer->GetLightmapIndex() : -1;
        // Only indices from 0 up to, but not including, the constant are moved. With an offset of
        // 3, index 0 becomes 3 and 2 becomes 5, while -1, also used for a missing renderer, stays
        // untouched.
        if (index >= 0 && index < BaseRenderer::kLightmappedWithoutTextureIndex)
            renderer->SetLightmapIndex(index + offset);
    }
}

// The loaded lightmaps of an additive level are appended to the current ones; the
// loaded settings object never replaces them.
void ReconcileLightmaps(LoadAwakeQueue& queue)
{
    for (const LoadAwakeQueue::Item& item : queue.GetBucket(0))
    {
        if (item.object == nullptr || !IsDerivedFromClassID(item.classID, kClassLightmapSettings))
            continue;
        LightmapSettings* loaded = static_cast<LightmapSettings*>(FindObjectByInstanceID(item.instanceID));
        if (loaded == nullptr)
            return;
        LightmapSettings* current = GetLightmapSettingsPtr();
        // With no loaded lightmaps or no current settings there is nothing to append, but the
        // loaded object is still destroyed below.
        if (!loaded->GetLightmaps().empty() && current != nullptr && current != loaded)
        {
            // A different mode only causes a warning: the lightmaps are appended all the same and
            // the current mode stays.
            if (loaded->GetLightmapsMode() != current->GetLightmapsMode())
            {
                const char* currentName = GetLightmapsModeName(current->GetLightmapsMode());
                WarningString(
                    FormatString("The loaded level has a different lightmaps mode than the current one. Current: %s. "
                                 "Loaded: %s. Will use: %s.",
                                 currentName, GetLightmapsModeName(loaded->GetLightmapsMode()), currentName));
            }
            // Must be read before AppendLightmaps makes the list longer. With 2 current and 3
            // loaded lightmaps the offset is 2, so loaded indices 0 to 2 become 2 to 4, the places
            // the appended ones take. With an empty current list the indices already fit.
            const int offset = static_cast<int>(current->GetLightmaps().size());
            if (offset != 0)
            {
                ShiftRendererLightmapIndices(queue, offset);
                ShiftTerrainLightmapIndices(queue, offset);
            }
            current->AppendLightmaps(loaded->GetLightmaps());
        }
        DestroyObject(loaded);
        return;
    }
}

// Resolves no level managers and does not call AfterLevelLoad, since the running level keeps its
// own. ReconcileLightmaps comes last because it finds the loaded objects by instance ID, which
// needs the registration done first.
void CompleteAdditiveLevel(const std::string& levelPath, LoadAwakeQueue& queue)
{
    queue.RegisterObjectsInIDMap();
    CompleteLevelFile(levelPath, queue);
    ReconcileLightmaps(queue);
}
}

// Returns the local IDs to read from a level file, in the file's order. Global managers are left
// out in every mode; an additive load also drops the level managers. A file that does not open is
// logged and gives an empty list.
std::vector<int32_t> ListLevelObjects(const std::string& levelPath, bool additive)
{
    std::vector<int32_t> level;
    PersistentManager& persistentManager = GetPersistentManager();
    std::vector<int32_t> all;
    // Held until the class IDs have been read, because the file pointer belongs to the persistent
    // manager and is used throughout the loop.
    persistentManager.Lock();
    SerializedFile* file = persistentManager.GetSerializedFile(levelPath);
    if (file != nullptr)
        file->GetAllLoadableObjectIDs(all);
    else
        // The level's file exists (the level was resolved) but does not open: the
        // load would otherwise finish as a success with no objects.
        LogCorruptedFile(FormatString("Failed to read file '%s' because it is corrupted.", levelPath.c_str()), __LINE__);
    // When the file is null the list is empty, so the body never touches the null pointer.
    for (int32_t localID : all)
    {
        const int classID = file->GetClassID(localID);
        if (IsDerivedFromClassID(classID, kClassGlobalGameManager))
            continue;
        // Lightmap settings are let through because ReconcileLightmaps needs their lightmaps; it
        // destroys the object afterwards.
        if (additive && IsDerivedFromClassID(classID, kClassLevelGameManager) && classID != kClassLightmapSettings)
            continue;
        level.push_back(localID);
    }
    persistentManager.Unlock();
    return level;
}

PreloadLevelOperation::PreloadLevelOperation()
    : m_AwakeQueue(kMemTempAlloc)
{
}

// The caller receives a reference and gives it back with Release, as LoadFirstLevelAndWait does.
PreloadLevelOperation* PreloadLevelOperation::LoadLevel(const std::string& levelPath, const std::string& sharedAssetsPath,
                                                        int levelIndex, LevelLoadingMode mode, bool mustCompleteNextFrame)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    operation->m_LevelPath = levelPath;
    operation->m_SharedAssetsPath = sharedAssetsPath;
    operation->m_LevelIndex = levelIndex;
    operation->m_Mode = mode;
    operation->m_MustCompleteNextFrame = mustCompleteNextFrame;
    // Comes after all fields are set, since the operation may start on another thread as soon as
    // it is queued.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

PreloadLevelOperation* PreloadLevelOperation::LoadResourcesAsync(const std::string& path)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    ResourceManager* resources = GetResourceManagerPtr();
    // A set, so that a dependency shared by several resources is listed once.
    std::set<InstanceID> collected;
    if (resources != nullptr)
    {
        // An empty path selects all resources.
        ResourceManager::range found = path.empty() ? resources->GetAll() : resources->GetPathRange(path);
        for (ResourceManager::iterator it = found.first; it != found.second; ++it)
            resources->CollectDependencies(it->second.GetInstanceID(), collected);
    }
    if (collected.empty())
    {
        // Nothing to load, or no resource manager: the operation is finished without being queued,
        // so a caller waiting on it is not held up.
        operation->MarkDone();
        return operation;
    }
    operation->m_PreloadList.assign(collected.begin(), collected.end());
    operation->m_Mode = kLoadResources;
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

PreloadLevelOperation* PreloadLevelOperation::LoadAssetBundleAsset(AssetBundle& bundle, const std::string& name)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    std::set<InstanceID> collected;
    // The key is lower-cased before the lookup, and one name may match several assets; all of them
    // are loaded.
    AssetBundle::Range range = bundle.m_Container.equal_range(ToLowerResourcePath(name));
    for (AssetBundle::Container::iterator it = range.first; it != range.second; ++it)
    {
        collected.insert(it->second.asset.GetInstanceID());
        // Clamps the asset's slice to the preload table, with the sum made in 64 bits. Index 4 and
        // size 3 give entries 4, 5 and 6, but only 4 and 5 if the table has 6 entries; index -1
        // and size 2 give only entry 0.
        const int64_t begin = std::max<int64_t>(it->second.preloadIndex, 0);
        const int64_t end = int64_t(it->second.preloadIndex) + int64_t(it->second.preloadSize);
        for (int64_t i = begin; i < end && i < int64_t(bundle.m_PreloadTable.size()); ++i)
            collected.insert(bundle.m_PreloadTable[size_t(i)].GetInstanceID());
    }
    // ID 0 stands for a null reference. Without this, a bundle entry with nothing but null
    // references would be queued as if it had work to do.
    collected.erase(0);
    if (collected.empty())
    {
        operation->MarkDone();
        return operation;
    }
    operation->m_PreloadList.assign(collected.begin(), collected.end());
    operation->m_Mode = kLoadAssetBundleAsset;
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

namespace
{
// The read objects may be integrated now: a main thread waiting for the load goes on at once.
void WakePreloadingMainThread() { GetPreloadManager().WakeMainThread(); }
}

void PreloadLevelOperation::Perform()
{
    PersistentManager& persistentManager = GetPersistentManager();
    if (!m_SharedAssetsPath.empty())
    {
        const InstanceID id = persistentManager.GetInstanceIDFromPathAndLocalID(m_SharedAssetsPath, 1);
        // An object that is already in memory is reused; only a missing one is read.
        Object* object = FindObjectByInstanceIDLocked(id);
        if (object == nullptr)
            object = persistentManager.LoadObjectThreaded(id);
        // Object 1 may be absent or of another class; the load then goes on without a preload
        // list.
        if (object != nullptr && IsDerivedFromClassID(object->GetClassID(), kClassPreloadData))
        {
            for (const PPtr<Object>& asset : static_cast<PreloadData*>(object)->m_Assets)
                m_PreloadList.push_back(asset.GetInstanceID());
        }
    }

    std::vector<int32_t> levelObjects;
    // Listed before anything is read, so that the progress total below can include the level's
    // objects.
    if (!m_LevelPath.empty())
        levelObjects = ListLevelObjects(m_LevelPath, m_Mode == kLoadLevelAdditive);

    LoadProgress progress;
    progress.destination = GetProgressTarget();
    // Reading accounts for 0.9 of the progress, and the rest is left for the main-thread half.
    // With 30 preload entries and 70 level objects the total is 100.
    progress.weight = kLevelLoadedProgress;
    progress.total = static_cast<float>(m_PreloadList.size() + levelObjects.size());
    persistentManager.LoadObjectsThreaded(m_PreloadList.data(), static_cast<int>(m_PreloadList.size()), &progress);

    if (m_LevelPath.empty())
    {
        // Without a level there is nothing for IntegrateMainThread to complete, so the operation
        // ends here once the main thread has taken over the objects.
        persistentManager.WaitForIntegrationOfThreadLoadedObjects(&WakePreloadingMainThread);
        MarkDone();
        return;
    }

    std::vector<int32_t> sharedLocalIDs;
    std::vector<InstanceID> sharedIDs;
    persistentManager.LoadFileCompletelyThreaded(m_SharedAssetsPath, sharedLocalIDs, sharedIDs, -1, false, &progress);
    // The shared objects must be integrated before the level is read; otherwise the move into the
    // awake queue below could take them along with the level's own objects.
    persistentManager.WaitForIntegrationOfThreadLoadedObjects(&WakePreloadingMainThread);

    // Fresh instance IDs: the same level loaded twice yields distinct objects.
    std::vector<InstanceID> levelIDs;
    persistentManager.LoadFileCompletelyThreaded(m_LevelPath, levelObjects, levelIDs, static_cast<int>(levelObjects.size()), true,
                                                 &progress);
    // The level's objects are held back in the operation's queue, so they awake only in the
    // main-thread half, where a single load first removes the previous level.
    persistentManager.MoveThreadLoadedObjectsToQueue(m_AwakeQueue);
    // Sets the value directly, so it is right even if the counted reads did not reach it, for
    // instance with a total of 0.
    SetProgress(kLevelLoadedProgress);
}

void PreloadLevelOperation::IntegrateMainThread()
{
    switch (m_Mode)
    {
    case kLoadLevelSingle:
        // Goes through the player, whose load step runs UnloadPreviousLevel and then
        // CompleteSingleLevel with this queue.
        PlayerLoadLevel(m_LevelIndex, m_LevelPath, &m_AwakeQueue);
        break;
    case kLoadLevelAdditive:
        CompleteAdditiveLevel(m_LevelPath, m_AwakeQueue);
        break;
    case kLoadFirstLevel:
        CompleteFirstLevel(m_AwakeQueue);
        break;
    // Resource and bundle loads have no level to complete; Perform has already marked them done.
    default:
        break;
    }
    // Swapping with an empty vector also frees the memory, which clear() would keep while callers
    // still hold the operation.
    std::vector<InstanceID>().swap(m_PreloadList);
    m_AwakeQueue.Clear();
    // Last, so whoever waits for the operation sees the level complete.
    MarkDone();
}

void UnloadPreviousLevel()
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<Object*> gameObjects;
    FindAllDerivedObjects(kClassGameObject, &gameObjects, false);
    // A game object with either of these bits set survives the level change.
    const uint32_t keep = Object::kIsPersistentFlag | (4u << Object::kHideFlagsShift);
    // IDs are kept instead of pointers, because destroying one object can destroy others in the
    // list and leave their pointers dangling.
    std::vector<InstanceID> doomed;
    for (Object* object : gameObjects)
        if ((object->GetFlags() & keep) == 0)
            doomed.push_back(object->GetInstanceID());

    // Roots first: they take their hierarchies with them.
    for (InstanceID id : doomed)
    {
        GameObject* gameObject = static_cast<GameObject*>(FindObjectByInstanceID(id));
        if (gameObject == nullptr)
            continue;
        Transform* transform = static_cast<Transform*>(gameObject->QueryTransform());
        // A game object without a transform has no hierarchy and is treated as a root.
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyGameObjectWithComponents(*gameObject);
    }
    // Catches what the first pass left, such as a child to be destroyed whose parent survives.
    // Objects already gone with their root are no longer found by ID.
    for (InstanceID id : doomed)
        if (GameObject* gameObject = static_cast<GameObject*>(FindObjectByInstanceID(id)))
            DestroyGameObjectWithComponents(*gameObject);
    DestroyLevelManagers();

    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    PrintConsole("UnloadTime: %f ms\n", elapsed);
}

// Expects UnloadPreviousLevel to have run: nothing here destroys the old objects or level managers
// before the new ones are resolved.
void CompleteSingleLevel(const std::string& levelPath, LoadAwakeQueue& queue)
{
    ResetPlatformInput();
    queue.RegisterObjectsInIDMap();
    ResolveLevelManagers(queue);
    CompleteLevelFile(levelPath, queue);
    AfterLevelLoad();
}

void LoadFirstLevelAndWait()
{
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("mainData", "sharedassets0.assets", 0, kLoadFirstLevel, true);
    // Blocks until every queued operation is complete, not just this one. The reference is
    // released only afterwards.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
}
