// AudioListener: listener 0's attributes each update, and the filters of its
// game object on the listener effects branch.
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/ScriptFilters.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Keeps the kit's listener 0 in step with this component's transform and hangs the game object's
// filter units on the FX_IgnoreVol group. The manager calls Update and FixedUpdate on its
// registered listeners; the velocity mode decides which of the two reaches DoUpdate, so attributes
// are pushed from one place only. Velocity is the position change since the previous DoUpdate,
// held in m_LastPosition. Filters are chained again on registration, on a component being added
// and on each Update, so ApplyFilters has to be repeatable.
AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode)
    , m_LastPosition(0.0f, 0.0f, 0.0f)
    , m_VelocityUpdateMode(0)
{
}

AudioListener::~AudioListener()
{
    // GetAudioManager would produce a manager on demand, which must not happen during teardown,
    // hence the pointer form. Removing a listener that is no longer listed does nothing.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
}

void AudioListener::InitializeClass()
{
    RegisterMessageCallback(
        kClassAudioListener, kOnDidAddComponent,
        [](void* receiver, int, MessageArgs&) { static_cast<AudioListener*>(static_cast<Object*>(receiver))->ApplyFilters(); },
        kMessageParamNone);
}

void AudioListener::AddToManager()
{
    // Seeds the previous position, so the first velocity is not measured from the origin.
    if (Transform* transform = GetTransformPtr())
        m_LastPosition = transform->GetPosition();
    GetAudioManager().AddAudioListener(this);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    GameObject* gameObject = GetGameObjectPtr();
    if (manager == nullptr || !manager->HasRunningSystem() || gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentAtIndex(i);
        AudioKit::DSP* dsp = nullptr;
        if (AudioFilter* filter = dynamic_cast<AudioFilter*>(component))
            dsp = filter->GetOrCreateDSP();
        else if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(component))
            dsp = GetOrCreateScriptFilterDSP(*behaviour);
        if (dsp == nullptr)
            continue;
        // The unit may already be in the chain from an earlier call. Taking it out and adding it
        // again avoids a second insertion and rebuilds the chain in the current component order.
        AudioKit::Result result = dsp->remove();
        if (result != AudioKit::OK)
            ErrorString(AudioKit::ResultText(result));
        result = manager->GetChannelGroupFXIgnoreVolume()->addDSP(dsp);
        if (result != AudioKit::OK)
            ErrorString(AudioKit::ResultText(result));
    }
}

void AudioListener::Cleanup()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // Only AudioFilter components are handled here; script filter units are not touched.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (AudioFilter* filter = dynamic_cast<AudioFilter*>(gameObject->GetComponentAtIndex(i)))
            filter->ReleaseDSP();
}

void AudioListener::ResolveVelocityUpdateMode()
{
    // Mode 0 means undecided. The answer is stored, so a later change of parent or Rigidbody has
    // no effect until the mode is set to 0 again.
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObjectPtr());
}

void AudioListener::Update()
{
    // A script component gets its class only after it joined the game object:
    // its filter joins the chain here.
    ApplyFilters();
    ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == 2)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == 1)
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // A move of 0.5 units in 0.02 seconds gives 25 units per second. Without elapsed time the
    // velocity is zero, which avoids a division by zero.
    const Vector3f velocity = deltaTime > 0.0f ? (position - m_LastPosition) * (1.0f / deltaTime) : Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f up = transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f));
    Vector3f forward = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    // A transform scaled to almost nothing yields a vector too short to normalize, so zero is
    // passed instead.
    up = Magnitude(up) > 1e-5f ? Normalize(up) : Vector3f(0.0f, 0.0f, 0.0f);
    forward = Magnitude(forward) > 1e-5f ? Normalize(forward) : Vector3f(0.0f, 0.0f, 0.0f);
    GetAudioManager().UpdateListenerAttributes(position, velocity, up, forward);
    m_LastPosition = position;
}

IMPLEMENT_ENGINE_CLASS(AudioListener)
