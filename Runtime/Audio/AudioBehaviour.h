// AudioBehaviour (class 180, abstract): the base of AudioSource and
// AudioListener. Its subclasses run their 3D update in exactly one of the
// audio manager's per-frame and fixed-step passes, chosen by their velocity
// update mode (0 automatic, 1 fixed step, 2 every frame).
#pragma once

#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Scene/Behaviour.h"

class Transform;

class AudioBehaviour : public Behaviour
{
    DECLARE_ENGINE_CLASS(AudioBehaviour, Behaviour)

public:
    AudioBehaviour(MemLabelId label, ObjectCreationMode mode)
        : Behaviour(label, mode)
    {
    }

protected:
    // The transform of the game object, or null.
    Transform* GetTransformPtr() const;
};
