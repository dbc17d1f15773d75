// Internal calls of the managed math types (Vector3, Quaternion, Matrix4x4,
// Bounds, Mathf) and the check that their managed layouts match the native records.
#pragma once

#include <string>

// Registers every math internal call with the script runtime, and checks the
// layouts below when the engine assembly loads (a mismatch is logged as an assertion).
void RegisterMathBindings();

// Compares the sizes and field offsets of the managed math structs in a loaded
// assembly (the engine's by default) with the native records they cross internal
// calls as. False, with a description of the first mismatch, when one differs or
// is missing.
bool CheckMathBindingLayouts(std::string& error, const char* assemblyName = "NorvaEngine");
