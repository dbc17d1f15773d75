// The engine with the script runtime and the field fixture classes: game
// objects, script components of a fixture class and calls into them.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "tests/Support/LogCapture.h"

class GameObject;
class MonoBehaviour;

bool StartScriptFieldWorld(const char* managedDir, std::string& error);
void StopScriptFieldWorld();
LogCapture& FieldLog();

// A fixture class of namespace NorvaEngine.Tests.
ScriptingClassPtr FieldClass(const char* name);
GameObject* NewGameObject(const char* name, GameObject* parent = nullptr);
// A script component of the class on the game object, or a loose one (no game object).
MonoBehaviour* AddFieldScript(GameObject* gameObject, const char* className);
MonoBehaviour* NewLooseScript(const char* className);
// Destroys the object (a game object with its hierarchy) at once.
void DestroyNow(void* object);

// An instance method with up to two object arguments; a returned string as text
// ("(not a string)" for other results),
// "" for void, the exception text when one is raised.
std::string CallText(ScriptingObjectPtr instance, const char* method, ScriptingObjectPtr a = nullptr,
                     ScriptingObjectPtr b = nullptr);
std::string CallStaticText(ScriptingClassPtr klass, const char* method);
ScriptingObjectPtr GetObjectField(ScriptingObjectPtr instance, const char* field);
ScriptingObjectPtr WrapperOf(void* object);

// The in-memory binary form of the script's fields: the component's bytes after its own fields.
std::vector<uint8_t> FieldBytes(MonoBehaviour& behaviour);
size_t OwnFieldsSize();
