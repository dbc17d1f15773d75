// The engine, the script runtime and the real NorvaEngine.dll in one process for
// the object-model tests: a data folder whose MonoManager loads the engine
// assembly and the test scripts, and a stand-in for the component rules.
#pragma once

#include <string>
#include "Runtime/Mono/ScriptingTypes.h"
#include "tests/Support/LogCapture.h"

class GameObject;

// Everything logged while the runtime is up.
LogCapture& ObjectModelLog();

// Runs a public static method of NorvaEngine.Tests.<className> that takes no
// arguments; "" when it returns normally, else the exception's type, message
// and stack trace.
std::string RunScenario(const char* className, const char* method);

// The managed class of the test scripts.
ScriptingClassPtr ScenarioClass(const char* className);

// A game object with a Transform, active, under the given parent (or a root).
GameObject* MakeGameObject(const char* name, GameObject* parent = nullptr);
