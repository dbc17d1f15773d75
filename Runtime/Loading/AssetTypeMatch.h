// Which loaded asset answers a request by script type: resources and asset bundles
// hand out an asset whose script class is the type, or the matching component of a
// game object.
#pragma once

#include "Runtime/Core/Scripting/ScriptingTypes.h"

class Component;
class GameObject;
class Object;

// The game object's first component whose class is klass or derives from it.
Component* FindComponentOfScriptingClass(GameObject& gameObject, ScriptingClassPtr klass);
// The asset when its wrapper's class is klass or derives from it; for a game object
// without that class, its matching component; else null.
Object* MatchAssetToScriptingClass(Object* asset, ScriptingClassPtr klass);
