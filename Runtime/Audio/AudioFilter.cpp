// The built-in filters: the unit's life, the ranges their checks clamp to, the
// parameters they push, their serialized forms and the reverb presets.
#include "Runtime/Audio/AudioFilter.h"

#include <algorithm>
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Serialization/TransferImplementation.h"

// ---- the base ----

AudioFilter::~AudioFilter() { ReleaseDSP(); }

// Does nothing when a unit exists, when the subclass set no type, or when the kit is not running,
// so it can be called repeatedly. It does not push parameters; that is left to UpdateParameters.
void AudioFilter::CreateDSP()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_DSP != nullptr || m_DSPType == kNoDSP || manager == nullptr || !manager->HasRunningSystem())
        return;
    manager->GetKitSystem()->createDSPByType(AudioKit::DSPType(m_DSPType), &m_DSP);
    if (m_DSP != nullptr)
        m_DSP->setBypass(!GetEnabled());
}

AudioKit::DSP* AudioFilter::GetOrCreateDSP()
{
    CreateDSP();
    return m_DSP;
}

void AudioFilter::ReleaseDSP()
{
    if (m_DSP != nullptr)
        m_DSP->release();
    // The null pointer makes UpdateParameters and RemoveFromManager do nothing, and lets the next
    // CreateDSP build a new unit.
    m_DSP = nullptr;
}

void AudioFilter::AddToManager()
{
    // Parameters go in before the bypass is lifted, so a unit that was bypassed comes back with
    // the current field values.
    CreateDSP();
    UpdateParameters();
    if (m_DSP != nullptr)
        m_DSP->setBypass(false);
}

// The unit is kept and only bypassed, so pointers to it stay valid and AddToManager can switch it
// on again without creating one.
void AudioFilter::RemoveFromManager()
{
    if (m_DSP != nullptr)
        m_DSP->setBypass(true);
}

void AudioFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Sends freshly loaded values to an existing unit. Without a unit they wait in the fields
    // until AddToManager pushes them.
    UpdateParameters();
}

void AudioFilter::Update() { UpdateParameters(); }

void AudioFilter::UpdateParameters()
{
    if (m_DSP != nullptr)
        PushParameters(*m_DSP);
}

// ---- chorus ----

AudioChorusFilter::AudioChorusFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode)
{
    // CreateDSP refuses to work while the type is kNoDSP, so each concrete filter sets its type in
    // its constructor.
    m_DSPType = AudioKit::DSP_TYPE_CHORUS;
    Reset();
}

void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DryMix = std::clamp(m_DryMix, 0.0f, 1.0f);
    m_WetMix1 = std::clamp(m_WetMix1, 0.0f, 1.0f);
    m_WetMix2 = std::clamp(m_WetMix2, 0.0f, 1.0f);
    m_WetMix3 = std::clamp(m_WetMix3, 0.0f, 1.0f);
    m_Delay = std::clamp(m_Delay, 0.1f, 100.0f);
    m_Rate = std::clamp(m_Rate, 0.0f, 20.0f);
    m_Depth = std::clamp(m_Depth, 0.0f, 1.0f);
}

void AudioChorusFilter::PushParameters(AudioKit::DSP& dsp)
{
    // The position in the array is the kit's parameter number: after Reset, parameter 4 receives
    // the delay of 40 and parameter 5 the rate of 0.8. Reordering the entries would send values to
    // the wrong parameters.
    const float values[7] = {m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth};
    for (int i = 0; i < 7; ++i)
        dsp.setParameter(i, values[i]);
}

// The strings are the field names in the serialized form, so renaming one cuts the link to data
// saved under the old name. Transfer only moves values; AwakeFromLoad pushes them to the unit.
template<class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}

// ---- distortion ----

AudioDistortionFilter::AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode)
{
    m_DSPType = AudioKit::DSP_TYPE_DISTORTION;
    Reset();
}

void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DistortionLevel = std::clamp(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::PushParameters(AudioKit::DSP& dsp) { dsp.setParameter(0, m_DistortionLevel); }

template<class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}

// ---- echo ----

AudioEchoFilter::AudioEchoFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode)
{
    m_DSPType = AudioKit::DSP_TYPE_ECHO;
    Reset();
}

void AudioEchoFilter::Reset()
{
    Super::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_DryMix = 1.0f;
    m_WetMix = 1.0f;
}

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // The delay is an unsigned integer, hence the unsigned bounds: 0 becomes 10 and 9000 becomes
    // 5000.
    m_Delay = std::clamp(m_Delay, 10u, 5000u);
    m_DecayRatio = std::clamp(m_DecayRatio, 0.0f, 1.0f);
    m_DryMix = std::clamp(m_DryMix, 0.0f, 1.0f);
    m_WetMix = std::clamp(m_WetMix, 0.0f, 1.0f);
}

void AudioEchoFilter::PushParameters(AudioKit::DSP& dsp)
{
    // Parameter numbers are not consecutive here. Number 2 is left untouched, so the dry and wet
    // mix must keep 3 and 4. The delay is converted because the kit takes floats.
    dsp.setParameter(0, float(m_Delay));
    dsp.setParameter(1, m_DecayRatio);
    dsp.setParameter(3, m_DryMix);
    dsp.setParameter(4, m_WetMix);
}

template<class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    // Wet comes before dry here, the reverse of PushParameters. The two orders are independent:
    // this one belongs to the serialized form, the other to the kit's numbering.
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}

// ---- high-pass ----

AudioHighPassFilter::AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode)
{
    m_DSPType = AudioKit::DSP_TYPE_HIGHPASS;
    Reset();
}

void AudioHighPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // A cutoff of 30000 is stored as 22000 and one of 0 as 10, so the pushed value stays within
    // this range once the check has run.
    m_CutoffFrequency = std::clamp(m_CutoffFrequency, 10.0f, 22000.0f);
    m_HighpassResonanceQ = std::clamp(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::PushParameters(AudioKit::DSP& dsp)
{
    dsp.setParameter(0, m_CutoffFrequency);
    dsp.setParameter(1, m_HighpassResonanceQ);
}

template<class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}

// ---- low-pass ----

AudioLowPassFilter::AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode)
{
    m_DSPType = AudioKit::DSP_TYPE_LOWPASS;
    // Sets the two numbers directly and leaves the curve empty; CheckConsistency gives it a key
    // when it next runs.
    m_CutoffFrequency = 5000.0f;
    m_LowpassResonanceQ = 1.0f;
}

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_LowpassResonanceQ = 1.0f;
    // CheckConsistency fills only an empty curve, so the old keys must go first. Otherwise the
    // curve would keep its previous shape after a reset.
    m_LowpassLevelCustomCurve.Assign(nullptr, nullptr);
    CheckConsistency();
}

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_CutoffFrequency = std::clamp(m_CutoffFrequency, 10.0f, 22000.0f);
    m_LowpassResonanceQ = std::clamp(m_LowpassResonanceQ, 1.0f, 10.0f);
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
    {
        // The cutoff is clamped above before it is used, which keeps the key's value between 0 and
        // just under 1. A cutoff of 5000 gives 1 - 5000 / 22000, about 0.773, and 22000 gives 0. A
        // curve that already has keys is left alone, even if the cutoff changed.
        Keyframe key(0.0f, 1.0f - m_CutoffFrequency / 22000.0f);
        // The arguments are a begin and end pointer, so this assigns exactly one key.
        m_LowpassLevelCustomCurve.Assign(&key, &key + 1);
    }
}

// Sends the plain cutoff and resonance; the custom curve is not evaluated here.
void AudioLowPassFilter::PushParameters(AudioKit::DSP& dsp)
{
    dsp.setParameter(0, m_CutoffFrequency);
    dsp.setParameter(1, m_LowpassResonanceQ);
}

template<class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Marks the layout as version 3. The curve's name has no "m_" prefix, unlike its neighbours,
    // and must stay so to match saved data.
    transfer.SetVersion(3);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
}

// ---- reverb ----

AudioReverbFilter::AudioReverbFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode)
{
    m_DSPType = AudioKit::DSP_TYPE_SFXREVERB;
    Reset();
}

void AudioReverbFilter::Reset()
{
    Super::Reset();
    m_DryLevel = 0.0f;
    m_Room = 0.0f;
    m_RoomHF = 0.0f;
    m_RoomRolloff = 10.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000.0f;
    m_ReflectionsDelay = 0.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = 100.0f;
    m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_RoomLF = 0.0f;
    m_LFReference = 250.0f;
    // 27 lies just past the last preset index, 26, so ApplyPreset leaves the values set above
    // alone.
    m_ReverbPreset = 27;
}

void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DryLevel = std::clamp(m_DryLevel, -10000.0f, 0.0f);
    m_Room = std::clamp(m_Room, -10000.0f, 0.0f);
    m_RoomHF = std::clamp(m_RoomHF, -10000.0f, 0.0f);
    m_RoomRolloff = std::clamp(m_RoomRolloff, -10000.0f, 0.0f);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_ReflectionsLevel = std::clamp(m_ReflectionsLevel, -10000.0f, 1000.0f);
    m_ReverbLevel = std::clamp(m_ReverbLevel, -10000.0f, 2000.0f);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
    m_HFReference = std::clamp(m_HFReference, 20.0f, 20000.0f);
    m_RoomLF = std::clamp(m_RoomLF, -10000.0f, 0.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 10000.0f);
}

// Copies a kit preset over the fields, so the object reports the same values that the unit
// receives. The dry level, room rolloff and reflections delay are not part of the copy and keep
// their own values.
void AudioReverbFilter::ApplyPreset()
{
    // Guards the lookup below: indices 0 to 26 name presets, and any other value means the fields
    // are used as they stand.
    if (m_ReverbPreset > 26 || m_ReverbPreset < 0)
        return;
    const AudioKit::ReverbProperties& preset = AudioKit::ReverbPreset(m_ReverbPreset);
    m_Room = float(preset.Room);
    m_RoomHF = float(preset.RoomHF);
    m_RoomLF = float(preset.RoomLF);
    m_ReflectionsLevel = float(preset.Reflections);
    m_ReverbLevel = float(preset.Reverb);
    m_DecayTime = preset.DecayTime;
    m_DecayHFRatio = preset.DecayHFRatio;
    m_ReverbDelay = preset.ReverbDelay;
    m_HFReference = preset.HFReference;
    m_LFReference = preset.LFReference;
    m_Diffusion = preset.Diffusion;
    m_Density = preset.Density;
}

// PushParameters applies the preset too, but runs only when a unit exists. Applying it here
// updates the fields even without one. Going from a preset to 27 keeps that preset's values as the
// starting point for custom ones.
void AudioReverbFilter::SetReverbPreset(int preset)
{
    m_ReverbPreset = preset;
    ApplyPreset();
    UpdateParameters();
}

void AudioReverbFilter::PushParameters(AudioKit::DSP& dsp)
{
    // Applied at each push, so with a preset from 0 to 26 a change to a single field, such as
    // m_Room, is overwritten before it reaches the unit. Custom values need an index outside that
    // range.
    ApplyPreset();
    // Positions are the kit's parameter numbers, from the dry level at 0 to the low-frequency
    // reference at 13. The room rolloff has no slot; inserting it would shift the numbers of all
    // entries after it.
    const float values[14] = {m_DryLevel,         m_Room,        m_RoomHF,      m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel,
                              m_ReflectionsDelay, m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density,      m_HFReference,
                              m_RoomLF,           m_LFReference};
    for (int i = 0; i < 14; ++i)
        dsp.setParameter(i, values[i]);
}

// The preset index is stored beside the values. After loading an index from 0 to 26, the next push
// replaces the loaded values that the preset covers.
template<class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}

// The Transfer bodies are templates defined in this file, so the serialization macros belong here
// with them. AudioFilter has just the class macro, as no Transfer of its own is defined here.
IMPLEMENT_ENGINE_CLASS(AudioFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioChorusFilter)
IMPLEMENT_ENGINE_CLASS(AudioChorusFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioDistortionFilter)
IMPLEMENT_ENGINE_CLASS(AudioDistortionFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioEchoFilter)
IMPLEMENT_ENGINE_CLASS(AudioEchoFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioHighPassFilter)
IMPLEMENT_ENGINE_CLASS(AudioHighPassFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioLowPassFilter)
IMPLEMENT_ENGINE_CLASS(AudioLowPassFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)
IMPLEMENT_ENGINE_CLASS(AudioReverbFilter)
