// Shadow maps: the shadow keywords receivers choose their variants by, whether
// the device and quality level allow shadows, the cascade split rule and map
// sizes, rendering one light's map from its casters, and binding a map for the
// receivers that sample it.
#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

class Camera;
class Light;
class RenderTexture;
struct ActiveLight;
struct ShadowCullData;

void SetShadowsKeywords(int lightType, int shadowType, bool screen, bool softAllowed);
void SetNoShadowsKeywords();
bool CheckPlatformSupportsShadows();
bool GetSoftShadowsEnabled();

// Boundaries of the cascades as distances from the camera and fractions of the range.
void CalculateShadowCascadeSplits(float nearDistance, float shadowRange, int cascadeCount, float distances[5],
                                  float fractions[5]);

struct ShadowMapSizeInput
{
    int lightType = 1;
    float viewWidth = 0.0f, viewHeight = 0.0f;
    // The light's screen rectangle as fractions of the viewport.
    float rectWidth = 0.0f, rectHeight = 0.0f;
    int resolutionShift = 0;
    float videoMemoryMB = 0.0f;
    int maxRenderTextureSize = 2048;
    int maxCubeMapSize = 512;
};
// The map's side before the memory budget.
int CalculateShadowMapSize(const ShadowMapSizeInput& input);
// Columns and rows of the cascade tiles in a directional light's map.
void GetShadowCascadeTiles(int cascadeCount, int& columns, int& rows);
// 3 minus the light's own resolution, or minus the quality level's when it has none.
int GetShadowResolutionShift(const Light& light);

// Fade values for receivers; true when the stable-fit sphere was used.
bool CalculateShadowFadeParams(const Camera& camera, float shadowStrength, Vector4f& fade, Vector4f& centerAndType);
void SetCascadedShadowShaderParams(const Matrix4x4f matrices[4], const float distances[5], const Vector4f spheres[4]);

// The light's shadow map for the camera of the cull data (a temporary texture the
// caller gives back), or null; matrices: world to shadow texture per cascade.
RenderTexture* RenderShadowMaps(ShadowCullData& data, const ActiveLight& light, const MinMaxAABB& receiverBounds,
                                Matrix4x4f matrices[4]);

// Binds one light's map for the receivers drawn next.
void SetLightShadowProps(const Camera& camera, const Light& light, RenderTexture* shadowMap, const Matrix4x4f& matrix,
                         bool excludeFade);
// Leaves "_ShadowMapTexture" bound to nothing, before the maps go back to the pool.
void UnbindShadowMapTexture();
