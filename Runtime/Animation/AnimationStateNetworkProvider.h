// The engine's animation-state network provider: the legacy network layer reads
// and writes the enabled flag, weight and time of each state of an Animation.
#pragma once

#include "Runtime/Objects/ModuleInterfaces.h"

class AnimationStateNetworkProvider : public IAnimationStateNetworkProvider
{
public:
    int GetNetworkedAnimationStateCount(Object& animation) override;
    // The count is clamped to the component's states.
    void RetrieveNetworkedAnimationState(Object& animation, uint8_t* records, int count) override;
    void AssignNetworkedAnimationState(Object& animation, const uint8_t* records, int count) override;
};
