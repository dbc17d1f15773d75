// Animation: stored fields, manager registration, play, cross-fade, blend and
// queue requests, the per-frame advance, clip management, culling by renderer
// visibility, and the legacy animation manager.
#include "Runtime/Animation/Animation.h"

#include <algorithm>
#include <limits>
#include "Runtime/Animation/CurveEditing.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Plays legacy clips through AnimationState objects that each component owns and builds from its
// clip list when first needed. Play, fade and blend requests set the enabling, weights and fades
// of states, or queue a clone for later. The manager calls AdvanceAndApply for the components
// linked in its lists; that advances the states, deletes those marked for destruction, starts
// queued clones that are due and applies the pose. Membership in a list follows from the enabled,
// active and visible state of the component. Changes collect in m_RebuildFlags as requests to
// rebind curves or sort states again.
LegacyAnimationManager* g_Manager = nullptr;

// A fade no longer than this counts as an immediate switch in CrossFadeState.
const float kFadeThreshold = 0.001f;
}

LegacyAnimationManager* GetLegacyAnimationManager() { return g_Manager; }

void CreateLegacyAnimationManager()
{
    if (g_Manager == nullptr)
        g_Manager = new LegacyAnimationManager();
}

void DestroyLegacyAnimationManager()
{
    if (g_Manager == nullptr)
        return;
    // The nodes are members of the components, which may outlive the manager. Unlinking them all
    // first leaves none pointing to a freed list head.
    for (AnimationListNode* head : {&g_Manager->GetNormalList(), &g_Manager->GetPhysicsList()})
        while (head->next != head)
            head->next->Unlink();
    delete g_Manager;
    g_Manager = nullptr;
}

// One call serves one list: the physics list during a fixed time step, else the normal one.
// Without a time manager it runs the normal list at time 0.
void LegacyAnimationManager::Update()
{
    TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetActiveTime().curTime : 0.0;
    AnimationListNode& list = time != nullptr && time->IsUsingFixedTimeStep() ? m_Physics : m_Normal;
    AnimationListNode local;
    if (list.IsLinked())
    {
        // Move the whole list to the local head.
        local.next = list.next;
        // The first and last node must point to the local head as well, or the ring would still
        // lead to the old one.
        local.previous = list.previous;
        local.next->previous = &local;
        local.previous->next = &local;
        list.next = list.previous = &list;
    }
    // Each component is moved back to its list before it is updated, so walking the local list
    // visits it once. Whatever joins the manager's list during the loop waits for the next Update.
    // The loop must run until the local head is alone, as that head lives on the stack.
    while (local.next != &local)
    {
        AnimationListNode* node = local.next;
        // Re-appended first so that the component can leave (or die) during its update.
        node->InsertBefore(list);
        node->owner->AdvanceAndApply(now);
    }
}

Animation::Animation(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
    m_ManagerNode.owner = this;
}

Animation::~Animation()
{
    // Removes the events registered with this object as user data, so no renderer calls into it
    // once it is gone.
    ReleaseRenderers();
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    m_Queue.clear();
    m_BoundTargets.clear();
    m_RebuildFlags |= kRebindCurves;
    m_ManagerNode.Unlink();
}

double Animation::CurrentTime() const
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetActiveTime().curTime : 0.0;
}

bool Animation::IsGameObjectActiveHere() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

// The names and order of these calls, with the version and the alignment, are the stored layout; a
// change here affects data already written.
template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", 0x800);
    transfer.Transfer(m_Animations, "m_Animations", 0x800);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", 0x800);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    if constexpr (TransferFunction::IsReading())
    {
        // Stored values 2 and 3 are turned into the renderer mode on reading, as SetCullingType
        // does for values set at run time.
        if (m_CullingType == 2 || m_CullingType == 3)
            m_CullingType = kCullingBasedOnRenderers;
    }
}

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ReleaseRenderers();
    // Without states there is nothing to cull yet; EnsureStates sets the culling up when it builds
    // them.
    if (m_CullingType == kCullingBasedOnRenderers && !m_States.empty())
        SetupRendererCulling();
    // The mode must have at least one of the bits 1, 4 and 8: mode 2 alone starts nothing, mode 3
    // does.
    if (m_PlayAutomatically != 0 && (mode & 0x0d) != 0 && IsGameObjectActiveHere() && IsWorldPlaying())
        PlayDefaultAnimation(kStopAll);
}

void Animation::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // Operation 1 keeps states, queue and bindings as they are; the others stop playback and drop
    // the bound targets, so the curves are bound again later.
    if (operation == 1)
        return;
    StopAll();
    m_BoundTargets.clear();
    m_RebuildFlags |= kRebindCurves;
}

// Decides membership anew at each call: the node is unlinked first, then linked to the fitting
// list or left out. Callers can use it after any change to what it tests.
void Animation::AddToManager()
{
    m_ManagerNode.Unlink();
    if (g_Manager == nullptr)
        return;
    if (IsWorldPlaying())
    {
        // While the world plays, a component needs to be enabled, active and have states, and to
        // be visible unless it always animates.
        if (!GetEnabled() || (m_RenderersVisible == 0 && m_CullingType != kCullingAlwaysAnimate) || !IsGameObjectActiveHere() ||
            m_States.empty())
            return;
        m_ManagerNode.InsertBefore(m_AnimatePhysics != 0 ? g_Manager->GetPhysicsList() : g_Manager->GetNormalList());
        return;
    }
    // Outside play mode being active is enough, and the normal list is used whatever
    // m_AnimatePhysics says.
    if (IsGameObjectActiveHere())
        m_ManagerNode.InsertBefore(g_Manager->GetNormalList());
}

void Animation::RemoveFromManager() { m_ManagerNode.Unlink(); }

void Animation::SetAnimatePhysics(bool value)
{
    m_AnimatePhysics = value ? 1 : 0;
    // An unlinked component just keeps the flag; AddToManager reads it when the component joins.
    if (m_ManagerNode.IsLinked() && g_Manager != nullptr)
        m_ManagerNode.InsertBefore(value ? g_Manager->GetPhysicsList() : g_Manager->GetNormalList());
}

// Overrides every existing state, also those that took their wrap mode from their clip.
void Animation::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    for (AnimationState* state : m_States)
        state->SetWrapMode(mode);
}

// Deletes all states, clones included, so pointers handed out earlier become invalid. The queue is
// emptied with them because its entries point to states; the next EnsureStates builds new ones
// from the new clips.
void Animation::SetAnimations(const std::vector<PPtr<AnimationClip>>& clips)
{
    m_Animations = clips;
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    m_Queue.clear();
    m_ActiveStateCount = 0;
    m_RebuildFlags |= kRebindCurves | kResortStates;
}

void Animation::ReportNotFound(const std::string& name)
{
    LogError(FormatString("The animation state %s could not be played because it couldn't be found!\nPlease attach an "
                          "animation clip with the name '%s' or call this function only for existing animations.",
                          name.c_str(), name.c_str()),
             __LINE__, GetInstanceID());
}

void Animation::ReportNotAttached(const AnimationState& state)
{
    LogError(FormatString("The animation state %s could not be played because it is not attached to the animation "
                          "component!\nYou have to provide an animation state that is attached to the same animation "
                          "component.",
                          state.GetName().c_str()),
             __LINE__, GetInstanceID());
}

AnimationClip* Animation::AcceptLegacyClip(AnimationClip* clip)
{
    if (clip == nullptr)
        return nullptr;
    if (clip->IsLegacy())
        return clip;
    LogWarning(FormatString("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                            clip->GetName(), GetName()),
               __LINE__, clip->GetInstanceID());
    return nullptr;
}

// Builds states only while there are none, so calling it before each lookup costs little. Clips
// that are missing or not legacy are skipped; if none is accepted, the list stays empty and the
// next call tries again.
void Animation::EnsureStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    m_States.reserve(m_Animations.size());
    const double now = CurrentTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = AcceptLegacyClip(reference.Resolve());
        if (clip == nullptr)
            continue;
        AnimationState* state = new AnimationState();
        // A clip with wrap mode 0 has no choice of its own and takes the component's.
        state->Setup(clip->GetName(), clip, now, clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode, false);
        m_States.push_back(state);
    }
    // Must follow the loop: the visibility check can link the component and advance it at once,
    // which needs the finished states.
    if (m_CullingType == kCullingBasedOnRenderers)
        SetupRendererCulling();
    m_RebuildFlags |= kRebindCurves;
    AddToManager();
}

// Compares addresses without reading through the pointer, so a state of another component is
// simply not found.
bool Animation::HasState(const AnimationState* state) const
{
    return std::find(m_States.begin(), m_States.end(), state) != m_States.end();
}

// A queued clone has a suffix in its name, so the plain name leads to the original. IsPlaying and
// Stop reach clones through their parent name instead.
AnimationState* Animation::GetState(const std::string& name)
{
    EnsureStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

int Animation::GetStateCount()
{
    EnsureStates();
    return int(m_States.size());
}

AnimationState* Animation::GetStateAtIndex(int index)
{
    EnsureStates();
    return index >= 0 && index < int(m_States.size()) ? m_States[size_t(index)] : nullptr;
}

AnimationState* Animation::FindStateByClip(AnimationClip* clip)
{
    EnsureStates();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

// The result is true in every case; an unknown name shows as a logged error.
bool Animation::Play(const std::string& name, int playMode)
{
    if (playMode == kPlayQueuedMode)
        PlayQueued(name, 0, kStopSameLayer);
    else
        CrossFade(name, 0.0f, playMode);
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength, int playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportNotFound(name);
        return;
    }
    CrossFadeState(*state, fadeLength, playMode, true);
}

void Animation::Blend(const std::string& name, float targetWeight, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportNotFound(name);
        return;
    }
    BlendState(*state, targetWeight, fadeLength);
}

// The returned state is a clone owned by this component. AdvanceAndApply deletes it once it is
// marked for destruction, so the pointer is not for keeping.
AnimationState* Animation::CrossFadeQueued(const std::string& name, float fadeLength, int queueMode, int playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportNotFound(name);
        return nullptr;
    }
    return QueueState(*state, fadeLength, queueMode, playMode);
}

AnimationState* Animation::PlayQueued(const std::string& name, int queueMode, int playMode)
{
    return CrossFadeQueued(name, 0.0f, queueMode, playMode);
}

// States come from m_Animations, so the default clip must be in that list too; otherwise this logs
// a message and returns false.
bool Animation::PlayDefaultAnimation(int playMode)
{
    AnimationClip* clip = m_Animation.Resolve();
    if (clip == nullptr)
        return false;
    AnimationState* state = FindStateByClip(clip);
    if (state == nullptr)
    {
        LogInfo("Default clip could not be found in attached animations list.", __LINE__, GetInstanceID());
        return false;
    }
    PlayState(*state, playMode);
    return true;
}

void Animation::PlayState(AnimationState& state, int playMode)
{
    if (playMode == kPlayQueuedMode)
        QueueState(state, 0.0f, 0, kStopSameLayer);
    else
        CrossFadeState(state, 0.0f, playMode, true);
}

// Brings the target up and the others down, over fadeLength or at once. Without kStopAll in
// playMode, states in other layers are left alone. The loop doubles as the test that the target is
// attached: found stays false when it is not among the states.
void Animation::CrossFadeState(AnimationState& target, float fadeLength, int playMode, bool clearQueue)
{
    const bool allLayers = (playMode & kStopAll) != 0;
    bool found = false;
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            state->SetEnabled(true);
            if (fadeLength > kFadeThreshold)
                state->FadeTo(1.0f, fadeLength, false);
            else
                state->SetWeightImmediate(1.0f);
            state->SetFadeOutLength(fadeLength);
            found = true;
        }
        else if (fadeLength > kFadeThreshold)
            state->FadeTo(0.0f, fadeLength, true);
        else
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
    // A direct request replaces what was queued for the affected layers. StartDueQueuedStates
    // passes false here, so that starting one entry keeps those behind it.
    if (clearQueue && !m_Queue.empty())
    {
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* clone = m_Queue[i].state;
            if (allLayers || clone->GetLayer() == target.GetLayer())
            {
                clone->Stop();
                clone->SetAutoCleanup();
                // The clone is only marked here and deleted in a later AdvanceAndApply, since
                // callers may still be working with the state list.
                clone->MarkForDestruction();
                // The next entry moves into position i, so i is not raised.
                m_Queue.erase(m_Queue.begin() + long(i));
            }
            else
                ++i;
        }
    }
    if (!found)
        ReportNotAttached(target);
}

// Unlike a cross-fade this touches neither the other states nor the queue, so several states can
// play together.
void Animation::BlendState(AnimationState& target, float targetWeight, float fadeLength)
{
    if (!HasState(&target))
    {
        ReportNotAttached(target);
        return;
    }
    target.SetEnabled(true);
    target.FadeTo(targetWeight, fadeLength, false);
    target.SetFadeOutLength(fadeLength);
}

// Makes a second state of the same clip, so that the original can go on playing while the copy
// waits or fades in. Returns null when the source is not attached.
AnimationState* Animation::MakeQueuedClone(AnimationState& source)
{
    EnsureStates();
    if (!HasState(&source))
        return nullptr;
    AnimationState* clone = new AnimationState();
    clone->Setup(source.GetName() + " - Queued Clone", source.GetClip(), CurrentTime(), source.GetWrapMode(), true);
    clone->SetParentName(source.GetName());
    clone->SetLayer(source.GetLayer());
    // The source stays the owner of the curve map. DeleteState takes the map from the clones when
    // its owner goes.
    clone->ShareCurveMap(source.GetCurveMap());
    // Clears what the setup above flagged, so a new clone asks for a new sort but for no rebinding
    // of curves.
    clone->ClearChangeFlags();
    m_States.push_back(clone);
    m_RebuildFlags |= kResortStates;
    return clone;
}

AnimationState* Animation::QueueState(AnimationState& source, float fadeLength, int queueMode, int playMode)
{
    AnimationState* clone = MakeQueuedClone(source);
    if (clone == nullptr)
    {
        ReportNotAttached(source);
        return nullptr;
    }
    clone->SetAutoCleanup();
    // Queue mode 0 waits for the playing states to run out; any other value starts the clone now.
    if (queueMode == 0)
        m_Queue.push_back(QueuedAnimation{playMode, 0, fadeLength, clone});
    else
        CrossFadeState(*clone, fadeLength, playMode, true);
    return clone;
}

void Animation::StopAll()
{
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
}

void Animation::Stop() { StopAll(); }

// Clones are matched by their parent name, and waiting entries of that name are dropped too, or
// they would start later.
void Animation::Stop(const std::string& name)
{
    for (AnimationState* state : m_States)
    {
        const std::string& own = state->IsClone() ? state->GetParentName() : state->GetName();
        if (own == name)
            state->Stop();
    }
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                 [&](const QueuedAnimation& entry) { return entry.state->GetParentName() == name; }),
                  m_Queue.end());
}

void Animation::Rewind()
{
    for (AnimationState* state : m_States)
        state->SetTime(0.0);
}

void Animation::Rewind(const std::string& name)
{
    // With no states there is nothing to rewind, and leaving here keeps GetState from building
    // them.
    if (m_States.empty())
        return;
    if (AnimationState* state = GetState(name))
        state->SetTime(0.0);
}

// Applies the current times and weights without advancing anything. Change flags are gathered from
// all states first, because the pose must be built with the rebuilds they ask for.
void Animation::Sample()
{
    bool any = false;
    for (AnimationState* state : m_States)
    {
        any = any || state->ShouldUse();
        m_RebuildFlags |= state->GetChangeFlags();
        state->ClearChangeFlags();
    }
    if (any)
        ApplyPose();
}

bool Animation::IsPlaying()
{
    for (AnimationState* state : m_States)
        if (state->GetEnabled())
            return true;
    return false;
}

bool Animation::IsPlaying(const std::string& name)
{
    if (AnimationState* state = GetState(name); state != nullptr && state->GetEnabled())
        return true;
    for (AnimationState* state : m_States)
        if (state->IsClone() && state->GetEnabled() && state->GetParentName() == name)
            return true;
    return false;
}

// Keeps the layers sorted and free of duplicates: adding 1 to {0, 2} gives {0, 1, 2}, and adding 2
// again changes nothing.
void Animation::SyncLayer(int layer)
{
    auto at = std::lower_bound(m_SyncedLayers.begin(), m_SyncedLayers.end(), layer);
    if (at == m_SyncedLayers.end() || *at != layer)
        m_SyncedLayers.insert(at, layer);
}

// Gives the enabled states of a layer one common phase, weighted by their weights. With lengths 1
// and 2, speed 1 and equal weights, the mean relative speed is (1 + 0.5) / 2 = 0.75, so the
// playback speeds become 0.75 and 1.5 and both cycles take 1.33 seconds. Times 0.5 and 0.5 have
// the mean phase 0.375 and become 0.375 and 0.75.
void Animation::SyncLayerPlayback(int layer)
{
    float total = 0.0f;
    float speedSum = 0.0f;
    float timeSum = 0.0f;
    for (AnimationState* state : m_States)
    {
        if (!state->GetEnabled() || state->GetLayer() != layer)
            continue;
        const float w = std::max(state->GetWeight(), 0.0f);
        total += w;
        speedSum += w * (state->GetSpeed() / state->GetLength());
        timeSum += w * float(state->GetTime() / state->GetLength());
    }
    // Avoids dividing by a sum near zero; written with a negation so that a NaN sum leaves here as
    // well.
    if (!(total > 0.0001f))
        return;
    const float speed = speedSum / total;
    const float time = timeSum / total;
    for (AnimationState* state : m_States)
    {
        if (!state->GetEnabled() || state->GetLayer() != layer)
            continue;
        state->SetPlaybackSpeed(state->GetLength() * speed);
        state->SetTime(state->GetLength() * time);
    }
}

void Animation::DropQueueEntriesOf(const AnimationState* state)
{
    m_Queue.erase(
        std::remove_if(m_Queue.begin(), m_Queue.end(), [state](const QueuedAnimation& entry) { return entry.state == state; }),
        m_Queue.end());
}

// Later states move down one place, so a caller looping over indices must go backwards, stay at
// the same index or stop.
void Animation::DeleteState(size_t index)
{
    AnimationState* state = m_States[index];
    // Queue entries hold plain pointers to states, so they go before the state is deleted.
    DropQueueEntriesOf(state);
    // Clones share this state's curve map.
    for (AnimationState* other : m_States)
        if (other != state && other->GetCurveMap() == state->GetCurveMap() && (state->GetFlags() & AnimationState::kOwnsCurveMap))
            other->ShareCurveMap(nullptr);
    m_States.erase(m_States.begin() + long(index));
    delete state;
    m_ActiveStateCount = 0;
    m_RebuildFlags |= kResortStates;
}

void Animation::ComputeRemainingPlayTime(int layer, float& allLayers, float& inLayer)
{
    allLayers = 0.0f;
    inLayer = 0.0f;
    for (AnimationState* state : m_States)
    {
        if (!state->GetEnabled())
            continue;
        const bool sameLayer = state->GetLayer() == layer;
        if (state->GetWrapMode() < kWrapModeLoopState)
        {
            const float remaining = state->GetLength() - float(state->GetTime());
            allLayers = std::max(allLayers, remaining);
            if (sameLayer)
                inLayer = std::max(inLayer, remaining);
        }
        else
        {
            // Modes from kWrapModeLoopState on do not run out. The maximum taken for later states
            // cannot lower infinity again.
            allLayers = kInfinity;
            if (sameLayer)
                inLayer = kInfinity;
        }
    }
}

bool Animation::StartDueQueuedStates()
{
    // Negative means not computed yet; real results start at 0.
    float allLayers = -1.0f;
    float inLayer = -1.0f;
    int cachedLayer = 0;
    bool started = false;
    for (size_t i = 0; i < m_Queue.size();)
    {
        QueuedAnimation& entry = m_Queue[i];
        const int layer = entry.state->GetLayer();
        // Entries that stop everything wait for all layers, the others for their own layer. The
        // times are computed again when the needed one is missing or the layer changes.
        if ((entry.playMode == kStopAll && allLayers < 0.0f) ||
            (entry.playMode != kStopAll && (layer != cachedLayer || inLayer < 0.0f)))
        {
            ComputeRemainingPlayTime(layer, allLayers, inLayer);
            cachedLayer = layer;
        }
        const float wait = entry.playMode == kStopAll ? allLayers : inLayer;
        // Starts once the time left fits within the fade, so that the fade covers the end of the
        // old state: with a fade of 0.3 an entry waits at 0.5 left and starts at 0.25.
        if (wait > entry.fadeLength)
        {
            ++i;
            continue;
        }
        // Copied because erasing the entry invalidates the reference.
        const QueuedAnimation due = entry;
        m_Queue.erase(m_Queue.begin() + long(i));
        CrossFadeState(*due.state, due.fadeLength, due.playMode, false);
        started = true;
        // The state just started counts as playing, so the times are computed anew. Of two entries
        // for one layer, the second then waits for the first to run out.
        allLayers = inLayer = -1.0f;
    }
    return started;
}

// One update of the component: synchronise layers, advance states, delete marked ones, start due
// queue entries, then apply the pose at most once.
void Animation::AdvanceAndApply(double time)
{
    bool needsPose = false;
    // Done before the states advance, so that they move on from the common phase at the common
    // speed.
    for (int layer : std::vector<int32_t>(m_SyncedLayers))
        SyncLayerPlayback(layer);
    std::vector<AnimationState*> stopped;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        // Advance reports a state that stopped in this update. One marked for destruction is left
        // out, since it is deleted below and must not be touched afterwards.
        if (state->GetEnabled() && state->Advance(time, *this) && !state->IsMarkedForDestruction())
            stopped.push_back(state);
        // An event handler may have removed states.
        if (i >= m_States.size() || m_States[i] != state)
            continue;
        if (state->ShouldUse())
            needsPose = true;
        m_RebuildFlags |= state->GetChangeFlags();
        state->ClearChangeFlags();
        // Its change flags were collected just before, so deleting it loses no rebuild request.
        // The index stays, as the next state moves into this place.
        if (state->IsMarkedForDestruction())
        {
            stopped.erase(std::remove(stopped.begin(), stopped.end(), state), stopped.end());
            DeleteState(i);
            continue;
        }
        ++i;
    }
    // After the advance, so an entry waiting for a state that ended in this update can start in
    // the same one.
    if (StartDueQueuedStates())
        needsPose = true;
    if (!stopped.empty())
    {
        // The last frame of a state that stopped in this update is applied once.
        for (AnimationState* state : stopped)
        {
            // For a single ApplyPose the stopped state gets its final time, a tiny weight and the
            // enabled flag; without them the pose could miss the end of the clip. The loop after
            // ApplyPose undoes all three, and its second swap puts the time back.
            state->SwapFinalTime();
            state->SaveWeight();
            state->SetWeight(0.0001001f);
            state->SetEnabledFlag(true);
        }
        ApplyPose();
        for (AnimationState* state : stopped)
        {
            state->SwapFinalTime();
            state->RestoreWeight();
            state->SetEnabledFlag(false);
        }
    }
    else if (needsPose)
        ApplyPose();
}

// Registers a clip under newName, replacing one of that name. The source itself is used when the
// full range, no loop frame and its own name are asked for; otherwise a copy is made and the
// source stays unchanged.
void Animation::AddClip(AnimationClip* source, const std::string& newName, int firstFrame, int lastFrame, bool addLoopFrame)
{
    AnimationClip* clip = AcceptLegacyClip(source);
    if (clip == nullptr)
        return;
    // The smallest and the largest int together mean the whole clip. The smallest is written as a
    // difference because its digits alone do not fit an int literal.
    const bool hasRange = firstFrame != -2147483647 - 1 || lastFrame != 2147483647;
    if (hasRange || addLoopFrame || newName != clip->GetName())
    {
        AnimationClip* copy =
            static_cast<AnimationClip*>(ProduceObject(kClassAnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        CopyObjectState(*clip, *copy);
        copy->SetName(newName.c_str());
        if (hasRange || addLoopFrame)
        {
            // The copied curves are removed, as CutClipCurves fills the copy from the source.
            copy->ClearCurves();
            const float rate = clip->GetSampleRate();
            // Frames become seconds: frames 30 to 60 at a sample rate of 30 cut from 1.0 to 2.0.
            CutClipCurves(*clip, *copy, float(firstFrame) / rate, float(lastFrame) / rate, addLoopFrame);
        }
        clip = copy;
    }
    auto entry = std::find_if(m_Animations.begin(), m_Animations.end(), [&](const PPtr<AnimationClip>& reference) {
        AnimationClip* listed = reference.Resolve();
        return listed != nullptr && newName == listed->GetName();
    });
    if (entry != m_Animations.end())
        *entry = PPtr<AnimationClip>(clip);
    else
        m_Animations.push_back(PPtr<AnimationClip>(clip));
    // With no states built yet, EnsureStates will include the new clip by itself.
    if (m_States.empty())
        return;
    m_RebuildFlags |= kRebindCurves;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        if (m_States[i]->GetName() == newName)
        {
            DeleteState(i);
            // Leaves right after the deletion, since the indices have moved.
            break;
        }
    }
    AnimationState* state = new AnimationState();
    state->Setup(newName, clip, CurrentTime(), clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode, false);
    m_States.push_back(state);
}

void Animation::RemoveClip(AnimationClip* clip)
{
    bool erased = false;
    // Goes backwards so that erasing an entry does not skip the one after it.
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        if (m_Animations[i].Resolve() == clip)
        {
            m_Animations.erase(m_Animations.begin() + long(i));
            erased = true;
        }
    }
    if (!erased)
        return;
    // Matching by clip also removes the queued clones, which play the same clip, and their queue
    // entries with them.
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetClip() == clip)
            DeleteState(i);
    m_RebuildFlags |= kRebindCurves;
}

void Animation::RemoveClip(const std::string& name)
{
    bool erased = false;
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        AnimationClip* listed = m_Animations[i].Resolve();
        if (listed != nullptr && name == listed->GetName())
        {
            m_Animations.erase(m_Animations.begin() + long(i));
            erased = true;
        }
    }
    if (!erased)
        return;
    // Matching by name finds no queued clones, as theirs has a suffix. If the deleted state owned
    // the curve map, DeleteState takes it from them.
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetName() == name)
            DeleteState(i);
    m_RebuildFlags |= kRebindCurves;
}

// ---- Culling ----

void Animation::SetupRendererCulling()
{
    // Drops the old registrations first, so calling this again does not register the same renderer
    // twice.
    ReleaseRenderers();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform =
        gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform)) : nullptr;
    if (transform != nullptr)
        CollectRenderers(*transform);
    RecheckVisibility();
}

// Walks the object and all its descendants, and registers for the events of each renderer found.
// ReleaseRenderers must undo every registration made here.
void Animation::CollectRenderers(Transform& transform)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        if (Renderer* renderer = static_cast<Renderer*>(gameObject->QueryComponentImplementation(kClassRenderer)))
        {
            m_CullingRenderers.push_back(renderer);
            AddObjectEvent(renderer, &Animation::OnRendererEvent, this);
        }
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectRenderers(*child);
}

void Animation::ReleaseRenderers()
{
    for (Renderer* renderer : m_CullingRenderers)
        RemoveObjectEvent(renderer, &Animation::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

void Animation::OnRendererEvent(void* userData, Object* renderer, int event)
{
    Animation& self = *static_cast<Animation*>(userData);
    // One renderer becoming visible settles the question; one becoming invisible does not, as
    // another may still be seen, so all are asked again.
    if (event == 0)
        self.SetVisible(true);
    else if (event == 1)
        self.RecheckVisibility();
    else if (event == kObjectWillBeDestroyedEvent)
    {
        auto& list = self.m_CullingRenderers;
        auto found = std::find(list.begin(), list.end(), static_cast<Renderer*>(renderer));
        if (found != list.end())
        {
            *found = list.back();
            list.pop_back();
        }
    }
}

// An empty list counts as not visible, so a component without renderers is not animated in the
// renderer mode.
void Animation::RecheckVisibility()
{
    bool visible = false;
    for (Renderer* renderer : m_CullingRenderers)
        visible = visible || renderer->IsVisibleInScene();
    SetVisible(visible);
}

void Animation::SetVisible(bool visible)
{
    // Stored even when the world is not playing, so that a later AddToManager finds the right
    // value.
    m_RenderersVisible = visible ? 1 : 0;
    if (!IsWorldPlaying())
        return;
    const bool wasLinked = m_ManagerNode.IsLinked();
    AddToManager();
    // A component that just came back into the manager is brought up to date at once, rather than
    // showing its old pose until the next Update.
    if (m_ManagerNode.IsLinked() && !wasLinked)
        AdvanceAndApply(CurrentTime());
}

void Animation::SetCullingType(int type)
{
    if (type == 2 || type == 3)
        type = kCullingBasedOnRenderers;
    // First undoes what the old mode had set up, then sets up the new one.
    if (m_CullingType == kCullingAlwaysAnimate)
        RemoveFromManager();
    else if (m_CullingType == kCullingBasedOnRenderers)
        ReleaseRenderers();
    // Assigned before AddToManager, which reads the mode to decide whether visibility matters.
    m_CullingType = type;
    if (type == kCullingAlwaysAnimate)
    {
        if (!m_ManagerNode.IsLinked())
            AddToManager();
    }
    else if (type == kCullingBasedOnRenderers && !m_States.empty())
        SetupRendererCulling();
}

void Animation::InitializeClass() {}
void Animation::CleanupClass() {}

IMPLEMENT_OBJECT_SERIALIZE(Animation)
IMPLEMENT_ENGINE_CLASS(Animation)
