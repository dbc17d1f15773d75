// The level operation: reads a level's shared assets and objects on the loading
// thread and finishes the level on the main thread by its mode. Without a level
// path it only reads a preload list (resources, asset-bundle assets).
#pragma once

#include <string>
#include <vector>
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Serialization/AwakeFromLoadQueue.h"

class AssetBundle;

enum LevelLoadingMode
{
    kLoadLevelSingle = 0,
    kLoadLevelAdditive = 1,
    kLoadFirstLevel = 2,
    kLoadAssetBundleAsset = 3,
    kLoadResources = 6,
};

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    // Queued on the preload manager; the caller keeps the returned reference.
    static PreloadLevelOperation* LoadLevel(const std::string& levelPath, const std::string& sharedAssetsPath, int levelIndex,
                                            LevelLoadingMode mode, bool mustCompleteNextFrame);
    // The resources under the path (all for an empty path) with their dependencies; an
    // operation that is done already when there are none.
    static PreloadLevelOperation* LoadResourcesAsync(const std::string& path);
    // The bundle's assets of the name (lower-cased) with their preload ranges; an
    // operation that is done already when there are none.
    static PreloadLevelOperation* LoadAssetBundleAsset(AssetBundle& bundle, const std::string& name);

    PreloadLevelOperation();

    void Perform() override;
    void IntegrateMainThread() override;
    bool NeedsMainThreadIntegration() override { return !m_LevelPath.empty(); }
    bool GetMustCompleteNextFrame() override { return m_MustCompleteNextFrame; }
    bool GetAllowSceneActivation() override { return m_AllowSceneActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow); }

    int GetLevelIndex() const { return m_LevelIndex; }
    LevelLoadingMode GetMode() const { return m_Mode; }
    const std::vector<InstanceID>& GetPreloadList() const { return m_PreloadList; }

private:
    std::atomic<bool> m_AllowSceneActivation{true};
    std::vector<InstanceID> m_PreloadList;
    int m_LevelIndex = -1;
    std::string m_LevelPath;
    std::string m_SharedAssetsPath;
    LevelLoadingMode m_Mode = kLoadLevelSingle;
    bool m_MustCompleteNextFrame = false;
    LoadAwakeQueue m_AwakeQueue;
};

// The level's objects of a file, in file order: no global managers, and in the
// additive mode no level managers except the lightmap settings.
std::vector<int32_t> ListLevelObjects(const std::string& levelPath, bool additive);

// Main-thread halves of a level change, called by the player's level load step.
// Destroys the old level's game objects (all but the persistent ones and those with hide
// flag 4) and level managers, and prints the time it took.
void UnloadPreviousLevel();
// The second half of a single-level load, after the old level was destroyed; ends
// with the player's upkeep after a level load.
void CompleteSingleLevel(const std::string& levelPath, LoadAwakeQueue& queue);
// Start-up's first level: queued as level 0 and waited for.
void LoadFirstLevelAndWait();
