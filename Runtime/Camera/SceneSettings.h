// SceneSettings (class 29, one per level): the level's baked occlusion data, a
// tome of the occlusion kit, with the renderer of each static object and the
// portal of each gate. The renderer scene builds its static nodes and its
// occlusion query from it at the next camera render after it changes.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"

namespace OcclusionKit
{
class Tome;
}
class Renderer;
class OcclusionPortal;

class SceneSettings : public LevelGameManager
{
    DECLARE_ENGINE_CLASS(SceneSettings, LevelGameManager)

public:
    SceneSettings(MemLabelId label, ObjectCreationMode mode);
    // The scene stops using the data first when it uses it.
    ~SceneSettings() override;

    DECLARE_OBJECT_SERIALIZE()
    // The next camera render rebuilds the scene's static nodes and occlusion query.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Class set-up and clean-up: the one renderer scene.
    static void InitializeClass();
    static void CleanupClass();

    // The loaded tome, or null (none, deprecated, or refused).
    const OcclusionKit::Tome* GetOcclusionData() const { return m_OcclusionData; }
    // Compared with the tome pointer to tell whether the scene uses this data.
    int32_t GetOcclusionCompanion() const { return m_OcclusionCompanion; }
    const std::vector<PPtr<Renderer>>& GetPVSObjectsArray() const { return m_PVSObjectsArray; }
    const std::vector<PPtr<OcclusionPortal>>& GetPVSPortalsArray() const { return m_PVSPortalsArray; }

    // Takes the bytes and the two lists as reading them from a level does.
    void SetOcclusionData(const std::vector<uint8_t>& bytes, const std::vector<PPtr<Renderer>>& objects,
                          const std::vector<PPtr<OcclusionPortal>>& portals);

private:
    // Frees the current tome (the scene lets go of it first) and loads the bytes.
    void LoadTome(const std::vector<uint8_t>& bytes);
    // Refuses a tome whose objects or gates name entries the two lists lack.
    void CheckTomeIndices();
    void FreeTome();

    OcclusionKit::Tome* m_OcclusionData = nullptr;
    int32_t m_OcclusionCompanion = 0;
    std::vector<PPtr<Renderer>> m_PVSObjectsArray;
    std::vector<PPtr<OcclusionPortal>> m_PVSPortalsArray;
};

SceneSettings* GetSceneSettingsPtr();

// Warnings and errors of the occlusion data.
extern const char* const kDeprecatedOcclusionMessage;
extern const char* const kDamagedOcclusionMessage;
