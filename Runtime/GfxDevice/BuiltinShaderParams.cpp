// Builtin parameter values, per-object slots and name lookups over the shared
// builtin name lists.
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <cstring>
#include <string>
#include "Runtime/GfxDevice/GpuProgram.h"

void InitBuiltinParamValues(BuiltinShaderParamValues& values)
{
    // Has to come first, as it wipes the whole block. Fields not assigned below, such as the words
    // arrays, keep the zero from here.
    std::memset(static_cast<void*>(&values), 0, sizeof(values));
    // The eight light positions are consecutive vectors, indexes 8 to 15.
    for (int i = 0; i < kMaxSupportedVertexLights; ++i)
        values.vectors[kShaderVecLight0Position + i].x = 1.0f;
    for (BuiltinTexEnvParams& env : values.texEnvs)
    {
        env.textureID = 0;
        env.dimension = 5;
        env.texGen = 0;
        env.reserved = 0;
        env.uvScaleX = 1.0f;
        env.uvScaleY = 1.0f;
        env.flags = 0;
        env.matrix.SetIdentity();
        // Here and in d the default is -1, not the zero left by the clearing above.
        env.samplerUnit = -1;
        env.texelSizeX = 1.0f;
        env.texelSizeY = 1.0f;
        env.a = 0;
        env.b = 0;
        // Goes with the identity matrix set above; the flag and the matrix have to agree.
        env.identityMatrix = 1;
        env.c = 0;
        env.d = -1;
    }
}

bool FindBuiltinVectorParam(const char* name, int& index) { return IsBuiltinVectorParamName(name, index); }
bool FindBuiltinMatrixParam(const char* name, int& index) { return IsBuiltinMatrixParamName(name, index); }
bool FindBuiltinTextureParam(const char* name, int& index) { return IsBuiltinTexEnvParamName(name, index); }

const char* GetBuiltinVectorName(int index) { return BuiltinShaderParamNames::GetVectorParamName(index); }
const char* GetBuiltinMatrixName(int index) { return BuiltinShaderParamNames::GetMatrixParamName(index); }
const char* GetBuiltinTextureName(int index) { return BuiltinShaderParamNames::GetTexEnvParamName(index); }
const char* GetInstanceMatrixName(int index) { return BuiltinShaderParamNames::GetPerObjectMatrixParamName(index); }

bool SetInstanceMatrixParam(BuiltinInstanceParams& slots, const char* name, int location, int rows, int columns,
                            int constantBuffer)
{
    // The place of the name in the list is also the slot index. The match is exact, letter case
    // included, and a second call with the same name overwrites the slot. An unknown name leaves
    // all slots untouched.
    for (int i = 0; i < BuiltinShaderParamNames::kPerObjectMatrixCount; ++i)
    {
        if (std::strcmp(name, BuiltinShaderParamNames::GetPerObjectMatrixParamName(i)) != 0)
            continue;
        InstanceMatrixSlot& slot = slots.matrices[i];
        slot.location = location;
        // Rows and columns are stored in 16 bits.
        slot.rows = static_cast<uint16_t>(rows);
        slot.columns = static_cast<uint16_t>(columns);
        slot.constantBuffer = constantBuffer;
        return true;
    }
    return false;
}

bool SetInstanceVectorParam(BuiltinInstanceParams& slots, const char* name, int location, int dimension, int constantBuffer)
{
    // There is a single vector slot, so only the first scale name is accepted.
    if (std::strcmp(name, BuiltinShaderParamNames::GetScaleParamName(0)) != 0)
        return false;
    slots.vector.location = location;
    slots.vector.dimension = static_cast<uint16_t>(dimension);
    slots.vector.constantBuffer = constantBuffer;
    return true;
}

int GetVertexChannelByName(const char* name)
{
    // The order of this list is the channel number returned, so entries must not be moved.
    static const char* const kChannelNames[] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
    const std::string upper = ToUpperCopy(name);
    // The whole name has to match after the change to upper case: "texcoord1" gives 4, while
    // "TEXCOORD0" is not in the list and gives -1.
    for (int i = 0; i < 6; ++i)
        if (upper == kChannelNames[i])
            return i;
    return -1;
}
