// The global manager table: 22 slots of singleton managers (0-16 global, from
// the main data file; 17-21 per level), their loading and their checks.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Objects/Object.h"

class LoadAwakeQueue;

enum ManagerSlot
{
    kPlayerSettings = 0,
    kInputManager = 1,
    kTagManager = 2,
    kAudioManager = 3,
    kScriptMapper = 4,
    kMonoManager = 5,
    kGraphicsSettings = 6,
    kTimeManager = 7,
    kDelayedCallManager = 8,
    kPhysicsManager = 9,
    kBuildSettings = 10,
    kQualitySettings = 11,
    kResourceManager = 12,
    kNetworkManager = 13,
    kMasterServerInterface = 14,
    kNavMeshLayers = 15,
    kPhysics2DSettings = 16,
    kSceneSettings = 17,
    kRenderSettings = 18,
    kHaloManager = 19,
    kLightmapSettings = 20,
    kNavMeshSettings = 21,
    kGlobalManagerCount = 17,
    kManagerCount = 22,
};

struct ManagerContext
{
    Object* m_Managers[kManagerCount];
    int m_ManagerClassIDs[kManagerCount]; // -1: the class is not in this build
};

// Slots are 0..21; no range check.
inline Object* GetManagerFromContext(int slot);
Object* GetManagerPtrFromContext(int slot);
bool IsManagerLoaded(int slot);
void SetManagerInContext(int slot, Object* manager);
ManagerContext& GetManagerContext();
// The slot's class name.
const char* GetManagerSlotClassName(int slot);

// Looks the slots' class names up in the class registry.
void InitializeManagerContext();
// Fills the five preload slots from the main data file; error text, empty on success.
std::string PreloadGlobalManagers(const char* mainDataPath);
// Fills slots 0-16 (loaded or created from code) and validates; error text, empty on success.
std::string PlayerLoadGlobalManagers(const char* mainDataPath);
// Re-derives all 22 slots from the live managers; error text of the missing and doubled ones.
std::string ValidateGlobalManagers();
// After a level was read: awakens the queue's managers and re-derives the slots.
void ResolveLevelManagers(LoadAwakeQueue& queue);
void CollectLevelManagerIDs(std::vector<InstanceID>& ids);
void DestroyLevelManagers();
bool IsWorldPlaying();

// A manager in its (class ID, instance ID) pair of a file.
struct FileManagerEntry
{
    int classID;
    InstanceID instanceID;
};
// The global managers of the serialized file loaded for the path, sorted by class ID.
std::vector<FileManagerEntry> CollectFileManagers(const char* path);
Object* FindFileManager(const std::vector<FileManagerEntry>& managers, int classID);

inline Object* GetManagerFromContext(int slot) { return GetManagerContext().m_Managers[slot]; }
