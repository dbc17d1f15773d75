// The transform of a component's game object, which every camera and light
// the terrain drawing reads has.
#pragma once

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"

inline Transform& ComponentTransform(const Component& component)
{
    return *static_cast<Transform*>(component.GetGameObject().QueryTransform());
}
