// The quality settings (class 47, global manager slot 11): named quality levels
// and the current one, remembered in the preference "NorvaGraphicsQuality".
#pragma once

#include <string>
#include <vector>
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialization/TransferBase.h"

struct QualitySetting
{
    std::string name = "Fastest";
    int pixelLightCount = 0;
    int shadows = 0;
    int shadowResolution = 0;
    int shadowProjection = 1;
    int shadowCascades = 1;
    float shadowDistance = 15.0f;
    int blendWeights = 1;
    int textureQuality = 1;
    int anisotropicTextures = 0;
    int antiAliasing = 0;
    int vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    float lodBias = 0.3f;
    int maximumLODLevel = 0;
    int particleRaycastBudget = 4;

    static const char* GetTypeString() { return "QualitySettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template<>
struct SerializeTraits<QualitySetting>
{
    static const char* GetTypeString() { return "QualitySettings"; }
    // The name's length word and fifteen 4-byte fields with the two bools aligned.
    static constexpr uint32_t kMinimumBinarySize = 4 + 15 * 4;
    template<class TransferFunction>
    static void Transfer(QualitySetting& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// What applying a quality level reaches outside this class, one slot per
// provider module. Calls a provider left empty are skipped.
struct QualityTextureTargets
{
    void (*setAnisotropicFiltering)(int mode) = nullptr;
    void (*setMasterTextureLimit)(int limit, bool reloadTextures) = nullptr;
};
HookSlot<QualityTextureTargets>& QualityTextureTargetsSlot(); // "textures"

struct QualityLODTargets
{
    void (*setLODBias)(float bias) = nullptr;
    void (*setMaximumLODLevel)(int level) = nullptr;
};
HookSlot<QualityLODTargets>& QualityLODTargetsSlot(); // "camera"

struct QualityScreenTargets
{
    void (*requestCurrentResolution)() = nullptr; // rebuild the rendering surfaces
};
HookSlot<QualityScreenTargets>& QualityScreenTargetsSlot(); // "rendering"

// The player's preferences, where the current level is kept across launches
// under "NorvaGraphicsQuality"; empty, nothing is stored.
struct QualityPreferenceStore
{
    int (*getInteger)(const char* key, int defaultValue) = nullptr; // the default unless an integer is stored
    void (*setInteger)(const char* key, int value) = nullptr;
};
HookSlot<QualityPreferenceStore>& QualityPreferenceStoreSlot(); // "appshell"

class QualitySettings : public GlobalGameManager
{
    DECLARE_ENGINE_CLASS(QualitySettings, GlobalGameManager)

public:
    QualitySettings(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    bool HasNoObjectReferences() const override { return true; }
    // The six default levels, current level 3 ("Good").
    void Reset() override;
    void CheckConsistency() override;
    // Clamps the loaded levels; the stored preference (clamped) becomes the current
    // level, then it is applied.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int GetCurrentIndex() const { return m_CurrentQuality; }
    // Clamps the index, stores it (and in the preference) and applies the level.
    void SetCurrentIndex(int index, bool applyExpensiveChanges);
    // Pushes the current level to the engine; -1: no previous level.
    void ApplySettings(int previousIndex, bool applyExpensiveChanges);
    void ApplyExpensiveChanges();
    std::vector<std::string> GetQualitySettingsNames() const;

    // The current level; a list emptied from code reads the "Good" defaults.
    const QualitySetting& GetCurrent() const;
    int GetLevelCount() const { return static_cast<int>(m_QualitySettings.size()); }
    const std::vector<QualitySetting>& GetLevels() const { return m_QualitySettings; }
    std::vector<QualitySetting>& GetLevels() { return m_QualitySettings; }
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }

    void SetPixelLightCount(int value) { Current().pixelLightCount = value; }
    void SetShadowProjection(int value);
    void SetShadowCascades(int value);
    void SetShadows(int value) { Current().shadows = value; }
    void SetShadowDistance(float value) { Current().shadowDistance = value < 0.0f ? 0.0f : value; }
    void SetSoftVegetation(bool value) { Current().softVegetation = value; }
    void SetMasterTextureLimit(int value) { SetAndApply(Current().textureQuality, value); }
    void SetAnisotropicTextures(int value) { SetAndApply(Current().anisotropicTextures, value); }
    void SetLODBias(float value) { SetAndApply(Current().lodBias, value); }
    void SetMaximumLODLevel(int value) { SetAndApply(Current().maximumLODLevel, value); }
    void SetParticleRaycastBudget(int value) { SetAndApply(Current().particleRaycastBudget, value); }
    void SetBlendWeights(int value) { SetAndApply(Current().blendWeights, value); }
    void SetVSyncCount(int value);
    void SetAntiAliasing(int value);
    float GetCurrentShadowDistance() const { return GetCurrent().shadowDistance; }

private:
    // A fresh object without levels gets the one default level first.
    QualitySetting& Current();
    template<class T>
    void SetAndApply(T& field, T value);

    int m_CurrentQuality = 0;
    std::vector<QualitySetting> m_QualitySettings;
    int m_StrippedMaximumLODLevel = 0;
};

// The six default levels in order ("Fastest" .. "Fantastic").
std::vector<QualitySetting> MakeDefaultQualityLevels();

// The manager in slot 11 of the global manager table, or null.
QualitySettings* GetQualitySettingsPtr();
QualitySettings& GetQualitySettings();
