// The fixed-function pipeline of the GLES devices as generated GLSL: the per-unit
// state record, the key a draw's fixed-function state is reduced to, and the
// vertex and fragment shader texts written from that key (GLSL ES 1.00 for
// version 200, 3.00 for version 300). The uniform and attribute names in the
// texts are what the devices set.
#pragma once

#include <cstdint>
#include <string>
#include "Runtime/Core/Math/Matrix4x4.h"

// What one texture unit of a GLES device holds.
struct TextureUnitState
{
    Matrix4x4f matrix;
    float envColor[4];
    float cachedFloat;
    int bound;         // GL name; -1 unknown
    int colorCombiner; // -1 unset
    int alphaCombiner;
    int dimension;      // 2 2D, 3 3D, 4 cube
    int texGen;         // -1 unset, 0 none, 1 sphere, 2 object linear, 3 eye linear, 4 cube reflect, 5 cube normal
    bool identity;      // the matrix is the identity
    bool projected;     // coordinates are divided by w
    bool needsPosition; // the draw feeds the position into this unit's coordinates
    bool needsNormal;   // the draw feeds the normal into this unit's coordinates

    void Reset();
    void SetTexGen(int mode);
};

// Packed combiner word fields (bits of TextureCombinerStage's words).
enum
{
    kCombinerSourceCount = 4, // 0 previous, 1 texture, 2 constant, 3 vertex colour
    kCombinerThreeArgumentBit = 1 << 15,
};

// The key of a generated fixed-function program; filled with 0xFF bytes first,
// so records compare whole.
struct FixedFunctionState
{
    enum
    {
        kLighting = 1 << 0,
        kSpecular = 1 << 1,
        kAllLightsDirectional = 1 << 2,
        kPointSize = 1 << 3,
        kConstantColor = 1 << 4, // _glesFFColor instead of a per-vertex colour
        kColorMaterialAmbientDiffuse = 1 << 5,
        kColorMaterialEmission = 1 << 6,
    };
    enum
    {
        kMaxStages = 8
    };

    uint32_t colorCombiners[kMaxStages];
    uint32_t alphaCombiners[kMaxStages];
    int32_t texGenModes[kMaxStages];
    uint32_t lightTypes;     // 4 bits a light: 0 spot, 1 directional, 2 point; 0xF absent
    uint32_t texMatrixModes; // bit 2i: stage i uses its matrix; bit 2i+1: projected
    uint16_t flags;
    uint8_t cubeStageMask;
    uint8_t stageCount;
    uint8_t lightCount;
    uint8_t fogMode;
    uint8_t alphaTestFunc; // 0 none; else the compare function (1 never ... 7 greater or equal)
    uint8_t padding;

    bool UsesTextureMatrix(int stage) const { return (texMatrixModes >> (2 * stage)) & 1; }
    bool IsProjected(int stage) const { return (texMatrixModes >> (2 * stage + 1)) & 1; }
    bool IsCubeStage(int stage) const { return (cubeStageMask >> stage) & 1; }
    int GetLightType(int light) const { return int((lightTypes >> (4 * light)) & 0xF); }
};

// The parts of a GLES device's state a fixed-function key is built from.
struct FixedFunctionDeviceState
{
    const TextureUnitState* textureUnits = nullptr; // units 0-7 are read
    int unitsInUse = 0;
    bool lighting = false;
    bool separateSpecular = false;
    int colorMaterial = 0; // 0 none, 1 emission, 2 ambient and diffuse
    int lightCount = 0;
    const int* lightTypes = nullptr; // lightCount entries
    bool vertexColor = true;         // the draw brings per-vertex colours
    int alphaTestFunc = 0;           // the blend state's function; negative or 255 unknown
    int lastTopology = 0;
};

// Flags the vertex buffers hand to the GLES device right before each draw.
struct GLESDrawFlags
{
    int lastTopology = 0; // 5: points
    bool vertexColor = true;
};
GLESDrawFlags& GetGLESDrawFlags();
inline void SetLastPrimitiveTopology(int topology) { GetGLESDrawFlags().lastTopology = topology; }
inline void SetVertexColorFlag(bool hasColors) { GetGLESDrawFlags().vertexColor = hasColors; }

FixedFunctionState BuildFixedFunctionStateGLES(const FixedFunctionDeviceState& state, int fogMode);

// Version 200 (GLSL ES 1.00, no version line) or 300 (GLSL ES 3.00).
std::string GenerateFixedFunctionVertexShader(const FixedFunctionState& state, int version);
std::string GenerateFixedFunctionFragmentShader(const FixedFunctionState& state, int version);

// Channel 0 rgba, 1 rgb, 2 alpha.
void WriteCombinerGLSL(std::string& out, int stage, uint32_t word, int channel);
void WriteCombinerArgumentGLSL(std::string& out, int stage, int channel, int operand, int source);

// The property IDs of the uniform blocks the texts declare when the context has
// uniform buffers ("_ffTransform" and "_ffUVTransform").
int GetFixedFunctionTransformBlockID();
int GetFixedFunctionUVTransformBlockID();
