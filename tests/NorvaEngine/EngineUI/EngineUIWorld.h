// The engine UI module's world for its tests and benchmarks (see EngineUIWorld.cpp).
#pragma once

#include <string>
#include <vector>
#include <mono/metadata/class.h>

// Once per process: the script fixture world with NorvaEngine.UI.dll and the
// assemblies given by path, the input manager and a 640 x 960 screen.
bool StartEngineUIWorld(const std::vector<std::string>& assemblies, std::string& error);
void StopEngineUIWorld();
// A static method of NorvaEngine.Tests.<className> in the assembly ("Name.dll"); null when absent.
MonoMethod* EngineUIMethod(const char* assembly, const char* className, const char* method, int arguments);
