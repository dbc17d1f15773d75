// The event cursor of a state: which events one pass of an advance fires, and
// what a handler that moves the state or turns it around does to the pass.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationEventInvocation.h"
#include "Runtime/Animation/AnimationState.h"

namespace
{
int Sign(float v) { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }
}

bool AnimationState::FireDueEvents(float to, bool forward, Animation& component, float timeBase, double unwrappedBase,
                                   bool reverse)
{
    if (m_Clip == nullptr)
        return true;
    AnimationClip::Events& events = m_Clip->GetEvents();
    if (GetCursorState() == kCursorSearchNeeded)
    {
        const float t0 = m_Time;
        int found = -1;
        if (forward)
        {
            for (int i = 0; i < int(events.size()) && found < 0; ++i)
                if (events[size_t(i)].time >= t0)
                    found = i;
        }
        else
        {
            for (int i = int(events.size()) - 1; i >= 0 && found < 0; --i)
                if (events[size_t(i)].time <= t0)
                    found = i;
        }
        if (found >= 0)
        {
            m_NextEvent = found;
            SetCursorState(kCursorValid);
        }
        else
            SetCursorState(kCursorNoEventAhead);
    }
    if (GetCursorState() == kCursorNoEventAhead || m_NextEvent < 0)
        return true;

    const float startTime = m_Time;
    const int startSign = Sign(m_PlaybackSpeed);
    // The list is read by index: a handler may add or remove events.
    while (m_NextEvent >= 0 && m_NextEvent < int(m_Clip->GetEvents().size()))
    {
        AnimationEvent& event = m_Clip->GetEvents()[size_t(m_NextEvent)];
        const float eventTime = event.time;
        if (forward ? eventTime > to : eventTime < to)
            return true;
        InvokeAnimationEvent(event, this, component);
        if (m_Clip == nullptr)
            return false;
        if (GetCursorState() != kCursorSearchNeeded)
        {
            m_NextEvent += forward ? 1 : -1;
            continue;
        }
        if (Sign(m_PlaybackSpeed) == startSign)
            return false;
        if (m_Time == startTime)
        {
            // Only the direction changed: the state turns at the event.
            m_UnwrappedTime = double(reverse ? -(eventTime - timeBase) : (eventTime - timeBase)) + unwrappedBase;
            m_Time = eventTime;
            if (m_PlaybackSpeed != 0.0f)
            {
                m_NextEvent += forward ? -1 : 1;
                SetCursorState(kCursorValid);
            }
            else
                SetCursorState(kCursorParked);
        }
        return false;
    }
    return true;
}
