// The device's block of builtin shader parameter values, the per-object parameter
// slots of a program, and the lookups from builtin names to their indexes.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"

// Builtin vector indexes the device writes itself.
enum BuiltinVectorParam
{
    kShaderVecLight0Diffuse = 0,
    kShaderVecLight0Position = 8,
    kShaderVecLight0SpotDirection = 16,
    kShaderVecLight0Atten = 24,
    kShaderVecProjectionParams = 36, // x: projection flip (+1, or -1 while inverted)
    kShaderVecScale = 118,           // kept after the named vectors: inverse scale (0, 0, 0, s)
};

enum BuiltinMatrixParam
{
    kShaderMatView = 0,
    kShaderMatProj = 1,
    kShaderMatViewProj = 2,
};

enum
{
    kMaxSupportedVertexLights = 8
};

// Texture environment of one builtin texture unit.
struct BuiltinTexEnvParams
{
    int32_t textureID;
    int32_t dimension;
    uint32_t words[4];
    int32_t texGen;
    int32_t reserved;
    float uvScaleX;
    float uvScaleY;
    int32_t flags;
    Matrix4x4f matrix;
    int32_t samplerUnit;
    float texelSizeX;
    float texelSizeY;
    int32_t a;
    int32_t b;
    uint8_t identityMatrix;
    uint8_t pad[3];
    int32_t c;
    int32_t d;
};

struct BuiltinShaderParamValues
{
    // The named vectors, then the inverse-scale vector the base writes.
    Vector4f vectors[BuiltinShaderParamNames::kVectorCount + 1];
    Matrix4x4f matrices[BuiltinShaderParamNames::kMatrixCount];
    BuiltinTexEnvParams texEnvs[BuiltinShaderParamNames::kTexEnvCount];
    uint32_t words[4];

    Vector4f& GetVector(int index) { return vectors[index]; }
    const Vector4f& GetVector(int index) const { return vectors[index]; }
    Matrix4x4f& GetMatrix(int index) { return matrices[index]; }
    const Matrix4x4f& GetMatrix(int index) const { return matrices[index]; }
};

// Starting values: zero vectors and matrices except the light positions' x = 1,
// texture units at their defaults.
void InitBuiltinParamValues(BuiltinShaderParamValues& values);

// Per-object parameter slots of one program (location -1: not used by it).
struct InstanceMatrixSlot
{
    int32_t location = -1;
    uint16_t rows = 0;
    uint16_t columns = 0;
    int32_t constantBuffer = -1;
};

struct InstanceVectorSlot
{
    int32_t location = -1;
    uint16_t dimension = 0;
    int32_t constantBuffer = -1;
};

struct BuiltinInstanceParams
{
    InstanceMatrixSlot matrices[BuiltinShaderParamNames::kPerObjectMatrixCount];
    InstanceVectorSlot vector;
};

// Name to index (aliases included for vectors and matrices).
bool FindBuiltinVectorParam(const char* name, int& index);
bool FindBuiltinMatrixParam(const char* name, int& index);
bool FindBuiltinTextureParam(const char* name, int& index);

const char* GetBuiltinVectorName(int index);
const char* GetBuiltinMatrixName(int index);
const char* GetBuiltinTextureName(int index);
const char* GetInstanceMatrixName(int index);

// True, and the slot filled, when the name is a per-object matrix (vector) parameter.
bool SetInstanceMatrixParam(BuiltinInstanceParams& slots, const char* name, int location, int rows, int columns,
                            int constantBuffer);
bool SetInstanceVectorParam(BuiltinInstanceParams& slots, const char* name, int location, int dimension, int constantBuffer);

// Vertex input channel 0-5 of a name ("VERTEX" ... "TANGENT"), any letter case; -1 when none.
int GetVertexChannelByName(const char* name);
