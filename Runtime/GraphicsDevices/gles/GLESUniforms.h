// Uniform discovery into a program's parameter list, and the per-program cache
// that skips vector uniforms whose value did not change.
#pragma once

#include <cstdint>

class GpuProgramParameters;
struct BuiltinShaderParamValues;

// Last values set per uniform location (16 bytes a slot, 0xFF bytes when fresh).
struct UniformValueCache
{
    uint8_t* slots = nullptr;
    int count = 0;

    void Allocate(const GpuProgramParameters& params, int fogColorLocation, int fogParamsLocation);
    void Free();
};

// Sets a 1-4 component uniform through the cache; the integer flag truncates to ints.
void SetUniformCached(UniformValueCache& cache, int components, bool integer, int location, const float* values);

// GLSL name of a builtin uniform -> the engine's property name, or null.
const char* LookupBuiltinUniformName(const char* glslName);

// Fills the parameters from the program's active uniforms; samplers get the next
// texture unit when registerTextures is set.
void DiscoverUniforms(unsigned program, GpuProgramParameters& params, bool registerTextures);

// Uploads the builtin vectors and matrices the parameters name, from the device's block.
void ApplyBuiltinParameterValues(UniformValueCache& cache, GpuProgramParameters& params, const BuiltinShaderParamValues& builtins);
