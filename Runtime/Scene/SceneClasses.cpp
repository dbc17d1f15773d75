// Links the scene module's classes into the engine class list.
#include "Runtime/Scene/SceneClasses.h"

#include "Runtime/Objects/EngineClassList.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Scene/BehaviourManager.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Scene/Transform.h"

// Enters each scene class under its class ID (4, 8 and 98) with its start and cleanup functions.
// The Behaviour entry also creates and destroys the behaviour managers.
void LinkSceneClasses()
{
    LinkEngineClass(4, { RegisterClass_Transform, InitializeClass_Transform, nullptr, CleanupClass_Transform });
    LinkEngineClass(8, { RegisterClass_Behaviour, CreateBehaviourManagers, nullptr, DestroyBehaviourManagers });
    LinkEngineClass(98, { RegisterClass_DelayedCallManager, nullptr, nullptr, nullptr });
}
