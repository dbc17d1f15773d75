// Internal calls of the managed math types (Vector3, Quaternion, Matrix4x4,
// Bounds, Mathf) and the check that their managed layouts match the native records.
#pragma once

#include <string>

// The module "mathbindings" enters these internal calls, and from engine start
// checks the layouts below whenever the engine assembly loads (a mismatch is
// logged as an assertion).

// Compares the sizes and field offsets of the managed math structs, and of the
// mesh records that cross as arrays (bone weights, combine and static-batching
// records), in a loaded assembly (the engine's by default) with the native
// records they cross internal calls as. False, with a description of the first mismatch, when one differs or
// is missing.
bool CheckMathBindingLayouts(std::string& error, const char* assemblyName = "NorvaEngine");
