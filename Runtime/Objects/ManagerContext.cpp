// The global manager table: slot assignment, preloading and loading of the
// global managers from the main data file, validation, and level managers.
#include "Runtime/Objects/ManagerContext.h"

#include <algorithm>
#include <map>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Serialization/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Objects/ClassIDs.h"

namespace
{
// Maps each slot to a class ID and a live manager, and every function below reads or rewrites that
// one table. InitializeManagerContext has to run first: it decides which slots exist, and the
// loaders and validators skip or reject a slot whose class ID is -1. The global slots are then
// filled from the main data file, or from a factory when the file has none, and checked against
// the objects in memory. Each level load later rebuilds the whole table from the live managers,
// once those in the queue have been awakened.
ManagerContext g_ManagerContext = {};
// One in this player; callers keep edit-mode branches for 0.
const uint8_t g_IsWorldPlaying = 1;

// Position is the slot number, so the order must match the slot constants: "GraphicsSettings" at
// index 6 is what slot 6 resolves to. An entry inserted in the middle would give all later slots
// another class.
const char* const kManagerClassNames[kManagerCount] = {
    "PlayerSettings",   "InputManager",      "TagManager",      "AudioManager",       "ScriptMapper",
    "MonoManager",      "GraphicsSettings",  "TimeManager",     "DelayedCallManager", "PhysicsManager",
    "BuildSettings",    "QualitySettings",   "ResourceManager", "NetworkManager",     "MasterServerInterface",
    "NavMeshLayers",    "Physics2DSettings", "SceneSettings",   "RenderSettings",     "HaloManager",
    "LightmapSettings", "NavMeshSettings",
};

// PreloadGlobalManagers walks this with a literal 5, so the two change together.
const int kPreloadSlots[5] = {kPlayerSettings, kInputManager, kBuildSettings, kGraphicsSettings, kQualitySettings};

// Produces, resets, awakens and names a manager of the class; null when the class has no factory.
Object* CreateManagerFromCode(int classID)
{
    Object* manager = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (manager == nullptr)
        return nullptr;
    // No file data fills this object, so Reset supplies its values before the awake reads them.
    manager->Reset();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    manager->SetName(ClassIDToString(classID).c_str());
    return manager;
}
}

// The slot is not range-checked: it must lie in 0 to kManagerCount - 1. Null means the slot is
// absent or has not been filled.
Object* GetManagerPtrFromContext(int slot) { return g_ManagerContext.m_Managers[slot]; }

bool IsManagerLoaded(int slot) { return g_ManagerContext.m_Managers[slot] != nullptr; }

void SetManagerInContext(int slot, Object* manager) { g_ManagerContext.m_Managers[slot] = manager; }

ManagerContext& GetManagerContext() { return g_ManagerContext; }

const char* GetManagerSlotClassName(int slot) { return kManagerClassNames[slot]; }

bool IsWorldPlaying() { return g_IsWorldPlaying != 0; }

void InitializeManagerContext()
{
    // A manager whose module is not in this build has a name but no factory:
    // its slot is absent, so loading skips it instead of asking for it.
    for (int slot = 0; slot < kManagerCount; slot++)
    {
        const int classID = StringToClassIDCStr(kManagerClassNames[slot]);
        const RTTI* rtti = classID >= 0 ? GetClassRTTI(classID) : nullptr;
        // Both an unknown name and a class without a factory end up as -1, the one value later
        // code tests.
        g_ManagerContext.m_ManagerClassIDs[slot] = rtti != nullptr && rtti->factory != nullptr ? classID : -1;
    }
}

std::vector<FileManagerEntry> CollectFileManagers(const char* path)
{
    std::vector<FileManagerEntry> managers;
    PersistentManager* persistent = GetPersistentManagerPtr();
    if (persistent == nullptr)
        return managers;
    // Held until the last local ID has been mapped to an instance ID; there is no return in
    // between, so the unlock below is reached on the normal path.
    persistent->Lock();
    if (SerializedFile* file = persistent->GetSerializedFile(path))
    {
        std::vector<int32_t> objects;
        file->GetAllLoadableObjectIDs(objects);
        for (int32_t localID : objects)
        {
            const int classID = file->GetClassID(localID);
            if (classID >= 0 && IsDerivedFromClassID(classID, kClassGlobalGameManager))
                managers.push_back({classID, persistent->GetInstanceIDFromPathAndLocalID(path, localID)});
        }
    }
    persistent->Unlock();
    // By class ID only; equal class IDs keep no defined order.
    std::sort(managers.begin(), managers.end(),
              [](const FileManagerEntry& a, const FileManagerEntry& b) { return a.classID < b.classID; });
    return managers;
}

Object* FindFileManager(const std::vector<FileManagerEntry>& managers, int classID)
{
    // Relies on the sort in CollectFileManagers. The search stops at the first entry not below
    // classID, so the next test must reject a near miss: with classes 3, 7, 7, asking for 7 gives
    // index 1, while asking for 5 also stops there and returns null. The match is exact; an entry
    // of a derived class is not found.
    auto found = std::lower_bound(managers.begin(), managers.end(), classID,
                                  [](const FileManagerEntry& entry, int id) { return entry.classID < id; });
    if (found == managers.end() || found->classID != classID)
        return nullptr;
    Object* manager = DereferencePPtr(found->instanceID);
    if (manager == nullptr || !IsDerivedFromClassID(manager->GetClassID(), kClassObject))
        return nullptr;
    return manager;
}

// Returns an empty string on success. The first failure ends the loop, leaving the slots before it
// filled and those after it untouched.
std::string PreloadGlobalManagers(const char* mainDataPath)
{
    const std::vector<FileManagerEntry> managers = CollectFileManagers(mainDataPath);
    for (int i = 0; i < 5; i++)
    {
        const int slot = kPreloadSlots[i];
        const int classID = g_ManagerContext.m_ManagerClassIDs[slot];
        // An absent slot is not skipped here: the list holds no negative class IDs, so -1 finds
        // nothing and the preload reports an error.
        Object* manager = FindFileManager(managers, classID);
        g_ManagerContext.m_Managers[slot] = manager;
        if (manager == nullptr || !IsDerivedFromClassID(manager->GetClassID(), classID))
            return FormatString("Could..... not preload global game manager #%i   i=%i", slot, i);
    }
    return std::string();
}

std::string PlayerLoadGlobalManagers(const char* mainDataPath)
{
    const std::vector<FileManagerEntry> managers = CollectFileManagers(mainDataPath);
    for (int slot = 0; slot < kGlobalManagerCount; slot++)
    {
        const int classID = g_ManagerContext.m_ManagerClassIDs[slot];
        if (classID == -1)
        {
            g_ManagerContext.m_Managers[slot] = nullptr;
            continue;
        }
        Object* manager = FindFileManager(managers, classID);
        if (manager == nullptr)
        {
            // A class whose code is not linked has no factory: the slot stays empty
            // and validation names it.
            manager = CreateManagerFromCode(classID);
            if (manager != nullptr)
                PrintConsole("Loading manager failed, creating from code %d\n", classID);
        }
        g_ManagerContext.m_Managers[slot] = manager;
    }

    // Replaces the pointers stored above with what a search of the live objects finds, so a
    // manager made from code counts just like one read from the file.
    const std::string error = ValidateGlobalManagers();
    if (!error.empty())
        return FormatString("PlayerLoadGlobalManagers: %s\n", error.c_str());

    // Reached only when validation found exactly one manager for each global slot that is present.
    if (PersistentManager* persistent = GetPersistentManagerPtr())
        persistent->PrepareForGlobalManagers();
    else
        ResetInstanceIDCounter();
    return std::string();
}

std::string ValidateGlobalManagers()
{
    std::vector<Object*> found;
    FindAllDerivedObjects(kClassGameManager, &found, false);
    std::string error;
    for (int slot = 0; slot < kManagerCount; slot++)
    {
        // Cleared before any test, so an absent, missing or duplicated manager leaves null rather
        // than an old pointer.
        g_ManagerContext.m_Managers[slot] = nullptr;
        const int classID = g_ManagerContext.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        Object* match = nullptr;
        int count = 0;
        for (Object* object : found)
        {
            // Derived classes count too, unlike the exact match in FindFileManager.
            if (IsDerivedFromClassID(object->GetClassID(), classID))
            {
                if (count == 0)
                    match = object;
                count++;
            }
        }
        // With one match the slot is filled; with none or several it stays null. Only slots below
        // kGlobalManagerCount add to the error, since level managers may not be there yet.
        if (count == 1)
            g_ManagerContext.m_Managers[slot] = match;
        else if (slot < kGlobalManagerCount)
            error += (count == 0 ? " Missing " : " Too many instances of ") + ClassIDToString(classID);
    }
    return error;
}

void ResolveLevelManagers(LoadAwakeQueue& queue)
{
    // The queue's first bucket holds the managers of the level just read.
    const std::vector<LoadAwakeQueue::Item> managers = queue.GetBucket(0);
    // Walks a copy of the bucket, so an awake that changes the queue cannot invalidate the loop.
    // The table is rebuilt only afterwards: these awakes still see the previous slots.
    for (const LoadAwakeQueue::Item& item : managers)
        if (Object* object = DereferencePPtr(item.instanceID))
            object->AwakeFromLoad(kDidLoadThreaded);
    queue.ClearBucket(0);

    std::vector<Object*> found;
    FindAllDerivedObjects(kClassGameManager, &found, false);
    std::map<int, std::vector<Object*>> byClass;
    for (Object* object : found)
        byClass[object->GetClassID()].push_back(object);
    // Sorted by address, so the front taken below is the lowest one in memory, not the first
    // loaded.
    for (auto& group : byClass)
        std::sort(group.second.begin(), group.second.end());

    for (int slot = 0; slot < kManagerCount; slot++)
    {
        g_ManagerContext.m_Managers[slot] = nullptr;
        const int classID = g_ManagerContext.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        // Looks up the exact class, whereas ValidateGlobalManagers accepts derived ones.
        auto group = byClass.find(classID);
        if (group == byClass.end() || group->second.empty())
        {
            g_ManagerContext.m_Managers[slot] = CreateManagerFromCode(classID);
            continue;
        }
        if (group->second.size() > 1)
            ErrorString(std::string("Multiple managers are loaded of type: ") + ClassIDToString(classID));
        // Duplicates are reported but the slot is still filled, where validation would leave it
        // null.
        g_ManagerContext.m_Managers[slot] = group->second.front();
    }
}

// Appends to ids without clearing it; the class test keeps global managers out.
void CollectLevelManagerIDs(std::vector<InstanceID>& ids)
{
    for (int slot = 0; slot < kManagerCount; slot++)
    {
        Object* manager = g_ManagerContext.m_Managers[slot];
        if (manager != nullptr && IsDerivedFromClassID(manager->GetClassID(), kClassLevelGameManager))
            ids.push_back(manager->GetInstanceID());
    }
}

void DestroyLevelManagers()
{
    std::vector<InstanceID> ids;
    CollectLevelManagerIDs(ids);
    ComponentServices& services = GetComponentServices();
    if (services.destroyObjectHighLevel == nullptr)
        return;
    // Each ID is looked up at its own turn, so no object pointer is held while earlier managers
    // are destroyed.
    for (InstanceID id : ids)
        services.destroyObjectHighLevel(FindObjectByInstanceID(id), false);
}
