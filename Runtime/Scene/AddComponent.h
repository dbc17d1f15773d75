// Adding components under the component rules: planning an addition (required
// companions first, conflicts and duplicates refused), producing each
// component, creating game objects with named components, and the reset and
// awake of objects that scripts create. Refusals write an English text into a
// caller-owned string (null: no text wanted) and log nothing, except
// AddComponentsByNames.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Core/Scripting/ScriptingTypes.h"

class Component;
class GameObject;
class Object;

// One planned component: the class ID and, for a script component, its script class.
struct ComponentToAdd
{
    int classID;
    ScriptingClassPtr scriptClass;
};
typedef std::vector<ComponentToAdd> ComponentToAddList;

// The created component of the requested class (after its required companions), or null.
Component* AddComponent(GameObject& gameObject, int classID, ScriptingClassPtr scriptClass, std::string* error);
// A "NorvaEngine." prefix is dropped; engine class names first, then script class names.
Component* AddComponentByName(GameObject& gameObject, const char* name, std::string* error);
// Adds each name of the list in order, logging each failure.
void AddComponentsByNames(GameObject& gameObject, const std::vector<const char*>& names);
// An active game object with the named components, in order.
GameObject* CreateGameObject(const char* name, const std::vector<const char*>& componentNames);
// activate 1 activates the game object before the components are added.
GameObject* CreateGameObjectWithHideFlags(const char* name, int activate, int hideFlags,
                                          const std::vector<const char*>& componentNames);
// Reset, the script reset, and AwakeFromLoad with mode 0.
void ResetAndAwakeNewObject(Object& object);

// The planning step: validates one addition and appends what to create.
bool CollectComponentsToAdd(GameObject& gameObject, int classID, ScriptingClassPtr scriptClass, ComponentToAddList& creation,
                            ComponentToAddList& pending, std::string* error);
// Creates one planned component; null with the reason on failure.
Component* ProduceComponent(GameObject& gameObject, int classID, ScriptingClassPtr scriptClass, Object* script,
                            std::string* error);
// Whether the component (by its script class, else the engine class's script class) is the class or derives from it.
bool ComponentSatisfiesClass(Component& component, ScriptingClassPtr scriptClass);
