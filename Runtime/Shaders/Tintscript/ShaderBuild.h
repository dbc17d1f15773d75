// Building a runtime shader from its parse tree: the default property sheet,
// sub-shaders and passes with their render state, programs and texture stages,
// UsePass references, fallbacks and the removal of what the device cannot run.
#pragma once

#include <vector>
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/Tintscript/ParserShader.h"

class Shader;

namespace Tintscript
{
class ShaderErrors;

RuntimeShader* BuildRuntimeShader(const ParserShader& parsed, std::vector<PPtr<Shader>>& dependencies, bool baked,
                                  ShaderErrors& errors, Shader* owner);
// Null when a UsePass of the sub-shader yields no pass.
RuntimeSubShader* BuildRuntimeSubShader(const ParserSubShader& parsed, std::vector<PPtr<Shader>>& dependencies, bool baked,
                                        ShaderErrors& errors, Shader* owner);
RuntimePass* BuildRuntimePass(const ParserPass& parsed, ShaderErrors& errors, std::vector<int>& subShaderPropertyIDs,
                              Shader* owner);
RuntimePass* BuildGrabPass(const ParserGrabPass& parsed);

// The render state of a pass from its template; the properties the values read
// are entered in the sub-shader's list and the pass's set, and the first device
// state objects are made against the global sheet.
void BuildPassState(PassState& state, const ParserShaderState& parsed, std::vector<int>& subShaderPropertyIDs,
                    PassPropertyUse& passProperties);
// Notes an ordinary property: once in the pass's sorted set (its bytes added to
// the total) and once in the sub-shader's list. -1 and builtin IDs are ignored.
void RegisterPropertyUse(std::vector<int>& subShaderPropertyIDs, PassPropertyUse& passProperties, int nameID, int bytes);
// The pass's set only (program parameters are not the sub-shader's state
// properties); false for -1 and builtin IDs.
bool AddPassPropertyUse(PassPropertyUse& passProperties, int nameID, int bytes);

// The program of one program block: its variants for the device, one per keyword
// mask, preferring those the device can run. The caller holds one reference.
Program* BuildProgram(const ParserProgram& parsed, int kind, int singleIndex, ShaderErrors& errors,
                      PassPropertyUse& passProperties);
SubProgram* BuildSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors, PassPropertyUse& passProperties);

// Property bytes the build counts per kind of use.
enum
{
    kPropertyBytesFloat = 4,
    kPropertyBytesVector = 16,
    kPropertyBytesStageMatrix = 64,
    kPropertyBytesProgramMatrix = 68,
    kPropertyBytesTexture = 80,
    kPropertyBytesBuffer = 4,
};
}
