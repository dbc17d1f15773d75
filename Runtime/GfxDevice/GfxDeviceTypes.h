// Value kinds that pass through the graphics device interface: renderer and
// topology codes, render-state descriptions, light and fog records.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

enum GfxDeviceRenderer
{
    kGfxRendererNull = 4, // no real device; every program kind is accepted
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES20Alt = 10, // accepted wherever 8 is; never created here
    kGfxRendererOpenGLES30 = 11,
    kGfxRendererMetal = 16,
};

enum GfxPrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

enum GfxClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

// Shader stage of a texture binding; the base binds fragment textures only.
enum ShaderType
{
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderTypeCount = 6,
};

typedef int32_t TextureID;
typedef int32_t ComputeBufferID;
typedef uintptr_t NativeTextureHandle;

// Primitives drawn by n indices (or vertices) of a topology; 0 for an unknown code
// and for strips too short to make one.
inline int GetPrimitiveCount(int count, int topology)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return count / 3;
    case kPrimitiveTriangleStrip:
        return count > 2 ? count - 2 : 0;
    case kPrimitiveQuads:
        return count / 4 * 2;
    case kPrimitiveLines:
        return count / 2;
    case kPrimitiveLineStrip:
        return count > 1 ? count - 1 : 0;
    case kPrimitivePoints:
        return count;
    default:
        return 0;
    }
}

// Tile size of a sparse texture, in texels.
struct SparseTileSize
{
    int width = 1, height = 1;
};

struct GfxRect
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const GfxRect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// State descriptions: plain bytes, compared whole, so padding is always zeroed by
// the constructors.
struct GfxBlendState
{
    uint8_t srcBlend = 1; // one
    uint8_t dstBlend = 0; // zero
    uint8_t srcBlendAlpha = 1;
    uint8_t dstBlendAlpha = 0;
    uint8_t blendOp = 0; // add
    uint8_t blendOpAlpha = 0;
    uint8_t renderTargetWriteMask = 15;
    uint8_t alphaTest = 8; // always
    uint8_t alphaToMask = 0;
    uint8_t padding[3] = {0, 0, 0};
};

struct GfxDepthState
{
    uint8_t depthWrite = 1;
    uint8_t depthFunc = 4; // less or equal
    uint8_t padding[2] = {0, 0};
};

struct GfxStencilState
{
    uint8_t stencilEnable = 0;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    uint8_t stencilFuncFront = 8, stencilPassOpFront = 0, stencilFailOpFront = 0, stencilZFailOpFront = 0;
    uint8_t stencilFuncBack = 8, stencilPassOpBack = 0, stencilFailOpBack = 0, stencilZFailOpBack = 0;
    uint8_t padding = 0;
};

struct GfxRasterState
{
    int32_t cullMode = 2; // back
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
};

// Device-owned state objects; callers keep the pointer and pass it back to Set.
struct DeviceBlendState
{
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
};

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
};

// One fixed-function light: position (point, spot) or direction (directional) in
// world space, the forward direction of a spot light, its colour and falloff.
struct GfxVertexLight
{
    Vector4f position;
    Vector3f spotDirection;
    ColorRGBAf color;
    float range = 0.0f;
    float quadAtten = 0.0f;
    float spotAngle = -1.0f; // degrees; 0 or less for a light without a cone
    int type = kLightPoint;
};

enum FogMode
{
    kFogUnknown = -1,
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
};

struct GfxFogParams
{
    int mode = kFogDisabled;
    Vector4f color;
    float density = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
};
