// Per-object light selection: which active lights light an object per pixel,
// per vertex or through spherical harmonics, with blends at the tier edges so
// that lights do not pop; and pushing the chosen lights into the device's
// builtin shader values and keywords before the object's passes.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector4.h"

class GfxDevice;
class Light;
class LightmapSettings;
struct ActiveLight;
struct ActiveLightList;

struct LightImportance
{
    int index;
    float importance;
};

// One object's lights: 27 SH floats (coefficient k of channel c at 3k + c), the
// main light, the counts and fades; the light pointers follow the block in the
// buffer (pixel lights, then vertex lights).
struct ForwardLightsBlock
{
    float sh[27];
    const ActiveLight* mainLight;
    int addLightCount;
    int vertexLightCount;
    float lastAddLightBlend;
    float lastVertexLightBlend;

    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    int GetTotalLightCount() const { return addLightCount + vertexLightCount; }
};

// What selection reads of the object.
struct ForwardLightsObject
{
    Vector3f center{0.0f, 0.0f, 0.0f};
    Vector3f localExtents{0.0f, 0.0f, 0.0f};
    float invScale = 1.0f;
    uint32_t layerMask = 1;
    // The light probes' coefficients at the object, when probes light it.
    const float* probeSH = nullptr;
};

std::vector<LightImportance> SortLightsByImportance(const int* lightIndices, int count, const ActiveLightList& lights,
                                                    const Vector3f& objectCenter);

// Appends the object's block to the buffer; returns its byte offset.
size_t SelectForwardLightsForObject(std::vector<uint8_t>& buffer, const int* lightIndices, int count,
                                    const ActiveLightList& lights, const ForwardLightsObject& object, bool lightmapped,
                                    bool dualLightmaps, bool vertexOnly, int maxPixelLights, bool noPixelLights,
                                    const ColorRGBAf& ambient, bool allLights = false);

inline const ForwardLightsBlock& GetForwardLightsBlock(const std::vector<uint8_t>& buffer, size_t offset)
{
    return *reinterpret_cast<const ForwardLightsBlock*>(buffer.data() + offset);
}

// The vertex-lit path: the count, then that many light pointers, most important first.
void SelectVertexLightsForObject(std::vector<uint8_t>& buffer, const int* lightIndices, int count, const ActiveLightList& lights,
                                 const ForwardLightsObject& object);

void SetupForwardBaseLights(const ForwardLightsBlock& block);
void SetupForwardAddLight(Light& light, float multiplier);
void SetupObjectVertexLights(int count, const ActiveLight* const* lights);
void SetSHConstants(const float sh[27]);
// Restricts drawing to the light's rectangle of the viewport.
void SetLightScissorRect(const Rectf& rect, const Rectf& viewport, bool viewportRelative, GfxDevice& device);
void RestoreScissor(bool enabled, const int rect[4], GfxDevice& device);
// Lightmap keywords and textures of an object; false (and the "off" keywords) without a lightmap.
bool SetupObjectLightmaps(const LightmapSettings* settings, int lightmapIndex, const Vector4f& scaleOffset, bool setMatrix);

// The light's contribution added to SH coefficients with a weight.
void AddLightToSH(const Light& light, const ForwardLightsObject& object, float weight, float sh[27]);
