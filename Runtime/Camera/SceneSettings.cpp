// SceneSettings: reading and writing the occlusion data, the checks of its
// indices against the two lists, and telling the renderer scene when it changes.
#include "Runtime/Camera/SceneSettings.h"

#include "Platform/Occlusion/OcclusionKit.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/TransferImplementation.h"

const char* const kDeprecatedOcclusionMessage =
    "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";
const char* const kDamagedOcclusionMessage =
    "Occlusion culling data is damaged or names objects the level does not have; the level renders with frustum "
    "culling only. Please rebake the occlusion culling data.";

SceneSettings* GetSceneSettingsPtr() { return static_cast<SceneSettings*>(GetManagerFromContext(kSceneSettings)); }

SceneSettings::SceneSettings(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
{
}

SceneSettings::~SceneSettings() { FreeTome(); }

void SceneSettings::InitializeClass() { CreateRendererScene(); }

void SceneSettings::CleanupClass() { DestroyRendererScene(); }

// Can be called repeatedly, since a null tome returns at once. The companion value is left alone
// here because the check against the scene needs it.
void SceneSettings::FreeTome()
{
    if (m_OcclusionData == nullptr)
        return;
    RendererScene* scene = GetRendererScenePtr();
    // The scene has to be told before the tome is freed, while the pointer still identifies the
    // data it is using.
    if (scene != nullptr && scene->UsesOcclusionData(m_OcclusionData, m_OcclusionCompanion))
        scene->SetOcclusionDirty();
    OcclusionKit::Tome::Free(m_OcclusionData);
    m_OcclusionData = nullptr;
}

// The companion is reset after FreeTome, not before, or the scene would no longer recognise the
// old data as its own. Empty bytes mean no occlusion data and log nothing.
void SceneSettings::LoadTome(const std::vector<uint8_t>& bytes)
{
    FreeTome();
    m_OcclusionCompanion = 0;
    if (bytes.empty())
        return;
    OcclusionKit::TomeStatus status = OcclusionKit::kTomeLoaded;
    m_OcclusionData = OcclusionKit::Tome::Load(bytes.data(), bytes.size(), &status);
    if (status == OcclusionKit::kTomeDeprecated)
        WarningString(kDeprecatedOcclusionMessage);
    else if (status == OcclusionKit::kTomeDamaged)
        ErrorString(kDamagedOcclusionMessage);
}

// Objects and gates share one index range: objects come first, gates follow. With 5 objects and 2
// portals, objects may use 0 to 4 and gates 5 or 6; a gate with 7 gives 7 - 5 = 2, which is not
// below 2, and the whole tome is dropped. The two lists stay as they are.
void SceneSettings::CheckTomeIndices()
{
    if (m_OcclusionData == nullptr)
        return;
    const size_t objectCount = m_PVSObjectsArray.size();
    bool valid = true;
    for (int i = 0; valid && i < m_OcclusionData->GetObjectCount(); ++i)
        valid = m_OcclusionData->GetObjectUserIndex(i) < objectCount;
    for (int i = 0; valid && i < m_OcclusionData->GetGateCount(); ++i)
    {
        const uint32_t user = m_OcclusionData->GetGateUserIndex(i);
        // The first comparison guards the unsigned subtraction, which would wrap for an index
        // below objectCount.
        valid = user >= objectCount && user - objectCount < m_PVSPortalsArray.size();
    }
    if (valid)
        return;
    ErrorString(kDamagedOcclusionMessage);
    FreeTome();
}

// The order of the fields is the stored layout, and their names are the keys, so changing either
// affects existing levels. The tome is read before the two lists, hence its indices can be checked
// only at the end.
template<class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    std::vector<uint8_t> bytes;
    // Without a loaded tome an empty array is written, so data refused on loading is not written
    // back.
    if (transfer.IsWriting() && m_OcclusionData != nullptr)
        bytes.assign(m_OcclusionData->GetData(), m_OcclusionData->GetData() + m_OcclusionData->GetSize());
    transfer.Transfer(bytes, "m_PVSData");
    transfer.Align();
    if (transfer.IsReading())
        LoadTome(bytes);
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
    if (transfer.IsReading())
        CheckTomeIndices();
}

IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)
IMPLEMENT_ENGINE_CLASS(SceneSettings)

void SceneSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (RendererScene* scene = GetRendererScenePtr())
        scene->SetOcclusionDirty();
}

void SceneSettings::SetOcclusionData(const std::vector<uint8_t>& bytes, const std::vector<PPtr<Renderer>>& objects,
                                     const std::vector<PPtr<OcclusionPortal>>& portals)
{
    // Same sequence as reading: load, replace both lists, then check against the new lists.
    LoadTome(bytes);
    m_PVSObjectsArray = objects;
    m_PVSPortalsArray = portals;
    CheckTomeIndices();
    // FreeTome marks the scene only when it was using the old tome; this call also covers a level
    // that had none before, and changed lists.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->SetOcclusionDirty();
}
