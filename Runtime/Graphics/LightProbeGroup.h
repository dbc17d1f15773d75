// LightProbeGroup (class 220): marks where light probes were placed; in the
// running game it carries nothing beyond Behaviour.
#pragma once

#include "Runtime/Scene/Behaviour.h"

class LightProbeGroup : public Behaviour
{
    DECLARE_ENGINE_CLASS(LightProbeGroup, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

public:
    LightProbeGroup(MemLabelId label, ObjectCreationMode mode)
        : Behaviour(label, mode)
    {
    }

    // No manager keeps probe groups.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
