// GLSL text helpers of the OpenGL ES device: the fog variant of a shader pair
// (fog uniforms, a vertex fog factor and a final fragment blend), and small
// source inspection helpers.
#pragma once

// Text replacement (ReplaceAllFrom) comes from the string helpers.
#include "Runtime/Core/Files/StringHelpers.h"

#include <string>

// Fog modes of the device: 1 linear, 2 exponential, 3 exponential squared; any
// other mode gets the declarations and the blend but no fog-factor computation.
enum GLSLFogMode
{
    kGLSLFogLinear = 1,
    kGLSLFogExp = 2,
    kGLSLFogExp2 = 3,
};

// Edits both sources in place. roomForTwoVaryings picks the variant that passes the
// premultiplied fog colour from the vertex shader. False when the sources do not have
// the expected shape; they may then be partly edited and must be discarded.
bool PatchShaderForFog(std::string& vertexSource, std::string& fragmentSource, int fogMode, bool roomForTwoVaryings);

// True when the device's varying vectors leave room for two more beyond the
// vertex source's "varying " declarations.
bool CanAddFogVaryings(const std::string& vertexSource);
bool CanAddFogVaryings(const std::string& vertexSource, int maxVaryingVectors);
// The device stores its maximum number of varying vectors here when it starts.
void SetMaxVaryingVectors(int count);
int GetMaxVaryingVectors();

// endsWithElementZero: the name has at least 4 characters and ends with "[0]".
// True when arraySize is above 1 or the name ends so.
bool IsArrayUniformName(const char* name, int length, int arraySize, bool* endsWithElementZero);

// The version of a leading "#version" directive, 0 when there is none.
int GetGLSLVersion(const std::string& source);
// Position after the leading whitespace and preprocessor lines.
size_t FindDeclarationInsertPoint(const std::string& source);
// Moves pos just past the next ';' and any line breaks after it; true when pos is
// still inside the text.
bool SkipPastStatementEnd(const std::string& source, size_t& pos);
