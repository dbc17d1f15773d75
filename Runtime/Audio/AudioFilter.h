// AudioFilter (class 181, abstract) and the six built-in filters: each owns one
// kit effect unit, created on the first chain build or enable and bypassed
// while the component is off, and pushes its fields to the unit's parameters.
// Sources and listeners collect the units of their game object in component order.
#pragma once

#include <cstdint>
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Serialization/TransferBase.h"

class AudioFilter : public Behaviour
{
    DECLARE_ENGINE_CLASS(AudioFilter, Behaviour)

public:
    // No unit for this type.
    static const int kNoDSP = 65536;

    AudioFilter(MemLabelId label, ObjectCreationMode mode)
        : Behaviour(label, mode)
    {
    }
    ~AudioFilter() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;

    AudioKit::DSP* GetOrCreateDSP();
    AudioKit::DSP* GetDSP() const { return m_DSP; }
    void ReleaseDSP();
    // Pushes the fields to the unit's parameters (nothing without a unit).
    void UpdateParameters();

protected:
    virtual void PushParameters(AudioKit::DSP& dsp) = 0;
    int32_t m_DSPType = kNoDSP;

private:
    void CreateDSP();
    AudioKit::DSP* m_DSP = nullptr;
};

class AudioChorusFilter : public AudioFilter
{
    DECLARE_ENGINE_CLASS(AudioChorusFilter, AudioFilter)

public:
    AudioChorusFilter(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;

    float m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth;

protected:
    void PushParameters(AudioKit::DSP& dsp) override;
};

class AudioDistortionFilter : public AudioFilter
{
    DECLARE_ENGINE_CLASS(AudioDistortionFilter, AudioFilter)

public:
    AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;

    float m_DistortionLevel;

protected:
    void PushParameters(AudioKit::DSP& dsp) override;
};

class AudioEchoFilter : public AudioFilter
{
    DECLARE_ENGINE_CLASS(AudioEchoFilter, AudioFilter)

public:
    AudioEchoFilter(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;

    uint32_t m_Delay;
    float m_DecayRatio, m_DryMix, m_WetMix;

protected:
    void PushParameters(AudioKit::DSP& dsp) override;
};

class AudioHighPassFilter : public AudioFilter
{
    DECLARE_ENGINE_CLASS(AudioHighPassFilter, AudioFilter)

public:
    AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;

    float m_CutoffFrequency, m_HighpassResonanceQ;

protected:
    void PushParameters(AudioKit::DSP& dsp) override;
};

class AudioLowPassFilter : public AudioFilter
{
    DECLARE_ENGINE_CLASS(AudioLowPassFilter, AudioFilter)

public:
    AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;

    AnimationCurve m_LowpassLevelCustomCurve;
    float m_CutoffFrequency, m_LowpassResonanceQ;

protected:
    void PushParameters(AudioKit::DSP& dsp) override;
};

class AudioReverbFilter : public AudioFilter
{
    DECLARE_ENGINE_CLASS(AudioReverbFilter, AudioFilter)

public:
    AudioReverbFilter(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void CheckConsistency() override;
    // Stores the preset, applies it and pushes the parameters.
    void SetReverbPreset(int preset);
    // A preset 0..26 overwrites the fields it covers.
    void ApplyPreset();

    float m_DryLevel, m_Room, m_RoomHF, m_RoomRolloff, m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay,
        m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density, m_HFReference, m_RoomLF, m_LFReference;
    int32_t m_ReverbPreset;

protected:
    void PushParameters(AudioKit::DSP& dsp) override;
};
