// The deferred lighting path: a base pass writes normals and marks the
// stencil, each light adds itself into a light buffer, a final pass draws the
// objects again reading that buffer. Objects without a deferred sub-shader are
// handed back to the forward loop.
#pragma once

#include <cstdint>
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"

class Object;
class RenderTexture;
struct ActiveLightList;

// Drawing a light-volume mesh (sub-mesh 0, the device matrices set), from the
// mesh module; without it every light covers its screen rectangle.
struct LightVolumeMeshHooks
{
    void (*drawMesh)(Object& mesh, const ChannelAssigns& channels) = nullptr;
};
HookSlot<LightVolumeMeshHooks>& LightVolumeMeshHooksSlot();

// Up to four layers that some light excludes get a stencil bit each (3, 2, 1, 0
// in layer order); further excluded layers are counted but get none.
struct LightLayerStencil
{
    uint32_t excludedMask = 0;
    int bits[32];
    uint32_t maskedCount = 0;

    // The stencil bits of the layers outside a light's culling mask.
    uint32_t ExcludedBits(uint32_t cullingMask) const;
};
LightLayerStencil BuildLightLayerStencil(const ActiveLightList& lights);

// The deferred order of the opaque records.
bool PrePassLess(const RenderObjectData& a, const RenderObjectData& b);

// Whether the light pass's hidden shader exists (without it the camera draws forward).
bool IsPrePassLightingAvailable();

struct PrePassOutputs
{
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    RenderTexture* mainLightShadows = nullptr;
    bool depthCopied = false;
};

// Draws the opaque list deferred; the records that have no deferred sub-shader
// go to `forward`. The textures made live in the loop's temporary textures.
void DoPrePassRenderLoop(RenderLoop& loop, RenderObjectList& objects, RenderObjectList& forward, PrePassOutputs& outputs,
                         const ActiveLightList& lights, bool linear);
