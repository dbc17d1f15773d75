// AudioReverbZone (class 167): a spherical region around its game object that
// drives one 3D reverb of the kit, with a minimum and a maximum distance and
// either one of the 27 standard environments or its own values (preset 27 and up).
#pragma once

#include <cstdint>
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Serialization/TransferBase.h"

class AudioReverbZone : public Behaviour
{
    DECLARE_ENGINE_CLASS(AudioReverbZone, Behaviour)

public:
    AudioReverbZone(MemLabelId label, ObjectCreationMode mode);
    ~AudioReverbZone() override;

    DECLARE_OBJECT_SERIALIZE()
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void Init();
    void ApplyProperties();
    void ReleaseReverb();
    AudioKit::ReverbProperties GetReverbProperties(int preset) const;
    void LoadPresetValues();
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetReverbPreset(int preset);
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    int GetReverbPreset() const { return m_ReverbPreset; }
    // The scripting setters of the other properties: store, check, apply.
    void Changed();

    float m_MinDistance;
    float m_MaxDistance;
    int32_t m_ReverbPreset;
    int32_t m_Room;
    int32_t m_RoomHF;
    int32_t m_RoomLF;
    float m_DecayTime;
    float m_DecayHFRatio;
    int32_t m_Reflections;
    float m_ReflectionsDelay;
    int32_t m_Reverb;
    float m_ReverbDelay;
    float m_HFReference;
    float m_LFReference;
    float m_RoomRolloffFactor;
    float m_Diffusion;
    float m_Density;

private:
    AudioKit::Reverb* m_KitReverb;
};
