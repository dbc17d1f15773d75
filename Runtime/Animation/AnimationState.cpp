// AnimationState: the clock, fades, end of clip, speed and wrap changes, mixing
// transforms and the clip-changed refresh.
#include "Runtime/Animation/AnimationState.h"

#include <cmath>
#include <limits>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/Transform.h"

namespace
{

// Zero has a sign of its own, so SetSpeed also sees a change when a halted state starts to move.
int Sign(float v) { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }

double CurrentTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetActiveTime().curTime : 0.0;
}

// The back-and-forth cycle an unwrapped time lies in.
int CycleOf(double unwrapped, float start, float length)
{
    float cycle = float((unwrapped - start) / length);
    // The int cast truncates towards zero, so negative cycles are pushed down by almost one to act
    // as a floor: -0.5 becomes -1.4999999 and yields -1, while exactly -1 still yields -1.
    if (cycle < 0.0f)
        cycle -= 0.9999999f;
    return int(cycle);
}

// s + the time wrapped into one loop, in double.
double LoopTime(double unwrapped, float start, float length)
{
    // Written as a negation so that a NaN length ends here too; an empty range has no loop to
    // divide by.
    if (!(length > 0.0f))
        return start;
    return start + ((unwrapped - start) - length * std::floor((unwrapped - start) / length));
}
}

// Times inside the range come back untouched, and stop itself counts as outside. With the range 0
// to 2, time 3.5 gives 2 in the clamping modes, 1.5 when looping, 0.5 in ping-pong and 3.5 in the
// default mode.
float WrapStateTime(float t, float start, float stop, int wrapMode)
{
    const bool clamps = wrapMode == kWrapModeOnce || wrapMode == kWrapModeClampForeverState;
    if (t >= stop)
    {
        if (clamps)
            return stop;
    }
    else if (t < start)
    {
        if (clamps)
            return start;
    }
    else
        return t;
    const float length = stop - start;
    if (wrapMode == kWrapModeLoopState)
        return start + (t - start) - length * std::floor((t - start) / length);
    if (wrapMode == kWrapModePingPongState)
        return start + (length - std::fabs((t - start) - 2.0f * length * std::floor((t - start) / (2.0f * length)) - length));
    return t;
}

AnimationState::AnimationState() { m_ClipUserNode.owner = this; }

AnimationState::~AnimationState()
{
    // The node lives inside this object, so it must leave the clip's list before the memory goes.
    m_ClipUserNode.Unlink();
    m_MixingTransforms.clear();
    FreeCurveMap();
    // Scripts that hold the wrapper now see a dead reference.
    ReleaseTrackedReferenceWrapper(this);
}

void AnimationState::FreeCurveMap()
{
    if ((m_Flags & kOwnsCurveMap) != 0)
        delete[] m_CurveMap;
    m_CurveMap = nullptr;
    m_Flags &= ~kOwnsCurveMap;
}

// Takes ownership of an array made with new[]. The old map is freed first, so the array passed in
// must not be the one already owned.
void AnimationState::SetOwnedCurveMap(StateCurve* map)
{
    FreeCurveMap();
    m_CurveMap = map;
    m_Flags |= kOwnsCurveMap;
}

void AnimationState::ShareCurveMap(StateCurve* map)
{
    FreeCurveMap();
    m_CurveMap = map;
}

void AnimationState::Setup(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone)
{
    m_Flags &= ~(kHasEvents | kClone);
    m_Clip = clip;
    if (isClone)
        m_Flags |= kClone;
    if (clip != nullptr)
    {
        m_ClipRange = clip->GetTimeRange();
        m_ClipUserNode.InsertBefore(clip->GetStateUsers());
        m_Name = name;
        if (clip->HasEvents())
            m_Flags |= kHasEvents;
    }
    m_BlendMode = 0;
    m_Weight = 0.0f;
    m_Time = 0.0f;
    m_FadeOutLength = 0.0f;
    m_NextEvent = -1;
    m_UnwrappedTime = 0.0;
    m_LastUpdateTime = globalTime;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_PlaybackSpeed = 1.0f;
    m_Flags = uint16_t((m_Flags & (kOwnsCurveMap | kHasEvents | kClone)) | kCursorSearchNeeded);
    // Must follow the range and the speed, since the end time is worked out from both.
    SetWrapMode(wrapMode);
    m_UnwrappedTime = 0.0;
    // Time 0 need not lie in the range: for a range of 1 to 3 a clamping state starts at 1 and a
    // looping one at 2.
    m_Time = WrapStateTime(0.0f, m_ClipRange.first, m_ClipRange.second, m_WrapMode);
    m_ChangeFlags = kRebindNeeded | kResortNeeded;
}

void AnimationState::SetEnabled(bool value)
{
    // Enabling an enabled state must not restart the clock, or the time since the last Advance
    // would be lost.
    if (value && !GetEnabled())
        m_LastUpdateTime = CurrentTime();
    SetEnabledFlag(value);
}

bool AnimationState::ShouldUse() const { return m_Clip != nullptr && GetEnabled() && m_Weight > 0.0001f; }

void AnimationState::Stop()
{
    if (GetEnabled() && (m_Flags & kAutoCleanup) != 0)
        m_Flags |= kMarkedForDestruction;
    m_UnwrappedTime = 0.0;
    m_Time = WrapStateTime(0.0f, m_ClipRange.first, m_ClipRange.second, m_WrapMode);
    m_Flags &= ~(kFading | kEnabled | kStopWhenFaded | kCursorMask);
    m_Flags |= kCursorSearchNeeded;
}

// The event cursor no longer fits the new time and is searched again. Advance notices a call made
// by an event handler through the changed m_Time.
void AnimationState::SetTime(double t)
{
    m_UnwrappedTime = t;
    m_Time = WrapStateTime(float(t), m_ClipRange.first, m_ClipRange.second, m_WrapMode);
    SetCursorState(kCursorSearchNeeded);
}

// The end lies in the direction of play: for a range of 0 to 2 it is 2 at speed 1 and 0 at speed
// -1. The other modes have no end, which infinity expresses.
void AnimationState::RecomputeEndTime()
{
    if (m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeOnce)
        m_EndTime = m_Speed >= 0.0f ? m_ClipRange.second : m_ClipRange.first;
    else
        m_EndTime = m_Speed >= 0.0f ? kInfinity : -kInfinity;
}

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_Time = WrapStateTime(float(m_UnwrappedTime), m_ClipRange.first, m_ClipRange.second, m_WrapMode);
    RecomputeEndTime();
}

void AnimationState::SetSpeed(float speed)
{
    if (GetCursorState() == kCursorParked && speed != 0.0f)
    {
        // A parked cursor is freed by one step in the direction the clip time will move. On an odd
        // ping-pong cycle the clip runs against the speed, so the step flips: range 0 to 2, time 3
        // and speed 1 give cycle 1 and a step of -1.
        int step = speed > 0.0f ? 1 : -1;
        if (m_WrapMode == kWrapModePingPongState &&
            (CycleOf(m_UnwrappedTime, m_ClipRange.first, m_ClipRange.second - m_ClipRange.first) & 1) != 0)
            step = -step;
        SetCursorState(kCursorValid);
        m_NextEvent += step;
    }
    else if (Sign(speed) != Sign(m_Speed))
        SetCursorState(kCursorSearchNeeded);
    m_Speed = m_PlaybackSpeed = speed;
    RecomputeEndTime();
}

void AnimationState::SetNormalizedSpeed(float value) { m_Speed = m_PlaybackSpeed = value * GetLength(); }

void AnimationState::SetLayer(int layer)
{
    m_Layer = layer;
    m_ChangeFlags |= kResortNeeded;
}

void AnimationState::FadeTo(float target, float length, bool stopWhenFaded)
{
    float rate = double(length) > 0.001 ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // Asking again for the same target does not slow a running fade. From weight 0 to 1 in 0.5
    // seconds the rate is 2; the same call at weight 0.5 would give 1, so 2 is kept.
    const bool keep = IsFading() && std::fabs(m_TargetWeight - target) <= 0.0001f && std::fabs(m_FadeRate) > std::fabs(rate);
    if (!keep)
        m_FadeRate = rate;
    // A weight already at its target gives a rate near zero that would not get past it; the large
    // rate completes the fade at the next positive time step.
    if (std::fabs(m_FadeRate) < 0.0001f)
        m_FadeRate = 100000.0f;
    m_TargetWeight = target;
    m_Flags &= ~(kFading | kStopWhenFaded | kEndFadeStarted);
    if (stopWhenFaded)
        m_Flags |= kStopWhenFaded;
    m_Flags |= kFading;
}

void AnimationState::SetWeightImmediate(float weight)
{
    m_Weight = weight;
    m_Flags &= ~(kFading | kStopWhenFaded | kEndFadeStarted);
}

bool AnimationState::UpdateFade(float dt, bool completeNow)
{
    m_Weight += m_FadeRate * dt;
    // A fade is complete once the weight has gone past the target; the assignment below then
    // removes the overshoot.
    const bool complete =
        completeNow || (m_FadeRate > 0.0f && m_Weight > m_TargetWeight) || (m_FadeRate <= 0.0f && m_Weight < m_TargetWeight);
    if (!complete)
        return false;
    m_Weight = m_TargetWeight;
    const bool stop = (m_Flags & kStopWhenFaded) != 0;
    m_Flags &= ~(kFading | kEndFadeStarted);
    if (!stop)
        return false;
    // Saved before Stop rewinds m_Time, so that the component can still apply the last pose.
    m_FinalTime = m_Time;
    Stop();
    return true;
}

bool AnimationState::Advance(double globalTime, Animation& component)
{
    // Subtracted in double and narrowed afterwards, so that a clock that has run for long does not
    // coarsen the step.
    const float dt = float(globalTime - m_LastUpdateTime);
    m_LastUpdateTime = globalTime;
    const float delta = m_PlaybackSpeed * dt;
    bool stopped = false;
    if (delta != 0.0f)
    {
        const double U = m_UnwrappedTime + delta;
        m_UnwrappedTime = U;
        const float old = m_Time;
        float next = old + delta;
        const float s = m_ClipRange.first;
        const float e = m_ClipRange.second;
        const float L = e - s;
        const bool forward = m_PlaybackSpeed >= 0.0f;
        const bool events = (m_Flags & kHasEvents) != 0 && m_Clip != nullptr;
        const int eventCount = m_Clip != nullptr ? int(m_Clip->GetEvents().size()) : 0;
        switch (m_WrapMode)
        {
        case kWrapModeDefault:
            if (events)
                FireDueEvents(next, forward, component, s, s, false);
            break;
        case kWrapModeOnce:
        case kWrapModeClampForeverState:
            next = U < s ? s : (U > e ? e : float(U));
            if (events)
                FireDueEvents(float(U), forward, component, s, s, false);
            break;
        case kWrapModeLoopState:
            // The base handed over is the unwrapped time at which the current loop began: range 0
            // to 2, U 2.5 and next 0.5 give 2.
            if (next >= s && next < e)
            {
                if (events)
                    FireDueEvents(next, forward, component, s, U - (next - s), false);
            }
            else if (next >= e)
            {
                // Crossing the end takes two passes: up to the end with the finished loop's base,
                // then from the first event to the new time. In 0 to 2, going from 1.75 by 0.5
                // gives U 2.25, next 0.25 and the bases 0 and 2. A handler that moves the state
                // cancels the second pass.
                next = float(LoopTime(U, s, L));
                if (events && FireDueEvents(e, forward, component, s, U - (next - s) - L, false))
                {
                    m_NextEvent = 0;
                    SetCursorState(kCursorValid);
                    FireDueEvents(next, forward, component, s, U - (next - s), false);
                }
            }
            else
            {
                next = float(LoopTime(U, s, L));
                if (events && FireDueEvents(s, forward, component, s, U + (e - next), false))
                {
                    m_NextEvent = eventCount - 1;
                    SetCursorState(kCursorValid);
                    FireDueEvents(next, forward, component, s, U + (e - next) - L, false);
                }
            }
            break;
        case kWrapModePingPongState:
        {
            const float x = float(U) - s;
            next = s + (L - std::fabs(x - 2.0f * L * std::floor(x / (2.0f * L)) - L));
            if (!events)
                break;
            const int c0 = CycleOf(U - delta, s, L);
            const int c1 = CycleOf(U, s, L);
            // Odd cycles run the clip against the speed. From U 1.5 to 2.5 in 0 to 2 the cycles
            // are 0 and 1, so the clip time now moves backward and the turn was at the end, at the
            // unwrapped time 2.5 - (2 - 1.5) = 2.
            const bool directionForward = forward != ((c1 & 1) != 0);
            if (c0 == c1)
                FireDueEvents(next, directionForward, component, s, U - (next - s), false);
            else if (directionForward)
            {
                // The turn was at the start.
                const double base = forward ? U - (next - s) : U + (next - s);
                if (FireDueEvents(s, false, component, s, base, forward))
                {
                    // An event exactly at the start has its turn in the pass towards it, so the
                    // pass away begins at the one after. The turn at the end does the same with
                    // the last event.
                    m_NextEvent = m_Clip->GetEvents().front().time == s ? 1 : 0;
                    SetCursorState(kCursorValid);
                    FireDueEvents(next, true, component, e, base, !forward);
                }
            }
            else
            {
                // The turn was at the end.
                const double base = forward ? U - (e - next) : U + (e - next);
                if (FireDueEvents(e, true, component, e, base, !forward))
                {
                    m_NextEvent = m_Clip->GetEvents().back().time == e ? eventCount - 2 : eventCount - 1;
                    SetCursorState(kCursorValid);
                    FireDueEvents(next, false, component, s, base, forward);
                }
            }
            break;
        }
        default:
            LogError("Unknown wrapMode", __LINE__);
            break;
        }
        // A handler that moved the state keeps its time.
        if (m_Time == old)
            m_Time = next;
    }

    if ((m_Flags & kEndFadeStarted) == 0 && (m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeOnce))
    {
        // How far the time has gone beyond the point where the fade-out begins: end 2, fade-out
        // 0.5 and time 1.75 give 0.25.
        const float over = m_Speed >= 0.0f ? float(m_UnwrappedTime - double(m_EndTime - m_FadeOutLength))
                                           : float(double(m_EndTime + m_FadeOutLength) - m_UnwrappedTime);
        if (over > 0.0f)
        {
            FadeTo(0.0f, m_FadeOutLength, true);
            // Set after FadeTo, which clears this bit.
            m_Flags |= kEndFadeStarted;
            stopped = UpdateFade(over, m_FadeOutLength == 0.0f);
        }
    }
    // A fade that completed above has cleared kFading, so its result is not overwritten here.
    if (IsFading())
        stopped = UpdateFade(dt, false);
    return stopped;
}

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    // emplace keeps an existing entry, so adding a transform again does not change its recursive
    // setting.
    m_MixingTransforms.emplace(transform.GetInstanceID(), recursive);
    m_ChangeFlags |= kRebindNeeded;
}

void AnimationState::RemoveMixingTransform(Transform& transform)
{
    if (m_MixingTransforms.erase(transform.GetInstanceID()) == 0)
        LogError(FormatString("RemoveMixingTransform couldn't find transform '%s' in a list of mixing transforms. You "
                              "can only remove transforms that have been added through AddMixingTransform",
                              transform.GetName()),
                 __LINE__);
    m_ChangeFlags |= kRebindNeeded;
}

bool AnimationState::MixesTransform(Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& [id, recursive] : m_MixingTransforms)
    {
        if (!recursive)
        {
            if (id == transform.GetInstanceID())
                return true;
            continue;
        }
        // The object behind the ID may be gone, and the entry then matches nothing. A living one
        // accepts itself and each transform below it, found by walking up the parents.
        Object* object = FindObjectByInstanceID(id);
        if (object == nullptr || object->GetClassID() != kClassTransform)
            continue;
        for (Transform* t = &transform; t != nullptr; t = t->GetParent())
            if (t == object)
                return true;
    }
    return false;
}

void AnimationState::OnLegacyClipChanged(AnimationClip* clip, ClipStateUserNode& users)
{
    for (ClipStateUserNode* node = users.next; node != &users; node = node->next)
    {
        AnimationState& state = *node->owner;
        if (clip != nullptr)
        {
            state.m_ClipRange = clip->GetTimeRange();
            state.m_Flags = clip->HasEvents() ? (state.m_Flags | kHasEvents) : (state.m_Flags & ~kHasEvents);
        }
        else
        {
            state.m_Clip = nullptr;
            state.m_Flags &= ~kHasEvents;
        }
        state.m_ChangeFlags |= kRebindNeeded;
    }
    // Unlinked in a loop of its own, because the walk above still needs each node's next pointer.
    if (clip == nullptr)
        while (users.next != &users)
            users.next->Unlink();
}
