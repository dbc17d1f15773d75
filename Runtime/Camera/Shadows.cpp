// Shadow keywords and support, the cascade and size rules, shadow map rendering
// for spot, point and directional lights, and the receivers' shadow values.
#include "Runtime/Camera/Shadows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceBuiltins.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/GLTextureSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Defaults to 1 when there are no quality settings. FitCascade reads the value three ways: 1 fits
// a bounding sphere, 0 clips the view slice to the receivers, and other values box the slice's
// eight corners.
int QualityShadowProjection()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().shadowProjection : 1;
}

// Scales x, y and z by 0.5 and adds 0.5: clip space to texture space.
Matrix4x4f TextureBiasMatrix()
{
    // Each axis maps -1 to 0, 0 to 0.5 and 1 to 1, depth included, so a projected position can be
    // used directly as a map coordinate and a depth to compare.
    Matrix4x4f bias;
    bias.SetScale(Vector3f(0.5f, 0.5f, 0.5f));
    bias.Get(0, 3) = bias.Get(1, 3) = bias.Get(2, 3) = 0.5f;
    return bias;
}

// The right-hand matrix acts first: Multiply(projection, view) takes a point through the view and
// then the projection.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result;
    MultiplyMatrices4x4(a, b, result);
    return result;
}

// Smallest power of two not below the value: 1000 gives 1024, 1024 stays 1024, and zero or a
// negative number gives 1. The stop at 1 << 30 keeps the shift from overflowing an int.
int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

int ShadowProjectionParamsID()
{
    static const int id = GetFastPropertyNameID("_ShadowProjectionParams");
    return id;
}

// Near goes to y and far to z, x and w stay zero. The sheet is global, so this has to run again
// before each cube face, spot map or cascade whose planes differ.
void SetProjectionParams(float nearPlane, float farPlane)
{
    Tintscript::GetGlobalPropertySheet().SetVectorComponents(ShadowProjectionParamsID(), 0.0f, nearPlane, farPlane, 0.0f);
}

// The light's axes in world space: the rows of its world-to-light rotation.
void LightAxes(const Light& light, Vector3f& right, Vector3f& up, Vector3f& forward)
{
    // The translation column is left out. The rows have unit length as long as the matrix carries
    // no scale, and the fitting code relies on that when it measures distances along them.
    const Matrix4x4f& m = light.GetWorldToLocalMatrix();
    right = Vector3f(m.Get(0, 0), m.Get(0, 1), m.Get(0, 2));
    up = Vector3f(m.Get(1, 0), m.Get(1, 1), m.Get(1, 2));
    forward = Vector3f(m.Get(2, 0), m.Get(2, 1), m.Get(2, 2));
}

// Casters drawn with their caster passes, grouped by caster state, mesh and
// transform kind, front to back from the camera within a group.
void RenderShadowCasters(int cascade, const std::vector<ShadowCaster>& casters, const std::vector<ShadowCasterPart>& parts,
                         const ShadowCullData& data)
{
    // The view saved here is the light view the caller has just set, so on return the device still
    // holds the light's matrices and not the camera's. The projection is not touched in this
    // function.
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    device.SetInverseScale(1.0f);
    struct Record
    {
        // The sort key is split in two: high is the material's caster hash, low packs mesh,
        // transform kind and depth. The other two fields are indices into the caster and part
        // arrays, which must not change while the records are in use.
        uint32_t low, high, caster, part;
    };
    std::vector<Record> records;
    const Matrix4x4f& clip = data.cameraWorldToClip;
    for (uint32_t c = 0; c < casters.size(); ++c)
    {
        const ShadowCaster& caster = casters[c];
        if ((caster.cascadeMask & (1u << cascade)) == 0)
            continue;
        AABB unused;
        caster.renderer->GetWorldAABB(unused);
        const Vector3f& p = caster.bounds.m_Center;
        // Just the third and fourth rows of the matrix are needed, since only depth matters for
        // sorting. The matrix is the camera's, not the light's, so one caster gets the same key in
        // each cascade.
        const float z = clip.Get(2, 0) * p.x + clip.Get(2, 1) * p.y + clip.Get(2, 2) * p.z + clip.Get(2, 3);
        const float w = clip.Get(3, 0) * p.x + clip.Get(3, 1) * p.y + clip.Get(3, 2) * p.z + clip.Get(3, 3);
        // A zero w would divide by zero and a point behind the near plane can come out negative;
        // both become depth 0 and sort first within their group.
        const float depth = std::max(w != 0.0f ? z / w : 0.0f, 0.0f);
        // Fourteen bits of depth: 0.5 becomes 8191, and anything beyond 1 is held at 16383 so that
        // it cannot spill into the transform bits above.
        const uint32_t depthKey = depth > 1.0f ? 16383u : uint32_t(depth * 16383.0f);
        // Bits 16 to 31 hold the low half of the mesh ID, bits 14 and 15 the transform kind, the
        // rest depth. Mesh 3 with transform kind 1 and depth key 8191 gives 196608 + 16384 + 8191
        // = 221183.
        const uint32_t low = (caster.renderer->GetMeshID() & 0xFFFFu) << 16 |
                             (uint32_t(caster.renderer->GetTransformInfo().transformType) & 3u) << 14 | depthKey;
        // One record per part, with the same depth for the whole caster. A caster whose part range
        // is empty adds nothing.
        for (uint32_t k = caster.partsStart; k < caster.partsEnd; ++k)
            records.push_back({low, parts[k].material->GetShadowCasterHash(), c, k});
    }
    // Caster state ranks above mesh and depth, because applying a pass is what the grouping tries
    // to avoid. Records with equal keys may land in any order.
    std::sort(records.begin(), records.end(),
              [](const Record& a, const Record& b) { return a.high != b.high ? a.high < b.high : a.low < b.low; });
    // Counts drawn parts, not casters: a renderer with three parts adds three, and it adds them
    // again for each cascade or face it is drawn into.
    device.GetFrameStats().AddToCounter(GfxDeviceStats::kShadowCasters, int32_t(records.size()));

    // Records that share caster state, mesh, transform kind and custom properties
    // go to one batch under the pass applied for the first of them. A renderer's
    // custom properties reach the pass when it draws; the next renderer with other
    // ones (or none) needs the pass applied again, or it would draw with them.
    BatchRenderer batch;
    const ChannelAssigns* channels = nullptr;
    const Record* previous = nullptr;
    uint32_t previousProperties = 0;
    for (const Record& record : records)
    {
        const ShadowCaster& caster = casters[record.caster];
        const ShadowCasterPart& part = parts[record.part];
        const uint32_t properties = caster.renderer->GetCustomPropertiesHash();
        // Shifting by 14 drops the depth bits, so distance alone does not end a batch. The
        // materials are compared as well as their hashes, because two different materials may
        // share a hash.
        if (previous == nullptr || (previous->low >> 14) != (record.low >> 14) || previous->high != record.high ||
            parts[previous->part].material != part.material || previousProperties != properties)
        {
            // The flush has to come before the new pass is applied; otherwise the parts still
            // waiting in the batch would be drawn with the next group's state.
            batch.Flush();
            channels = part.material->SetShadowCasterPassWithShader(part.shader, part.subShaderIndex);
        }
        previous = &record;
        previousProperties = properties;
        // Without channels the pass could not be set up and the part is skipped. The previous
        // record is already updated, so the rest of that group is skipped too without applying the
        // pass again.
        if (channels == nullptr)
            continue;
        const TransformInfo& info = caster.renderer->GetTransformInfo();
        batch.Add(caster.renderer, part.subMeshIndex, channels, info.worldMatrix, info.transformType);
    }
    // The last group has no successor to flush it, and it must be drawn before the saved matrices
    // go back.
    batch.Flush();
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void ClearShadowTarget(GfxDevice& device)
{
    // Colour and depth both start at one, the far end of the range, so a texel that no caster
    // covers holds the largest value.
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device.Clear(kGfxClearAll, white, 1.0f, 0);
}
}

// ---- Keywords and support ----

void SetShadowsKeywords(int lightType, int shadowType, bool screen, bool softAllowed)
{
    ShaderKeywordSet& keywords = GetGlobalShaderKeywords();
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Cleared up front because the branches below only ever turn the native keyword on, and
    // because SetNoShadowsKeywords may have left the off keyword set.
    keywords.Disable(kKeywordShadowsNative);
    keywords.Disable(kKeywordShadowsOff);
    if (shadowType == kShadowSoft && softAllowed)
        keywords.Enable(kKeywordShadowsSoft);
    else
        keywords.Disable(kKeywordShadowsSoft);
    // Split spheres go with projection 1, the one mode in which FitCascade computes a sphere for
    // each cascade.
    if (lightType == kLightTypeDirectional && shadowType != kShadowNone && QualityShadowProjection() == 1)
        keywords.Enable(kKeywordShadowsSplitSpheres);
    else
        keywords.Disable(kKeywordShadowsSplitSpheres);
    // Exactly one of the screen, cube and depth keywords is on afterwards. Screen-space shadows
    // take precedence over the light type.
    if (screen)
    {
        keywords.Enable(kKeywordShadowsScreen);
        keywords.Disable(kKeywordShadowsDepth);
        keywords.Disable(kKeywordShadowsCube);
        if (caps.hasNativeShadowMaps && !caps.hasShadowCollectorPass)
            keywords.Enable(kKeywordShadowsNative);
    }
    else if (lightType == kLightTypePoint)
    {
        keywords.Enable(kKeywordShadowsCube);
        keywords.Disable(kKeywordShadowsDepth);
        keywords.Disable(kKeywordShadowsScreen);
    }
    else
    {
        keywords.Enable(kKeywordShadowsDepth);
        keywords.Disable(kKeywordShadowsScreen);
        keywords.Disable(kKeywordShadowsCube);
        // The spot exception has its counterpart in RenderShadowMaps, which then picks the plain
        // depth format; the keyword and the map's format have to agree.
        if (caps.hasNativeShadowMaps && !(lightType == kLightTypeSpot && caps.noNativeShadowsForSpot))
            keywords.Enable(kKeywordShadowsNative);
    }
}

// Leaves the off keyword as the single shadow keyword set. SetShadowsKeywords is what clears it
// again, so the two must remain each other's inverse when a keyword is added.
void SetNoShadowsKeywords()
{
    ShaderKeywordSet& keywords = GetGlobalShaderKeywords();
    keywords.Enable(kKeywordShadowsOff);
    for (int keyword : {kKeywordShadowsDepth, kKeywordShadowsScreen, kKeywordShadowsCube, kKeywordShadowsSoft,
                        kKeywordShadowsSplitSpheres, kKeywordShadowsNative})
        keywords.Disable(keyword);
}

bool CheckPlatformSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Every capability is required at once, so a device without cube map rendering reports no
    // support even for spot and directional shadows.
    return caps.shaderLevel >= 20 && caps.hasRenderToTexture && caps.hasRenderToCubemap &&
           caps.renderTextureFormatSupported[kRTFormatDepth] && caps.npotSupport != 0;
}

bool GetSoftShadowsEnabled()
{
    // The device's veto comes before the quality level. After it, soft shadows need level 2 and a
    // shadow distance above zero, and missing settings count as disabled.
    if (GetGraphicsCaps().disableSoftShadows)
        return false;
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().shadows == 2 && quality->GetCurrentShadowDistance() > 0.0f;
}

// ---- Rules ----

void CalculateShadowCascadeSplits(float nearDistance, float shadowRange, int cascadeCount, float distances[5], float fractions[5])
{
    // Writes entries 0 to cascadeCount and leaves the rest alone; SetupShadowCascades fills those
    // afterwards.
    fractions[0] = 0.0f;
    distances[0] = nearDistance;
    if (cascadeCount < 2)
    {
        fractions[1] = 1.0f;
        distances[1] = shadowRange;
        return;
    }
    // Inner fractions exist for two and four cascades, so the count must be 1, 2 or 4. With four,
    // each slice is twice as deep as the one before: near 1 and range 151 give distances 1, 11,
    // 31, 71 and 151.
    if (cascadeCount == 4)
    {
        fractions[1] = 0.06666667f;
        fractions[2] = 0.2f;
        fractions[3] = 0.46666667f;
    }
    else if (cascadeCount == 2)
        fractions[1] = 0.33333334f;
    fractions[cascadeCount] = 1.0f;
    for (int i = 1; i < cascadeCount; ++i)
        distances[i] = nearDistance + (shadowRange - nearDistance) * fractions[i];
    // Assigned directly instead of interpolated, so the last cascade ends exactly at the shadow
    // range with no rounding gap.
    distances[cascadeCount] = shadowRange;
}

int CalculateShadowMapSize(const ShadowMapSizeInput& input)
{
    const bool big = input.videoMemoryMB >= 480.0f;
    // A directional light is sized by the whole view, while spot and point lights are sized by the
    // part of it their screen rectangle covers, so a small or distant light gets a smaller map.
    const float viewMax = std::max(input.viewWidth, input.viewHeight);
    const float lightMax = std::max(input.viewWidth * input.rectWidth, input.viewHeight * input.rectHeight);
    int raw, minimum, maximum;
    switch (input.lightType)
    {
    case kLightTypeDirectional:
        // A view 1920 wide gives 7296, which rounds up to 8192. A shift of 1 makes that 4096, and
        // with less than 480 MB of video memory the limit cuts it to 2048.
        raw = int(float(int(viewMax)) * 3.8f);
        minimum = 32;
        maximum = std::min(big ? 4096 : 2048, input.maxRenderTextureSize);
        break;
    case kLightTypeSpot:
        // A spot light covering a quarter of a 1920 x 1080 view in each direction has a lightMax
        // of 480, so 960 rounds up to 1024. A point light there starts from 480 and gets 512 per
        // face.
        raw = int(2.0f * lightMax);
        minimum = 16;
        maximum = std::min(big ? 2048 : 1024, input.maxRenderTextureSize);
        break;
    case kLightTypePoint:
        raw = int(lightMax);
        minimum = 16;
        maximum = std::min(big ? 1024 : 512, input.maxCubeMapSize);
        break;
    default:
        // Other light types get a fixed size that ignores the resolution shift and the device
        // limits.
        return 128;
    }
    // Shifting after the rounding keeps the size a power of two, each step halving it. The minimum
    // is tested first, so a size below it returns the minimum even if the device's maximum is
    // lower.
    const int size = NextPowerOfTwo(raw) >> input.resolutionShift;
    return size < minimum ? minimum : std::min(size, maximum);
}

void GetShadowCascadeTiles(int cascadeCount, int& columns, int& rows)
{
    // Four cascades use a 2 x 2 grid and two sit side by side. RenderShadowMaps halves the height
    // for two, so a 2048 x 1024 map still has square 1024 tiles.
    columns = cascadeCount == 2 || cascadeCount == 4 ? 2 : 1;
    rows = cascadeCount == 4 ? 2 : 1;
}

int GetShadowResolutionShift(const Light& light)
{
    // The light's own resolution wins unless it is -1, which defers to the quality level.
    // Resolution 3 means no shift and 0 means a shift of 3, an eighth of the size; missing
    // settings count as 0. Values above 3 would make the shift negative.
    const int own = light.GetShadowSettings().m_Resolution;
    if (own != -1)
        return 3 - own;
    QualitySettings* quality = GetQualitySettingsPtr();
    return 3 - (quality != nullptr ? quality->GetCurrent().shadowResolution : 0);
}

bool CalculateShadowFadeParams(const Camera& camera, float shadowStrength, Vector4f& fade, Vector4f& centerAndType)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the range is zero, which leads to the fully faded values below
    // unless the sphere supplies a distance.
    const float range = std::min(camera.GetFar(), quality != nullptr ? quality->GetCurrentShadowDistance() : 0.0f);
    Vector3f center = camera.GetPosition();
    float distance = range;
    // Centre and distance start as the camera's position and the plain range, the values meant for
    // when no sphere applies.
    const bool sphere = CalculateShadowCullSphere(camera, center, distance);
    fade.x = 1.0f - shadowStrength;
    if (distance > 0.0f)
    {
        // The fade is the line d * z + w, which rises from 0 to 1 over the last fifth of the
        // range. With range and distance both 100, z is 0.05 and w is -4, so 80 gives 0 and 100
        // gives 1.
        fade.y = camera.GetFar() / range;
        fade.z = 1.0f / (0.2f * range);
        fade.w = -(distance - 0.2f * range) * fade.z;
    }
    else
    {
        // With nothing to fade over, the line becomes the constant 1 at any distance, and infinity
        // stands in for the division by a zero range.
        fade.y = std::numeric_limits<float>::infinity();
        fade.z = 0.0f;
        fade.w = 1.0f;
    }
    centerAndType = Vector4f(center.x, center.y, center.z, sphere ? 1.0f : 0.0f);
    return sphere;
}

void SetCascadedShadowShaderParams(const Matrix4x4f matrices[4], const float distances[5], const Vector4f spheres[4])
{
    static const int world2Shadow[3] = {BuiltinMatrixIndex("_World2Shadow1"), BuiltinMatrixIndex("_World2Shadow2"),
                                        BuiltinMatrixIndex("_World2Shadow3")};
    static const int splitsNear = BuiltinVectorIndex("_LightSplitsNear");
    static const int splitsFar = BuiltinVectorIndex("_LightSplitsFar");
    static const int sphereIDs[4] = {
        BuiltinVectorIndex("norva_ShadowSplitSpheres0"), BuiltinVectorIndex("norva_ShadowSplitSpheres1"),
        BuiltinVectorIndex("norva_ShadowSplitSpheres2"), BuiltinVectorIndex("norva_ShadowSplitSpheres3")};
    static const int squaredRadii = BuiltinVectorIndex("norva_ShadowSplitSqRadii");
    // Matrix 0 is not written here: SetLightShadowProps puts the first cascade's matrix in
    // _World2Shadow. Both calls are needed for a complete set.
    for (int i = 0; i < 3; ++i)
        BuiltinMatrix(world2Shadow[i]) = matrices[i + 1];
    // Cascade i covers distances[i] to distances[i + 1], so the two vectors are the same list
    // shifted by one, which is why four cascades need five distances.
    BuiltinVector(splitsNear) = Vector4f(distances[0], distances[1], distances[2], distances[3]);
    BuiltinVector(splitsFar) = Vector4f(distances[1], distances[2], distances[3], distances[4]);
    for (int i = 0; i < 4; ++i)
        BuiltinVector(sphereIDs[i]) = spheres[i];
    // The w components already hold squared radii, as RenderShadowMaps stores them, so they must
    // not be squared again.
    BuiltinVector(squaredRadii) = Vector4f(spheres[0].w, spheres[1].w, spheres[2].w, spheres[3].w);
}

namespace
{
int ShadowMapTextureID()
{
    // Binding and unbinding share this ID, so UnbindShadowMapTexture clears exactly the property
    // that SetLightShadowProps sets.
    static const int id = GetFastPropertyNameID("_ShadowMapTexture");
    return id;
}
}

void UnbindShadowMapTexture() { Tintscript::GetGlobalPropertySheet().SetTexture(ShadowMapTextureID(), nullptr); }

// Publishes one light's shadow values globally, replacing the previous light's, so it has to run
// before that light's receivers are drawn. The map must not be null, since its size is read for
// the sample offsets.
void SetLightShadowProps(const Camera& camera, const Light& light, RenderTexture* shadowMap, const Matrix4x4f& matrix,
                         bool excludeFade)
{
    static const int world2Shadow = BuiltinMatrixIndex("_World2Shadow");
    static const int positionRange = BuiltinVectorIndex("_LightPositionRange");
    static const int shadowData = BuiltinVectorIndex("_LightShadowData");
    static const int fadeCenter = BuiltinVectorIndex("norva_ShadowFadeCenterAndType");
    static const int offsets[4] = {BuiltinVectorIndex("_ShadowOffsets0"), BuiltinVectorIndex("_ShadowOffsets1"),
                                   BuiltinVectorIndex("_ShadowOffsets2"), BuiltinVectorIndex("_ShadowOffsets3")};
    BuiltinMatrix(world2Shadow) = matrix;
    Tintscript::GetGlobalPropertySheet().SetTexture(ShadowMapTextureID(), shadowMap);
    if (light.GetType() == kLightTypePoint)
        BuiltinVector(positionRange) = Vector4f(light.GetWorldPosition(), 1.0f / light.GetRange());
    Vector4f fade, center;
    CalculateShadowFadeParams(camera, light.GetShadowSettings().m_Strength, fade, center);
    if (excludeFade)
        center.z = center.w = 0.0f;
    BuiltinVector(shadowData) = fade;
    BuiltinVector(fadeCenter) = center;
    // The offsets reach half a texel to each side, making a 2 x 2 pattern around the sample point.
    // For a map 1024 wide, the x offsets are plus and minus 0.00049.
    const float w = float(shadowMap->GetDataWidth()), h = float(shadowMap->GetDataHeight());
    const float dx[4] = {-0.5f, 0.5f, -0.5f, 0.5f}, dy[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    for (int i = 0; i < 4; ++i)
        BuiltinVector(offsets[i]) = Vector4f(dx[i] / w, dy[i] / h, 0.0f, 0.0f);
}

// ---- Shadow maps ----

namespace
{
// Fits one cascade's orthographic shadow camera around its slice of the view.
void FitCascade(ShadowCullData& data, const Light& light, int cascade, const MinMaxAABB& casterBounds,
                const MinMaxAABB& receiverBounds, int tileWidth, int tileHeight, ShadowCascadeInfo& fit)
{
    // The record starts out invalid and the early returns leave it so. RenderShadowMaps then draws
    // nothing for that cascade and hands out an identity matrix.
    fit = ShadowCascadeInfo();
    fit.shadowMatrix.SetIdentity();
    const Camera& camera = *data.camera;
    const int projection = QualityShadowProjection();
    const float nearPlane = data.projectionNear, farPlane = data.projectionFar;
    Matrix4x4f cameraProjection, inverseProjection;
    camera.GetImplicitProjectionMatrix(nearPlane, farPlane, cameraProjection);
    InvertMatrix4x4_Full(cameraProjection, inverseProjection);

    float f = 1.0f;
    if (projection == 1)
    {
        Vector3f corners[kFrustumCornerCount];
        FrustumCornersFromMatrix(inverseProjection, corners);
        // k is the length of a far corner's ray per unit of view depth. It is 1 straight ahead and
        // grows with the field of view.
        const float k = Magnitude(corners[6]) / farPlane;
        const float e = CalculateShadowSphereOffsetFraction(camera);
        // Positive root of k²f² - 2ef - (1 - 2e) = 0: the depth, as a share of the shadow
        // distance, where the view's corner rays meet a sphere centred e ahead of the eye with
        // radius 1 - e. With e = 0 and k = 1.25, f is 0.8. Slices deeper than that would have
        // corners outside the sphere.
        f = (e + std::sqrt(e * e + k * k * (1.0f - 2.0f * e))) / (k * k);
    }
    // Converts the shadow distance to a share of the depth between the near and far planes: near
    // 1, far 101, distance 51 and f = 1 give 0.5. When the range ends at or before the near plane
    // there is no slice to fit.
    const float s = (data.shadowDistance * f - nearPlane) / (farPlane - nearPlane);
    if (s <= 1e-5f)
        return;

    Vector3f corners[kFrustumCornerCount], slice[kFrustumCornerCount];
    // The sphere fit works in camera space, where the corners do not depend on where the camera is
    // or looks. The radius therefore stays constant as it moves, which the texel snapping needs.
    // The other modes use world-space corners.
    FrustumCornersFromMatrix(projection == 1 ? inverseProjection : data.clipToWorld, corners);
    const float from = s * data.shadowCascadeFractions[cascade], to = s * data.shadowCascadeFractions[cascade + 1];
    SplitFrustumCorners(corners, from, to, slice);
    fit.splitNear = nearPlane + (farPlane - nearPlane) * from;
    fit.splitFar = nearPlane + (farPlane - nearPlane) * to;

    Vector3f right, up, forward;
    LightAxes(light, right, up, forward);
    std::vector<Vector3f> clipped;
    if (projection == 0)
    {
        // Cutting the slice down to where receivers are spends the map's texels on surfaces that
        // can show a shadow.
        ClipFrustumToBoxAndSweep(slice, forward, receiverBounds, clipped);
        if (clipped.empty())
        {
            // Nothing of the slice receives: an identity light and a unit box.
            fit.viewMatrix.SetIdentity();
            fit.projectionMatrix.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
            return;
        }
    }

    const AABB casters = casterBounds.ToAABB();
    // A provisional origin for measuring, 1.2 half-diagonals behind the casters' centre. With a
    // half-diagonal of 10 it sits 12 back, so the nearest caster corner is at least 2 in front.
    // The final position follows once the extents are known.
    const Vector3f lightPosition = casters.m_Center - forward * (1.2f * Magnitude(casters.m_Extent));
    MinMaxAABB both = casterBounds;
    both.Encapsulate(receiverBounds.m_Min);
    both.Encapsulate(receiverBounds.m_Max);
    float minDepth = std::numeric_limits<float>::infinity(), maxDepth = -minDepth;
    // The bits of i choose min or max on each axis, which visits the eight corners. A box's
    // extreme depths along a direction lie at its corners, so these give the full depth range of
    // casters and receivers together.
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f corner(i & 1 ? both.m_Max.x : both.m_Min.x, i & 2 ? both.m_Max.y : both.m_Min.y,
                              i & 4 ? both.m_Max.z : both.m_Min.z);
        const float d = Dot(corner - lightPosition, forward);
        minDepth = std::min(minDepth, d);
        maxDepth = std::max(maxDepth, d);
    }
    const float halfDepth = (maxDepth - minDepth) * 0.5f;
    const float depthCenter = (minDepth + maxDepth) * 0.5f;

    float minX, maxX, minY, maxY;
    if (projection == 1)
    {
        Vector3f center;
        float radius;
        FrustumSliceBoundingSphere(slice, center, radius);
        // Camera space looks down negative z, hence the absolute value. The sphere reaches past
        // its slice, so the split is extended to its far side but not beyond the shadow distance.
        fit.splitFar = std::min(data.shadowDistance, std::fabs(center.z) + radius);
        const Vector3f world = camera.GetCameraToWorldMatrix().MultiplyPoint3(center);
        fit.sphereCenter = world;
        fit.sphereRadius = radius;
        // The box is a square of side 2 x radius, so its size does not change when the light or
        // the camera turns.
        const float x = Dot(world - lightPosition, right), y = Dot(world - lightPosition, up);
        minX = x - radius;
        maxX = x + radius;
        minY = y - radius;
        maxY = y + radius;
    }
    else
    {
        const std::vector<Vector3f> points = projection == 0 ? clipped : std::vector<Vector3f>(slice, slice + 8);
        minX = minY = std::numeric_limits<float>::infinity();
        maxX = maxY = -minX;
        for (const Vector3f& p : points)
        {
            const float x = Dot(p - lightPosition, right), y = Dot(p - lightPosition, up);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    const float width = maxX - minX, height = maxY - minY;
    Vector3f center = lightPosition + right * ((minX + maxX) * 0.5f) + up * ((minY + maxY) * 0.5f) + forward * depthCenter;
    // Snapped to whole texels so that the map does not shimmer as the camera moves.
    const double texelX = double(width) / tileWidth, texelY = double(height) / tileHeight;
    // A flat box gives a zero texel size, and fmod by zero would turn the centre into NaN, so
    // snapping is skipped.
    if (texelX > 0.0 && texelY > 0.0)
    {
        // The centre is measured along the light's axes from the world origin, which fixes the
        // texel grid in the world. With a texel of 0.5, a centre at 7.3 moves back by 0.3 to 7.0.
        // Doubles keep the remainder precise far from the origin.
        const double px = double(center.x) * right.x + double(center.y) * right.y + double(center.z) * right.z;
        const double py = double(center.x) * up.x + double(center.y) * up.y + double(center.z) * up.z;
        center = center - right * float(std::fmod(px, texelX)) - up * float(std::fmod(py, texelY));
    }

    // With a half depth of 50 the camera stands 55 behind the centre, and near 5 and far 110 cover
    // from 50 before the centre to 55 behind it. The whole measured range fits, with a little
    // slack at the far end. These three factors must change together.
    const Vector3f position = center - forward * (1.1f * halfDepth);
    Matrix4x4f lightMatrix;
    lightMatrix.SetPositionAndOrthoNormalBasis(position, right, up, forward);
    Matrix4x4f inverse, flip;
    InvertMatrix4x4_Full(lightMatrix, inverse);
    // The light's forward axis is positive z, while the projection expects to look down negative
    // z.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    fit.viewMatrix = Multiply(flip, inverse);
    fit.projectionNear = 0.1f * halfDepth;
    fit.projectionFar = 2.2f * halfDepth;
    fit.projectionMatrix.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, fit.projectionNear,
                                  fit.projectionFar);
    fit.shadowMatrix = Multiply(TextureBiasMatrix(), Multiply(fit.projectionMatrix, fit.viewMatrix));
    // Set last, once the matrices are complete, since the caller draws the cascade on the strength
    // of this flag.
    fit.valid = true;
}

// The point light's six face views: rows right, up and back.
const float kFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};
}

namespace
{
// The cascade count, split distances and fractions, and cleared split spheres.
void SetupShadowCascades(ShadowCullData& data, int lightType)
{
    const Camera& camera = *data.camera;
    // Cascades split a perspective view of a directional light's range; spot lights, point lights
    // and orthographic cameras use a single interval from the near plane to the shadow distance.
    if (lightType != kLightTypeDirectional || camera.GetOrthographic())
    {
        data.shadowCascadeCount = 1;
        data.shadowCascadeDistances[0] = camera.GetNear();
        data.shadowCascadeDistances[1] = data.shadowDistance;
        data.shadowCascadeFractions[0] = 0.0f;
        data.shadowCascadeFractions[1] = 1.0f;
    }
    else
    {
        // Several cascades only where the receivers read them from screen-space shadows.
        QualitySettings* quality = GetQualitySettingsPtr();
        data.shadowCascadeCount =
            GetGraphicsCaps().hasShadowCollectorPass && quality != nullptr ? quality->GetCurrent().shadowCascades : 1;
        CalculateShadowCascadeSplits(camera.GetNear(), data.shadowDistance, data.shadowCascadeCount, data.shadowCascadeDistances,
                                     data.shadowCascadeFractions);
    }
    // Unused entries keep growing past the range: a last distance of 100 is followed by 110, 121
    // and 133.1. Receivers inside the range therefore do not fall into an unused split.
    for (int i = data.shadowCascadeCount + 1; i <= 4; ++i)
    {
        data.shadowCascadeDistances[i] = data.shadowCascadeDistances[i - 1] * 1.1f;
        data.shadowCascadeFractions[i] = data.shadowCascadeFractions[i - 1] * 1.1f;
    }
    // The w component is a squared radius, and no squared distance is below minus infinity, so a
    // sphere that is never filled in contains no point.
    for (Vector4f& sphere : data.shadowCascadeSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity());
}

// Halves the map until it takes less than 30% of the free graphics memory;
// false when it ends up too small to use.
bool FitShadowMapToMemory(int& width, int& height, bool cube)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GfxDevice& device = GetGfxDevice();
    // Sums here are in kilobytes, so the byte counts are divided by 1024 and the megabyte figure
    // below is multiplied by it.
    const int64_t used = (device.GetFrameStats().GetRenderTextureBytes() + device.GetTextureMemoryBytes()) / 1024;
    // With 1024 MB in total and 512 MB in use, the budget is 157286 KB. More memory in use than
    // the card reports makes it negative, and the loop then runs down to its size limit.
    const int64_t budget = int64_t(0.3 * (double(caps.videoMemoryMB) * 1024.0 - double(used)));
    const int format = cube ? kRTFormatARGB32 : caps.hasNativeShadowMap ? kRTFormatShadowMap : kRTFormatDepth;
    const auto estimate = [&](int w, int h) {
        return EstimateRenderTextureMemorySize(w, h, kDepthFormat16, format, false, cube ? kTexDimCube : kTexDim2D) / 1024;
    };
    // Both sides are halved together to keep the tiles' shape. The loop also ends once a side
    // drops below 10, whether or not the estimate fits by then.
    while (estimate(width, height) >= budget && width >= 10 && height >= 10)
    {
        width /= 2;
        height /= 2;
    }
    return width >= 5 && height >= 5;
}
}

// Draws the light's casters into a temporary map and returns it, or null when there is nothing to
// draw or no room for it. The map comes from the render buffer manager: failure paths here release
// it, while on success the caller takes it over. A map returned for a point light leaves
// matrices[0] as it was passed in.
RenderTexture* RenderShadowMaps(ShadowCullData& data, const ActiveLight& active, const MinMaxAABB& receiverBounds,
                                Matrix4x4f matrices[4])
{
    if (!receiverBounds.IsValid() || data.camera == nullptr)
        return nullptr;
    const Light& light = *active.light;
    const int type = light.GetType();
    const GraphicsCaps& caps = GetGraphicsCaps();
    data.resolutionShift = GetShadowResolutionShift(light);
    // Has to precede the sizing, because the map's height depends on the cascade count.
    SetupShadowCascades(data, type);
    for (int i = data.shadowCascadeCount; i < 4; ++i)
        matrices[i].SetZero();

    // Size, format and memory.
    ShadowMapSizeInput sizing;
    sizing.lightType = type;
    sizing.viewWidth = data.viewWidth;
    sizing.viewHeight = data.viewHeight;
    sizing.rectWidth = active.screenRect.width;
    sizing.rectHeight = active.screenRect.height;
    sizing.resolutionShift = data.resolutionShift;
    sizing.videoMemoryMB = caps.videoMemoryMB;
    sizing.maxRenderTextureSize = caps.maxRenderTextureSize;
    sizing.maxCubeMapSize = caps.maxCubeMapSize;
    int width = CalculateShadowMapSize(sizing);
    int height = data.shadowCascadeCount == 2 ? width / 2 : width;
    const bool cube = type == kLightTypePoint;
    if (cube && !caps.hasRenderToCubemap)
        return nullptr;
    // Point lights use a colour cube map. Other lights use the native shadow format when the
    // device has it, or plain depth, which spot lights may also be forced to use.
    int format = kRTFormatARGB32;
    if (!cube)
    {
        format = caps.hasNativeShadowMap ? kRTFormatShadowMap : kRTFormatDepth;
        if (type == kLightTypeSpot && caps.noNativeShadowsForSpot)
            format = kRTFormatDepth;
    }
    const bool soft = light.GetShadows() == kShadowSoft || caps.hasShadowCollectorPass;
    // Bilinear filtering applies to the native shadow format alone; other formats are sampled at
    // single texels, because averaging stored depths would not average the comparison results.
    const int filter =
        format == kRTFormatShadowMap && soft && !caps.noShadowMapFiltering ? kTexFilterBilinear : kTexFilterNearest;
    if (!FitShadowMapToMemory(width, height, cube))
        return nullptr;

    RenderTexture* map = GetRenderBufferManager().GetTempBuffer(width, height, kDepthFormat16, format, cube ? kRBCubemap : 0,
                                                                kRTReadWriteLinear, 1);
    if (map == nullptr)
        return nullptr;
    map->SetFilterMode(filter);
    map->ApplySettings();
    // From here on the buffer is held, so each failure has to release it before returning.
    if (!map->IsCreated() && !map->Create())
    {
        GetRenderBufferManager().ReleaseTempBuffer(map);
        return nullptr;
    }

    // Casters.
    std::vector<int> visible[kShadowCullingListCount];
    // Culling yields node indices per list, and collecting turns them into casters whose part
    // ranges index the shared parts array. The two arrays belong together and must be passed on as
    // a pair.
    CullShadowCasters(light, data, visible);
    std::vector<ShadowCaster> casters;
    std::vector<ShadowCasterPart> parts;
    casters.reserve(64);
    parts.reserve(64);
    MinMaxAABB casterBounds;
    CollectShadowCasters(light, data, visible, casterBounds, casters, parts);
    if (casters.empty())
    {
        GetRenderBufferManager().ReleaseTempBuffer(map);
        return nullptr;
    }
    GfxDevice& device = GetGfxDevice();
    // A wireframe view would otherwise leave holes in the shadows. No return lies between this and
    // the restore at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    // The bounds can stay empty although there are casters, for instance when those of a
    // directional light lie outside the camera's frustum. The receivers' bounds then give
    // FitCascade a finite box.
    if (!casterBounds.IsValid())
        casterBounds = receiverBounds;
    static const int shadowBias = BuiltinVectorIndex("norva_LightShadowBias");
    static const int positionRange = BuiltinVectorIndex("_LightPositionRange");
    const float range = light.GetRange();
    const Vector3f position = light.GetWorldPosition();

    if (type == kLightTypePoint)
    {
        BuiltinVector(positionRange) = Vector4f(position, 1.0f / range);
        // The planes scale with the light: range 10 gives 0.01 and 10.1, range 0.5 gives 0.005 and
        // 0.505. Far lies a little past the range so that casters at its edge are not clipped.
        const float nearPlane = std::min(0.01f, 0.01f * range), farPlane = 1.01f * range;
        Matrix4x4f projection;
        // Ninety degrees at a square aspect makes the six faces meet without gap or overlap.
        projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(map, 0, face);
            ClearShadowTarget(device);
            Matrix4x4f rotation, translation;
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    rotation.Get(row, column) = kFaceRows[face][row][column];
            translation.SetTranslate(-position);
            const Matrix4x4f view = Multiply(rotation, translation);
            device.SetProjectionMatrix(projection);
            device.SetViewMatrix(view);
            SetProjectionParams(nearPlane, farPlane);
            Plane planes[6];
            ExtractProjectionPlanes(Multiply(projection, view), planes);
            // Bit 0 is rewritten for each face, since the faces are drawn one at a time as cascade
            // 0. A caster that crosses a face boundary passes for several faces and is drawn into
            // each.
            for (ShadowCaster& caster : casters)
                caster.cascadeMask = IntersectAABBPlanes(caster.bounds, planes, 4) ? 1u : 0u;
            RenderShadowCasters(0, casters, parts, data);
        }
    }
    else if (type == kLightTypeSpot)
    {
        RenderTexture::SetActive(map, 0, -1);
        ClearShadowTarget(device);
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const Matrix4x4f view = Multiply(flip, light.GetWorldToLocalMatrix());
        Matrix4x4f projection;
        // The near plane sits at 4% of the range, 1 unit for a range of 25, so casters closer to
        // the light than that are clipped.
        const float nearPlane = 0.04f * range;
        projection.SetPerspectiveCotan(light.GetSpotCotangent(), nearPlane, range);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        BuiltinVector(shadowBias) = Vector4f(light.GetShadowSettings().m_Bias, 0.0f, 0.0f, 0.0f);
        matrices[0] = Multiply(TextureBiasMatrix(), Multiply(projection, view));
        SetProjectionParams(nearPlane, range);
        // No masks are computed for a spot light; its casters are drawn as cascade 0 through the
        // mask's default of 1.
        RenderShadowCasters(0, casters, parts, data);
    }
    else
    {
        RenderTexture::SetActive(map, 0, -1);
        ClearShadowTarget(device);
        int columns, rows;
        GetShadowCascadeTiles(data.shadowCascadeCount, columns, rows);
        const int tileWidth = width / columns, tileHeight = height / rows;
        ShadowCascadeInfo cascades[4];
        for (int i = 0; i < data.shadowCascadeCount; ++i)
        {
            // All cascades are fitted before any is drawn, because the caster masks below are
            // computed against the whole set.
            FitCascade(data, light, i, casterBounds, receiverBounds, tileWidth, tileHeight, cascades[i]);
            // An invalid cascade keeps its minus infinity radius, so its sphere contains no
            // receiver.
            if (cascades[i].valid)
                data.shadowCascadeSpheres[i] =
                    Vector4f(cascades[i].sphereCenter.x, cascades[i].sphereCenter.y, cascades[i].sphereCenter.z,
                             cascades[i].sphereRadius * cascades[i].sphereRadius);
        }
        CullShadowCastersForCascades(casters, cascades, data.shadowCascadeCount, light.GetWorldToLocalMatrix(),
                                     light.GetWorldForward(), data);
        for (int i = 0; i < data.shadowCascadeCount; ++i)
        {
            const ShadowCascadeInfo& cascade = cascades[i];
            if (!cascade.valid)
            {
                matrices[i].SetIdentity();
                continue;
            }
            device.SetProjectionMatrix(cascade.projectionMatrix);
            device.SetViewMatrix(cascade.viewMatrix);
            // The device projection's depth scale turns a bias in world units into device depth: a
            // scale of -0.02 and a bias of 0.05 give 0.001. It is read back from the device, so
            // the projection must already be set for this cascade.
            BuiltinVector(shadowBias) =
                Vector4f(-light.GetShadowSettings().m_Bias * device.GetDeviceProjectionMatrix().Get(2, 2), 1.0f, 0.0f, 0.0f);
            SetProjectionParams(cascade.projectionNear, cascade.projectionFar);
            const int column = i % columns, row = i / columns;
            Matrix4x4f atlas;
            // Squeezes the cascade's 0 to 1 coordinates into its tile. In a 2 x 2 map, cascade 3
            // is column 1, row 1, so x and y run from 0.5 to 1. Depth is left as it is.
            atlas.SetScale(Vector3f(1.0f / columns, 1.0f / rows, 1.0f));
            atlas.Get(0, 3) = float(column) / columns;
            atlas.Get(1, 3) = float(row) / rows;
            matrices[i] = Multiply(atlas, cascade.shadowMatrix);
            // One cascade keeps a free texel at the edge: receivers beyond the map read it as lit.
            if (data.shadowCascadeCount == 1)
                device.SetViewport(column * tileWidth + 1, row * tileHeight + 1, tileWidth - 2, tileHeight - 2);
            else
                device.SetViewport(column * tileWidth, row * tileHeight, tileWidth, tileHeight);
            RenderShadowCasters(i, casters, parts, data);
        }
    }
    device.SetWireframe(wireframe);
    return map;
}
