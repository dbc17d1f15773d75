// The quality levels: defaults, clamping, the current level and its application.
#include "Runtime/Settings/QualitySettings.h"

#include <algorithm>
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
const uint32_t kQualityMetaFlag = 0x800;
// AwakeFromLoad reads the chosen level under this key and SetCurrentIndex writes it. Changing the
// text would orphan choices already stored.
const char* const kQualityPreferenceKey = "NorvaGraphicsQuality";

// Limits a value to 1, 2 or 4, used for both shadow cascades and blend weights. Out-of-range
// values go to the nearest end and 3 drops to 2: 0 gives 1, 3 gives 2, 9 gives 4.
int ClampToOneTwoFour(int value)
{
    value = std::clamp(value, 1, 4);
    return value == 3 ? 2 : value;
}
}

// These slots let other modules receive the settings without this code depending on them. Each
// function pointer is tested before it is called, so a module that is absent is simply skipped.
NORVA_DEFINE_HOOK_SLOT(QualityTextureTargetsSlot, QualityTextureTargets, "QualityTextureTargets", "textures")
NORVA_DEFINE_HOOK_SLOT(QualityLODTargetsSlot, QualityLODTargets, "QualityLODTargets", "camera")
NORVA_DEFINE_HOOK_SLOT(QualityScreenTargetsSlot, QualityScreenTargets, "QualityScreenTargets", "rendering")

NORVA_DEFINE_HOOK_SLOT(QualityPreferenceStoreSlot, QualityPreferenceStore, "QualityPreferenceStore", "appshell")

template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    // The order of the fields and both Align calls fix the layout of a stored level, so it must
    // match the data already written.
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", kQualityMetaFlag);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kQualityMetaFlag);
    transfer.Transfer(shadows, "shadows", kQualityMetaFlag);
    transfer.Transfer(shadowResolution, "shadowResolution", kQualityMetaFlag);
    transfer.Transfer(shadowProjection, "shadowProjection", kQualityMetaFlag);
    transfer.Transfer(shadowCascades, "shadowCascades", kQualityMetaFlag);
    transfer.Transfer(shadowDistance, "shadowDistance", kQualityMetaFlag);
    transfer.Transfer(blendWeights, "blendWeights", kQualityMetaFlag);
    transfer.Transfer(textureQuality, "textureQuality", kQualityMetaFlag);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kQualityMetaFlag);
    transfer.Transfer(antiAliasing, "antiAliasing", kQualityMetaFlag);
    transfer.Transfer(softParticles, "softParticles", kQualityMetaFlag);
    transfer.Transfer(softVegetation, "softVegetation", kQualityMetaFlag | 0x1);
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kQualityMetaFlag);
    transfer.Transfer(lodBias, "lodBias", kQualityMetaFlag);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kQualityMetaFlag);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kQualityMetaFlag);
    transfer.Align();
}

std::vector<QualitySetting> MakeDefaultQualityLevels()
{
    // The rows below are filled by position, so this member order must match their columns
    // exactly; many neighbours are ints, and a swap would compile unnoticed.
    struct Row
    {
        const char* name;
        int pixelLights, shadows, shadowResolution, cascades;
        float shadowDistance;
        int blendWeights, textureQuality, anisotropic, antiAliasing;
        bool softParticles, softVegetation;
        int vSync;
        float lodBias;
        int raycastBudget;
    };
    // The position of a row matters: Reset, CheckConsistency and GetCurrent all take index 3,
    // "Good", as the default. Inserting a row before it would change that default.
    const Row rows[] = {
        {"Fastest", 0, 0, 0, 1, 15.0f, 1, 1, 0, 0, false, false, 0, 0.3f, 4},
        {"Fast", 0, 0, 0, 1, 20.0f, 2, 0, 0, 0, false, false, 0, 0.4f, 16},
        {"Simple", 1, 1, 0, 1, 20.0f, 2, 0, 1, 0, false, false, 0, 0.7f, 64},
        {"Good", 2, 2, 1, 2, 40.0f, 2, 0, 1, 0, false, true, 1, 1.0f, 256},
        {"Beautiful", 3, 2, 2, 2, 70.0f, 4, 0, 2, 2, true, true, 1, 1.5f, 1024},
        {"Fantastic", 4, 2, 2, 4, 150.0f, 4, 0, 2, 2, true, true, 1, 2.0f, 4096},
    };
    std::vector<QualitySetting> levels;
    for (const Row& row : rows)
    {
        // shadowProjection and maximumLODLevel have no column, so they keep the initial values of
        // QualitySetting.
        QualitySetting level;
        level.name = row.name;
        level.pixelLightCount = row.pixelLights;
        level.shadows = row.shadows;
        level.shadowResolution = row.shadowResolution;
        level.shadowCascades = row.cascades;
        level.shadowDistance = row.shadowDistance;
        level.blendWeights = row.blendWeights;
        level.textureQuality = row.textureQuality;
        level.anisotropicTextures = row.anisotropic;
        level.antiAliasing = row.antiAliasing;
        level.softParticles = row.softParticles;
        level.softVegetation = row.softVegetation;
        level.vSyncCount = row.vSync;
        level.lodBias = row.lodBias;
        level.particleRaycastBudget = row.raycastBudget;
        levels.push_back(level);
    }
    return levels;
}

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings = MakeDefaultQualityLevels();
    // Index 3 is "Good" in the list just built.
    m_CurrentQuality = 3;
}

// Brings every level and the current index into range. Code that indexes m_QualitySettings relies
// on what this leaves behind: at least one level, and an index that points at one.
void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    // A list loaded empty gets the single level "Good". Without it the upper bound of the index
    // clamp at the end would be -1, below its lower bound, which std::clamp does not allow.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultQualityLevels()[3]);
    for (QualitySetting& level : m_QualitySettings)
    {
        level.pixelLightCount = std::max(level.pixelLightCount, 0);
        level.shadows = std::clamp(level.shadows, 0, 2);
        level.shadowResolution = std::clamp(level.shadowResolution, 0, 3);
        level.shadowProjection = std::clamp(level.shadowProjection, 0, 1);
        level.shadowCascades = ClampToOneTwoFour(level.shadowCascades);
        const int aa = level.antiAliasing;
        // Rounds down to a supported sample count of 0, 2, 4 or 8: 1 gives 0, 3 gives 2, 6 gives 4
        // and 16 gives 8. Negative values give 0.
        level.antiAliasing = aa <= 1 ? 0 : aa <= 3 ? 2 : aa <= 7 ? 4 : 8;
        // NaN fails the comparison and becomes 0 as well.
        if (!(level.shadowDistance >= 0.0f))
            level.shadowDistance = 0.0f;
        level.blendWeights = ClampToOneTwoFour(level.blendWeights);
        level.textureQuality = std::clamp(level.textureQuality, 0, 10);
        level.anisotropicTextures = std::clamp(level.anisotropicTextures, 0, 3);
        level.vSyncCount = std::clamp(level.vSyncCount, 0, 2);
        // The negated test catches NaN here too, along with negative values.
        if (!(level.lodBias > 0.0f))
            level.lodBias = 0.0f;
        level.maximumLODLevel = std::clamp(level.maximumLODLevel, 0, 7);
    }
    // Comes last because the list may have grown from empty above.
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, GetLevelCount() - 1);
}

// The loaded values are repaired first, then the stored preference replaces the loaded index, and
// only then is the level applied.
void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    CheckConsistency();
    const QualityPreferenceStore& store = QualityPreferenceStoreSlot().Table();
    // The loaded index serves as the fallback passed to the store, and is used directly when no
    // store is present.
    const int stored = store.getInteger != nullptr ? store.getInteger(kQualityPreferenceKey, m_CurrentQuality) : m_CurrentQuality;
    // The stored number may come from a build with more levels, so it is limited again: with six
    // levels, 9 becomes 5, and a negative value becomes 0.
    m_CurrentQuality = stored < 0 ? 0 : std::min(stored, GetLevelCount() - 1);
    // A previous index of -1 means there is no level to compare with, so no resolution request is
    // made while loading.
    ApplySettings(-1, false);
}

// Needs a non-empty list, as CheckConsistency leaves it, for the clamp to have valid bounds.
void QualitySettings::SetCurrentIndex(int index, bool applyExpensiveChanges)
{
    index = std::clamp(index, 0, GetLevelCount() - 1);
    // Saved before the index changes, since ApplySettings compares the old level with the new one.
    const int previous = m_CurrentQuality;
    m_CurrentQuality = index;
    // The clamped index is stored, not the requested one, so the preference matches the level in
    // use.
    if (void (*setInteger)(const char*, int) = QualityPreferenceStoreSlot().Table().setInteger)
        setInteger(kQualityPreferenceKey, index);
    ApplySettings(previous, applyExpensiveChanges);
}

// Passes the current level to the texture and LOD hooks. The shadow, light and blend weight fields
// are not sent anywhere from here; they are only held in the level.
void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    const QualitySetting& level = GetCurrent();
    const QualityTextureTargets& textures = QualityTextureTargetsSlot().Table();
    const QualityLODTargets& lod = QualityLODTargetsSlot().Table();
    if (textures.setAnisotropicFiltering != nullptr)
        textures.setAnisotropicFiltering(level.anisotropicTextures);
    if (textures.setMasterTextureLimit != nullptr)
        textures.setMasterTextureLimit(level.textureQuality, true);
    if (lod.setLODBias != nullptr)
        lod.setLODBias(level.lodBias);
    int maximumLOD = level.maximumLODLevel;
    // While the world plays, the level's value cannot go below m_StrippedMaximumLODLevel: with 0
    // in the level and 2 stripped, 2 is sent. The level itself is not altered.
    if (IsWorldPlaying())
        maximumLOD = std::max(maximumLOD, m_StrippedMaximumLODLevel);
    if (lod.setMaximumLODLevel != nullptr)
        lod.setMaximumLODLevel(maximumLOD);
    if (applyExpensiveChanges && previousIndex >= 0 && previousIndex < GetLevelCount())
    {
        const QualitySetting& previous = m_QualitySettings[previousIndex];
        // Only these two fields call for a new resolution request. Going from "Good" to
        // "Beautiful" changes antiAliasing from 0 to 2 and triggers it; "Beautiful" to "Fantastic"
        // keeps 2 and 1 and does not.
        if (previous.antiAliasing != level.antiAliasing || previous.vSyncCount != level.vSyncCount)
            ApplyExpensiveChanges();
    }
}

// Asks the screen module to request the current resolution again, which is how a changed
// antiAliasing or vSyncCount is passed on; the values themselves are not arguments.
void QualitySettings::ApplyExpensiveChanges()
{
    if (QualityScreenTargets& screen = QualityScreenTargetsSlot().Table(); screen.requestCurrentResolution != nullptr)
        screen.requestCurrentResolution();
}

std::vector<std::string> QualitySettings::GetQualitySettingsNames() const
{
    std::vector<std::string> names;
    for (const QualitySetting& level : m_QualitySettings)
        names.push_back(level.name);
    return names;
}

// The writable access. It repairs an empty list first so that there is a real level to change, and
// the reference stays valid only while the list is not rebuilt.
QualitySetting& QualitySettings::Current()
{
    if (m_QualitySettings.empty())
        CheckConsistency();
    return m_QualitySettings[m_CurrentQuality];
}

// The read-only access cannot repair the list, so for an empty one it answers a shared "Good"
// level, built on first need and kept for the rest of the run.
const QualitySetting& QualitySettings::GetCurrent() const
{
    if (m_QualitySettings.empty())
    {
        static const QualitySetting s_Good = MakeDefaultQualityLevels()[3];
        return s_Good;
    }
    return m_QualitySettings[m_CurrentQuality];
}

// This setter and the next clamp the value themselves and skip ApplySettings, which forwards no
// shadow field.
void QualitySettings::SetShadowProjection(int value) { Current().shadowProjection = std::clamp(value, 0, 1); }

void QualitySettings::SetShadowCascades(int value) { Current().shadowCascades = ClampToOneTwoFour(value); }

// The field must be a reference into a level of m_QualitySettings, because the new value is
// clamped and sent on through that list.
template<class T>
void QualitySettings::SetAndApply(T& field, T value)
{
    // Compares the raw value, before clamping. Setting textureQuality to 20 when it is already 10
    // therefore passes this test, is clamped back to 10 and is applied again.
    if (field == value)
        return;
    field = value;
    CheckConsistency();
    ApplySettings(-1, false);
}
// The template's body is visible only in this source file, so callers elsewhere link against these
// two instances; another field type needs its own line here.
template void QualitySettings::SetAndApply<int>(int&, int);
template void QualitySettings::SetAndApply<float>(float&, float);

// Goes straight to ApplyExpensiveChanges, since ApplySettings requests a resolution only when it
// compares two levels. The value is clamped to 0..2 before the request.
void QualitySettings::SetVSyncCount(int value)
{
    if (Current().vSyncCount == value)
        return;
    Current().vSyncCount = value;
    CheckConsistency();
    ApplyExpensiveChanges();
}

// Works like SetVSyncCount, with the value rounded by CheckConsistency: a request for 3 is stored
// as 2 before the resolution is requested.
void QualitySettings::SetAntiAliasing(int value)
{
    if (Current().antiAliasing == value)
        return;
    Current().antiAliasing = value;
    CheckConsistency();
    ApplyExpensiveChanges();
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    // The levels hold no object references, so a remap pass has nothing to visit beyond the base
    // class.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    // The index is read before the list it points into, so it cannot be checked here;
    // AwakeFromLoad does that once both are loaded.
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kQualityMetaFlag);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", kQualityMetaFlag);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)
IMPLEMENT_ENGINE_CLASS(QualitySettings)

QualitySettings* GetQualitySettingsPtr() { return static_cast<QualitySettings*>(GetManagerFromContext(kQualitySettings)); }

// Requires the manager to exist; the pointer form is the one that can report its absence.
QualitySettings& GetQualitySettings() { return *GetQualitySettingsPtr(); }
