// The engine, the script runtime, the real NorvaEngine.dll and the fixture
// scripts in one process: script assets read from a data folder written by the
// data writer, game objects built natively, and frames stepped by hand under
// the test's clock.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "tests/Support/LogCapture.h"

class GameObject;
class MonoBehaviour;
class MonoScript;
class Object;

// Starts the engine, writes the data folder (with the managed files of the
// built folder and the further assemblies given by path), starts the script
// runtime and the frame; once per process.
bool StartScriptFixtureWorld(const char* builtManagedFolder, std::string& error,
                             const std::vector<std::string>& extraAssemblies = {});
void StopScriptFixtureWorld();

LogCapture& ScriptLog();

// The script asset of a fixture class (namespace "ScriptTests").
MonoScript* FixtureScript(const char* className);
// A game object with a Transform, not yet active, optionally under a parent.
GameObject* NewGameObject(const char* name, GameObject* parent = nullptr);
// Adds a script component of the fixture class; disabled ones keep m_Enabled 0.
MonoBehaviour* AddScript(GameObject* gameObject, const char* className, bool enabled = true);
// Destroys a component, or a game object with its hierarchy, at once (the destroy rules).
void DestroyNow(Object* object);
// Destroys every game object the test made and empties the delayed-call queue.
void ResetScene();

// The nominal frame, exact in binary: one fixed step each.
constexpr float kFrameStep = 0.125f;
// One frame of the player loop after the real-time clock moved by the step.
void StepFrame(float deltaTime = kFrameStep);
double CurrentTime();

// The fixture scripts' call log since the last take.
std::string TakeCalls();
// Calls an instance method of the script (0 or 1 argument); the exception text or "".
std::string CallScript(MonoBehaviour* behaviour, const char* method, ScriptingObjectPtr argument = nullptr);
// The same, keeping the returned object.
std::string CallScriptFor(MonoBehaviour* behaviour, const char* method, ScriptingObjectPtr argument, ScriptingObjectPtr* result);
// Stores an object in an instance field of the script.
void SetScriptField(MonoBehaviour* behaviour, const char* field, ScriptingObjectPtr value);
ScriptingObjectPtr BoxInt(int value);
ScriptingObjectPtr BoxFloat(float value);
ScriptingObjectPtr BoxDouble(double value);
ScriptingObjectPtr ManagedString(const char* text);
