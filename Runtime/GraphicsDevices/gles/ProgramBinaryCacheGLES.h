// Linked GLSL program binaries kept as files in the temporary cache folder, so
// later runs load them instead of compiling the program texts.
#pragma once

#include <string>

struct GfxCapabilitiesGLES;

// True when the driver hands out program binaries; the folder is then known and
// created when missing.
bool SetUpProgramBinaryCache(const GfxCapabilitiesGLES& caps);
// Empties the folder (nothing before a successful set-up).
void ClearProgramBinaryCache();
// The folder ending in "/NorvaShaderCache/"; empty before a successful set-up.
const std::string& GetProgramBinaryCacheFolder();

// 32 hexadecimal characters naming one program variant by its index and texts.
std::string GetProgramBinaryFileName(int variant, const std::string& vertexText, const std::string& fragmentText);
// Loads the file into the program; true when the program linked from it.
bool LoadProgramBinary(unsigned program, const std::string& fileName);
// Writes the linked program's binary; failures are silent.
void StoreProgramBinary(unsigned program, const std::string& fileName);
