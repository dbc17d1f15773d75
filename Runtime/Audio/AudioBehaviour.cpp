// AudioBehaviour: the abstract base of sources and listeners.
#include "Runtime/Audio/AudioBehaviour.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Finds the transform through the game object that holds the component, so a component without a
// game object yields null instead of a crash.
Transform* AudioBehaviour::GetTransformPtr() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
}

IMPLEMENT_ENGINE_CLASS(AudioBehaviour)
