// Reverse lookup of shader property names for engine code that holds only IDs.
#pragma once

// The name of a property ID: builtin IDs name their builtin parameter, ordinary IDs
// the name they were made from; -1 and unknown IDs give "<noninit>".
const char* GetShaderPropertyNameByID(int id);
