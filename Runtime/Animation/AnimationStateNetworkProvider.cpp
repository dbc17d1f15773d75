// Twelve bytes per state: enabled byte, three untouched bytes, weight, time.
#include "Runtime/Animation/AnimationStateNetworkProvider.h"

#include <cstring>
#include "Runtime/Animation/Animation.h"

namespace
{
// Objects of another class yield null, which turns the calls below into a zero count or a no-op.
Animation* AsAnimation(Object& object)
{
    return object.GetClassID() == kClassAnimation ? static_cast<Animation*>(&object) : nullptr;
}

// With three states, -1 becomes 0 and 5 becomes 3, so a count from outside cannot index past the
// states.
int ClampedCount(Animation& animation, int count)
{
    const int states = animation.GetStateCount();
    return count < 0 ? 0 : (count > states ? states : count);
}
}

int AnimationStateNetworkProvider::GetNetworkedAnimationStateCount(Object& object)
{
    Animation* animation = AsAnimation(object);
    return animation != nullptr ? animation->GetStateCount() : 0;
}

void AnimationStateNetworkProvider::RetrieveNetworkedAnimationState(Object& object, uint8_t* records, int count)
{
    Animation* animation = AsAnimation(object);
    if (animation == nullptr)
        return;
    count = ClampedCount(*animation, count);
    for (int i = 0; i < count; ++i)
    {
        AnimationState& state = *animation->GetStateAtIndex(i);
        // The buffer must hold 12 bytes for each record handled. memcpy is used below because the
        // records need not be aligned for floats.
        uint8_t* record = records + 12 * i;
        record[0] = state.GetEnabled() ? 1 : 0;
        const float weight = state.GetWeight();
        const float time = float(state.GetTime());
        std::memcpy(record + 4, &weight, 4);
        std::memcpy(record + 8, &time, 4);
    }
}

// Records are matched to states by index alone, so both sides need the same states in the same
// order.
void AnimationStateNetworkProvider::AssignNetworkedAnimationState(Object& object, const uint8_t* records, int count)
{
    Animation* animation = AsAnimation(object);
    if (animation == nullptr)
        return;
    count = ClampedCount(*animation, count);
    for (int i = 0; i < count; ++i)
    {
        AnimationState& state = *animation->GetStateAtIndex(i);
        const uint8_t* record = records + 12 * i;
        float weight;
        float time;
        std::memcpy(&weight, record + 4, 4);
        std::memcpy(&time, record + 8, 4);
        // Enabling comes before the time, so that a newly enabled state counts its next step from
        // now and starts at the received time.
        state.SetEnabled(record[0] != 0);
        state.SetWeight(weight);
        state.SetTime(time);
    }
}
