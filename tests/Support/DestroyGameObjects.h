// Test support: every game object destroyed as the player destroys them at the end of a
// run, through the destroy rules (hierarchies at once, components with their owners).
#pragma once

#include <vector>
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/DestroyRules.h"

inline void DestroyAllGameObjects()
{
    std::vector<Object*> objects;
    FindAllDerivedObjects(GameObject::GetClassIDStatic(), &objects, false);
    std::vector<InstanceID> ids;
    for (Object* object : objects)
        ids.push_back(object->GetInstanceID());
    for (InstanceID id : ids)
        if (Object* object = FindObjectByInstanceID(id))
            DestroyObjectHighLevel(object, true);
}
