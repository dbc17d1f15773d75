// Script-defined filters: the custom unit of each script component with
// "OnAudioFilterRead", and the mixer-thread callback that hands each block to
// the script. A block the script cannot process (component off, no script
// object, an exception) passes through unchanged.
#include "Runtime/Audio/AudioCustomFilter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptThreads.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptBufferManager.h"
#include "Runtime/Audio/ScriptFilters.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
// Runs script audio filters by keeping one AudioCustomFilter per script component in this map,
// which owns the filters it points to. GetOrCreateScriptFilterDSP adds an entry and hooks the
// component's destruction; ForgetBehaviour or DestroyAllScriptFilters deletes it. Main-thread code
// prepares the method, instance handle and enabled flag, and ReadCallback uses them on the mixer
// thread for each block. ReleaseScriptFilterDSP drops just the kit unit, so the entry stays and
// the unit can be built again later.
std::map<MonoBehaviour*, AudioCustomFilter*> g_Filters;

// Deleting the filter releases its unit and stops a source that plays it. Erasing the entry
// matters as much: a later component allocated at the same address would otherwise find a dangling
// filter.
void ForgetBehaviour(void*, Object* object, int eventCode)
{
    if (eventCode != kObjectWillBeDestroyedEvent)
        return;
    auto found = g_Filters.find(static_cast<MonoBehaviour*>(object));
    if (found == g_Filters.end())
        return;
    delete found->second;
    g_Filters.erase(found);
}

bool HasFilterMethod(MonoBehaviour& behaviour)
{
    MonoScriptCache* cache = behaviour.GetScriptCache();
    return cache != nullptr && cache->HasMethod(kScriptOnAudioFilterRead);
}

// Looks at the game object alone, and a component without one counts as inactive. Callers combine
// the result with GetEnabled to decide whether the filter runs.
bool IsBehaviourActive(MonoBehaviour& behaviour)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}
}

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* behaviour)
    : m_ScriptDomain(nullptr)
    , m_DSP(nullptr)
    , m_Behaviour(behaviour)
    , m_InCallback(false)
    , m_PlayingSource(nullptr)
    , m_Enabled(false)
    , m_Method(nullptr)
    , m_InstanceHandle(0)
    , m_InstanceID(0)
{
    CreateDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    // The unit goes before the handle, because ReadCallback resolves the script instance through
    // that handle while the unit exists.
    ReleaseDSP();
    if (m_InstanceHandle != 0)
        ScriptingGCHandleFree(m_InstanceHandle);
}

// Tries again when the constructor found no running kit system, or after ReleaseDSP cleared the
// pointer. An existing unit is returned as it is, without a fresh lookup of method or instance.
AudioKit::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        CreateDSP();
    return m_DSP;
}

void AudioCustomFilter::CreateDSP()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_DSP == nullptr && manager != nullptr && manager->HasRunningSystem())
    {
        // What the mixer thread needs is read here, on the main thread.
        MonoScriptCache* cache = m_Behaviour->GetScriptCache();
        m_Method = cache != nullptr && cache->HasMethod(kScriptOnAudioFilterRead)
                       ? cache->GetMethod(kScriptOnAudioFilterRead).method
                       : nullptr;
        // The handle outlives ReleaseDSP, so a rebuilt unit arrives here with the old one still
        // held; it is freed before being replaced.
        if (m_InstanceHandle != 0)
            ScriptingGCHandleFree(m_InstanceHandle);
        m_InstanceHandle = m_Behaviour->GetInstance() != nullptr ? ScriptingGCHandleNew(m_Behaviour->GetInstance(), false) : 0;
        m_InstanceID = m_Behaviour->GetInstanceID();
        // The result is dropped on purpose: this filter's first request for the buffer manager
        // then comes from this thread and not from ReadCallback.
        manager->GetScriptBufferManager();
        AudioKit::DSPDescription description;
        description.read = &AudioCustomFilter::ReadCallback;
        // ReadCallback is static and gets back to its filter through this pointer, so the filter
        // must outlive the unit.
        description.userdata = this;
        AudioKit::Result result = manager->GetKitSystem()->createDSP(&description, &m_DSP);
        if (result != AudioKit::OK)
            ErrorString(AudioKit::ResultText(result));
        if (m_DSP != nullptr)
            m_DSP->setBypass(true);
    }
    m_ScriptDomain = GetScriptingDomain();
}

void AudioCustomFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    if (m_PlayingSource != nullptr)
    {
        // The member is cleared before the source is told to let go, so if that call leads back
        // here the source is not released a second time. The channels go before the unit they
        // play.
        AudioSource* source = m_PlayingSource;
        m_PlayingSource = nullptr;
        source->ReleaseChannelsOnly();
    }
    AudioKit::Result result = m_DSP->release();
    if (result != AudioKit::OK)
        ErrorString(AudioKit::ResultText(result));
    m_DSP = nullptr;
}

// Runs on the mixer thread. The input is copied to the output first, so each early return and each
// failed script call leaves a valid block behind.
AudioKit::Result AudioCustomFilter::ReadCallback(AudioKit::DSPState* state, float* in, float* out, unsigned length,
                                                 int inChannels, int)
{
    void* user = nullptr;
    state->instance->getUserData(&user);
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(user);
    // Samples are interleaved, so a block of 1024 frames in 2 channels is 2048 floats, or 8192
    // bytes.
    const size_t count = size_t(length) * size_t(inChannels);
    // Passed through unless the script hands back a block.
    std::memcpy(out, in, count * sizeof(float));
    if (filter == nullptr || !filter->m_Enabled.load() || filter->m_Method == nullptr || filter->m_InstanceHandle == 0)
        return AudioKit::OK;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return AudioKit::OK;
    // Raised around the whole script section, so IsInCallback tells other code that a script may
    // be working on a block.
    filter->m_InCallback.store(true);
    {
        const bool attached = EnterScriptsFromKitThread(filter->m_ScriptDomain);
        PinnedScriptFloatArray& pinned = manager->GetScriptBufferManager().GetFilterArray();
        // A thread that could not enter the scripting domain gets no array, which skips the call
        // below and keeps the passed-through block.
        ScriptingArrayPtr array = attached ? pinned.WithLength(int(count)) : nullptr;
        ScriptingObjectPtr instance = GetScriptingGCHandleTarget(filter->m_InstanceHandle);
        if (array != nullptr && instance != nullptr)
        {
            std::memcpy(pinned.Data(), in, count * sizeof(float));
            ScriptingInvocation invocation(ScriptingMethod(filter->m_Method, 1));
            invocation.object = instance;
            invocation.objectInstanceIDContextForException = filter->m_InstanceID;
            invocation.arguments.AddArray(array);
            invocation.arguments.AddInt(inChannels);
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception);
            // The script edits the array in place. After an exception the array may be half
            // processed, so it is not copied and the output keeps the input.
            if (exception == nullptr)
                std::memcpy(out, pinned.Data(), count * sizeof(float));
        }
    }
    filter->m_InCallback.store(false);
    return AudioKit::OK;
}

// ---- the script components' filters ----

AudioCustomFilter* GetScriptFilter(MonoBehaviour& behaviour)
{
    auto found = g_Filters.find(&behaviour);
    return found != g_Filters.end() ? found->second : nullptr;
}

// A first call needs the script method and an active game object, otherwise nothing is created.
// Once a filter exists those checks are skipped, and an inactive component gets its unit back
// bypassed.
AudioKit::DSP* GetOrCreateScriptFilterDSP(MonoBehaviour& behaviour)
{
    AudioCustomFilter* filter = GetScriptFilter(behaviour);
    if (filter == nullptr)
    {
        if (!HasFilterMethod(behaviour) || !IsBehaviourActive(behaviour))
            return nullptr;
        filter = new AudioCustomFilter(&behaviour);
        g_Filters[&behaviour] = filter;
        AddObjectEvent(&behaviour, &ForgetBehaviour, nullptr);
    }
    AudioKit::DSP* dsp = filter->GetOrCreateDSP();
    // A new unit starts bypassed until its component is on.
    const bool on = behaviour.GetEnabled() && IsBehaviourActive(behaviour);
    // The flag stops the script call and the bypass stops the unit; both take the same value so
    // that they agree.
    filter->SetEnabled(on);
    if (dsp != nullptr)
        dsp->setBypass(!on);
    return dsp;
}

AudioKit::DSP* GetScriptFilterDSP(MonoBehaviour& behaviour)
{
    AudioCustomFilter* filter = GetScriptFilter(behaviour);
    return filter != nullptr ? filter->GetDSP() : nullptr;
}

void ReleaseScriptFilterDSP(MonoBehaviour& behaviour)
{
    if (AudioCustomFilter* filter = GetScriptFilter(behaviour))
        filter->ReleaseDSP();
}

AudioCustomFilter* FindScriptFilterForDSP(GameObject*, AudioKit::DSP* dsp)
{
    // Filters whose unit was released hold a null pointer, so without the null test a search for
    // null would return one of them.
    for (auto& entry : g_Filters)
        if (dsp != nullptr && entry.second->GetDSP() == dsp)
            return entry.second;
    return nullptr;
}

// Brings flags and bypass in line with the components. An enabled component on an inactive game
// object gives on = false, so its unit is bypassed.
void RefreshScriptFilters()
{
    for (auto& entry : g_Filters)
    {
        MonoBehaviour& behaviour = *entry.first;
        const bool on = behaviour.GetEnabled() && IsBehaviourActive(behaviour);
        entry.second->SetEnabled(on);
        if (AudioKit::DSP* dsp = entry.second->GetDSP())
            dsp->setBypass(!on);
    }
}

void DestroyAllScriptFilters()
{
    for (auto& entry : g_Filters)
    {
        // The event is removed before the delete, so a component destroyed later does not call
        // ForgetBehaviour for a filter that is gone. The map is cleared after the loop, which
        // keeps the iteration valid.
        RemoveObjectEvent(entry.first, &ForgetBehaviour, nullptr);
        delete entry.second;
    }
    g_Filters.clear();
}
