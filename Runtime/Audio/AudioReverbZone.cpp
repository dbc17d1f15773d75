// AudioReverbZone: preset values, ranges, the kit reverb's life and its
// position, and the serialized form.
#include "Runtime/Audio/AudioReverbZone.h"

#include <algorithm>
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Keeps the settings of a reverb that has a place in the world, and copies them to a kit reverb
// object. The preset decides what the kit hears: a valid one supplies the kit's own values, any
// other number the zone's fields. AddToManager calls Init, which makes the kit reverb if the
// system is running; without one, the methods that push settings or position do nothing.
// RemoveFromManager only switches the reverb off, and ReleaseReverb frees it.
AudioReverbZone::AudioReverbZone(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_MinDistance(10.0f)
    , m_MaxDistance(15.0f)
    , m_ReverbPreset(1)
    , m_RoomRolloffFactor(0.0f)
    , m_KitReverb(nullptr)
{
    // The initializer list leaves fields such as m_Room unset. This fills them, and needs
    // m_ReverbPreset to be set already.
    LoadPresetValues();
}

AudioReverbZone::~AudioReverbZone()
{
    ReleaseReverb();
    // Uses the lookup that may give null, because GetAudioManager would make a manager during
    // teardown.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioReverbZone(this);
}

// Changes the fields only. An existing kit reverb is kept, with its old settings until
// ApplyProperties runs.
void AudioReverbZone::Reset()
{
    Super::Reset();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    LoadPresetValues();
}

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // Comes after the minimum is corrected, since it is the lower bound here: -5 and -8 become 0
    // and 0, and 20 and 15 become 20 and 20.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    m_Room = std::clamp(m_Room, -10000, 0);
    m_RoomHF = std::clamp(m_RoomHF, -10000, 0);
    m_RoomLF = std::clamp(m_RoomLF, -10000, 0);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_Reflections = std::clamp(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = std::clamp(m_ReflectionsDelay, 0.0f, 0.3f);
    m_Reverb = std::clamp(m_Reverb, -10000, 2000);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_HFReference = std::clamp(m_HFReference, 1000.0f, 20000.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 1000.0f);
    m_RoomRolloffFactor = std::clamp(m_RoomRolloffFactor, 0.0f, 10.0f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
}

// A preset from 0 to kReverbPresetCount - 1 returns the kit's values and ignores the fields. Any
// other number, such as -1, builds the result from the fields, so only then do edited values
// count.
AudioKit::ReverbProperties AudioReverbZone::GetReverbProperties(int preset) const
{
    if (preset >= 0 && preset < AudioKit::kReverbPresetCount)
        return AudioKit::ReverbPreset(preset);
    AudioKit::ReverbProperties properties;
    properties.Instance = 0;
    properties.Environment = -1;
    properties.EnvDiffusion = 1.0f;
    properties.Room = m_Room;
    properties.RoomHF = m_RoomHF;
    properties.RoomLF = m_RoomLF;
    properties.DecayTime = m_DecayTime;
    properties.DecayHFRatio = m_DecayHFRatio;
    // Values without a field in the zone, like this one, are fixed constants.
    properties.DecayLFRatio = 1.0f;
    properties.Reflections = m_Reflections;
    properties.ReflectionsDelay = m_ReflectionsDelay;
    properties.Reverb = m_Reverb;
    properties.ReverbDelay = m_ReverbDelay;
    properties.ModulationTime = 0.25f;
    properties.ModulationDepth = 0.0f;
    properties.HFReference = m_HFReference;
    properties.LFReference = m_LFReference;
    properties.Diffusion = m_Diffusion;
    properties.Density = m_Density;
    properties.Flags = 0x33F;
    return properties;
}

// With a preset outside the kit's range the copied fields are read from themselves and come back
// unchanged, so custom values survive the call.
void AudioReverbZone::LoadPresetValues()
{
    const AudioKit::ReverbProperties properties = GetReverbProperties(m_ReverbPreset);
    m_Room = properties.Room;
    m_RoomHF = properties.RoomHF;
    m_RoomLF = properties.RoomLF;
    m_DecayTime = properties.DecayTime;
    m_DecayHFRatio = properties.DecayHFRatio;
    m_Reflections = properties.Reflections;
    m_ReflectionsDelay = properties.ReflectionsDelay;
    m_Reverb = properties.Reverb;
    m_ReverbDelay = properties.ReverbDelay;
    m_HFReference = properties.HFReference;
    m_LFReference = properties.LFReference;
    m_Diffusion = properties.Diffusion;
    m_Density = properties.Density;
    m_RoomRolloffFactor = 0.0f;
}

void AudioReverbZone::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || !manager->HasRunningSystem())
        return;
    // A reverb left over from an earlier stay in the manager is used again, so adding the zone
    // twice does not create a second one.
    if (m_KitReverb == nullptr)
    {
        AudioKit::Result result = manager->GetKitSystem()->createReverb(&m_KitReverb);
        if (result != AudioKit::OK)
        {
            ErrorString(AudioKit::ResultText(result));
            return;
        }
    }
    // Undoes the setActive(false) of RemoveFromManager when the reverb is reused.
    m_KitReverb->setActive(true);
    ApplyProperties();
    manager->GetKitSystem()->update();
}

// Does nothing without a kit reverb, so setters and loading may call it before Init has made one.
void AudioReverbZone::ApplyProperties()
{
    if (m_KitReverb == nullptr)
        return;
    // A zone with no game object or no transform is placed at the origin.
    Transform* transform = GetGameObjectPtr() != nullptr ? static_cast<Transform*>(GetGameObject().QueryTransform()) : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    const AudioKit::Vector kitPosition{position.x, position.y, position.z};
    m_KitReverb->set3DAttributes(&kitPosition, m_MinDistance, m_MaxDistance);
    const AudioKit::ReverbProperties properties = GetReverbProperties(m_ReverbPreset);
    m_KitReverb->setProperties(&properties);
}

// Clearing the pointer makes a second call harmless, turns Update and ApplyProperties into no-ops,
// and lets Init create a new reverb.
void AudioReverbZone::ReleaseReverb()
{
    if (m_KitReverb != nullptr)
        m_KitReverb->release();
    m_KitReverb = nullptr;
}

// Sends only position and distances, so the reverb follows a moving transform. The reverb
// properties are sent by ApplyProperties alone.
void AudioReverbZone::Update()
{
    if (m_KitReverb == nullptr)
        return;
    Transform* transform = GetGameObjectPtr() != nullptr ? static_cast<Transform*>(GetGameObject().QueryTransform()) : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    const AudioKit::Vector kitPosition{position.x, position.y, position.z};
    m_KitReverb->set3DAttributes(&kitPosition, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // For a preset in the kit's range, this replaces the loaded reverb values with the preset's.
    // ApplyProperties then reaches a reverb only if one exists already; creating it is left to
    // Init.
    LoadPresetValues();
    ApplyProperties();
}

void AudioReverbZone::AddToManager()
{
    Init();
    // The zone is listed even when Init returned without making a reverb.
    GetAudioManager().AddAudioReverbZone(this);
}

void AudioReverbZone::RemoveFromManager()
{
    // Switched off but not released, so that a later AddToManager can turn it on again. The
    // destructor frees it.
    if (m_KitReverb != nullptr)
        m_KitReverb->setActive(false);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioReverbZone(this);
}

// The minimum wins over the maximum: with 10 and 15, setting 20 here also raises the maximum to
// 20, while SetMaxDistance(5) would end up at 10.
void AudioReverbZone::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    Changed();
}

void AudioReverbZone::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    Changed();
}

void AudioReverbZone::SetReverbPreset(int preset)
{
    if (preset == m_ReverbPreset)
        return;
    m_ReverbPreset = preset;
    // Moving from a kit preset to a number outside the range keeps the old preset's values in the
    // fields, as a starting point for custom ones.
    LoadPresetValues();
}

void AudioReverbZone::Changed()
{
    // Comes first so that the kit receives the corrected values.
    CheckConsistency();
    ApplyProperties();
}

// The names and the order of these calls shape the stored form, so changing either can break
// existing data. m_KitReverb is left out because it is a runtime pointer that Init creates.
template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)
IMPLEMENT_ENGINE_CLASS(AudioReverbZone)
