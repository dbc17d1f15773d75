// The deferred lighting path. The stencil written by the base pass marks which
// pixels belong to deferred objects (128), which of them are not lightmapped
// (64), which lie beyond the shadow distance (32) and which are on one of up to
// four layers some light excludes (8, 4, 2, 1); each light's passes then only
// touch the pixels it may light.
#include "Runtime/Camera/PrePassRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeviceBuiltins.h"
#include "Runtime/Camera/ForwardLights.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ReplacementRenderLoop.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/GLTextureSettings.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// Draws deferred objects in three steps: normals and stencil, then the lights into a shared
// buffer, then the final materials that read this buffer. DoPrePassRenderLoop sorts the objects,
// assigns the layer bits and runs RenderBasePass, RenderLighting and RenderFinalPass in that order
// over one PrePassState. Objects without a deferred subshader go to the forward list. The target's
// depth and stencil must survive from the base pass to the lighting, since RenderLight picks its
// pixels by them. Light volumes are drawn through the hook defined here, or as screen quads
// without it.
NORVA_DEFINE_HOOK_SLOT(LightVolumeMeshHooksSlot, LightVolumeMeshHooks, "LightVolumeMeshHooks", "mesh")

namespace
{
// Used both as an index and as a bit: a subshader supports the path when bit 1 << 3, which is 8,
// is set in its renderPaths.
constexpr int kDeferredPath = 3;
constexpr uint8_t kStencilAlways = 8, kStencilEqual = 3, kStencilNotEqual = 6, kStencilReplace = 2, kStencilKeep = 0;
constexpr uint8_t kStencilZero = 1, kStencilInvert = 5;
constexpr uint8_t kCompareLessEqual = 4, kCompareGreater = 5;
constexpr int kCullOff = 0, kCullFront = 1, kCullBack = 2;
// The stencil bit a light volume marks where it covers the scene.
constexpr int kVolumeBit = 16;

// The names and built-in slots the passes write to. A built-in index can be negative, so the users
// test it before writing.
struct PrePassLightingShaderProps
{
    int lightPos = GetFastPropertyNameID("_LightPos");
    int lightDir = GetFastPropertyNameID("_LightDir");
    int lightColor = GetFastPropertyNameID("_LightColor");
    int lightTexture0 = GetFastPropertyNameID("_LightTexture0");
    int lightBuffer = GetFastPropertyNameID("_LightBuffer");
    int lightAsQuad = GetFastPropertyNameID("_LightAsQuad");
    int lightTextureB0 = GetFastPropertyNameID("_LightTextureB0");
    int hdrKeyword = GetShaderKeywordIndex("HDR_LIGHT_PREPASS_ON");
    int lightMatrix = BuiltinMatrixIndex("_LightMatrix0");
    int lightmapFade = BuiltinVectorIndex("norva_LightmapFade");
    int ambient = BuiltinVectorIndex("glstate_lightmodel_ambient");
};

const PrePassLightingShaderProps& Props()
{
    // Looked up on the first call instead of during static initialisation, then reused.
    static const PrePassLightingShaderProps props;
    return props;
}

InstanceID gLightingMaterial = 0;
InstanceID gCombineMaterial = 0;
// Instance IDs in the order of the names in LightVolumeMesh; 0 means that no mesh is held.
InstanceID gVolumeMeshes[3] = {};

// The builtin light-volume meshes, fetched again when a reference has died.
Object* LightVolumeMesh(int which)
{
    static const char* const kNames[3] = {"pyramid.fbx", "icosphere.fbx", "icosahedron.fbx"};
    if (Object* mesh = PPtr<Object>(gVolumeMeshes[which]).Resolve())
        return mesh;
    Object* mesh = GetBuiltinResourceManager().GetResource(kClassMesh, kNames[which]);
    // A failed load stores 0, so the next call tries again.
    gVolumeMeshes[which] = mesh != nullptr ? mesh->GetInstanceID() : 0;
    return mesh;
}

Material* LightingMaterial()
{
    return GetHiddenMaterial(gLightingMaterial, "Hidden/Internal-PrePassLighting", "Internal-PrePassLighting.shader");
}

Material* CombineMaterial()
{
    return GetHiddenMaterial(gCombineMaterial, "Hidden/Internal-CombineDepthNormals", "Internal-CombineDepthNormals.shader");
}

// A null shader gives a null runtime shader, so callers need to test only the result.
Tintscript::RuntimeShader* RuntimeOf(Shader* shader) { return shader != nullptr ? shader->GetRuntimeShader() : nullptr; }

// Finds the subshader for the deferred path, or -1 if the record cannot be drawn by it. An index
// set in the record wins over the shader's own choice, but it too must be in range and support the
// path. All the passes ask this function, so they agree on which objects are deferred.
int DeferredSubShader(const RenderObjectData& record)
{
    Tintscript::RuntimeShader* runtime = RuntimeOf(record.shader);
    if (runtime == nullptr)
        return -1;
    const int index = record.subShaderIndex >= 0 ? record.subShaderIndex : runtime->GetPathSubShaderIndex(kDeferredPath);
    if (index < 0 || index >= runtime->GetSubShaderCount())
        return -1;
    return (runtime->GetSubShader(index).renderPaths & (1u << kDeferredPath)) != 0 ? index : -1;
}

void DrawRecord(const RenderObjectData& record, const ChannelAssigns& channels)
{
    const VisibleNode& node = *record.visibleNode;
    GetGfxDevice().SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    node.renderer->Render(record.subsetIndex, channels);
}

// Sets every pass of the light mode and draws the record with it; `after`
// runs between setting the pass and drawing (state the pass must not override).
template<class After>
void DrawPasses(const RenderObjectData& record, int subShader, int lightMode, After after)
{
    // The subshader index must come from DeferredSubShader, which guarantees a runtime shader and
    // a valid index.
    const Tintscript::RuntimeSubShader& sub = RuntimeOf(record.shader)->GetSubShader(subShader);
    for (int j = 0; j < sub.validPassCount; ++j)
    {
        if (sub.GetPass(j).GetLightModeCode() != lightMode)
            continue;
        const ChannelAssigns* channels = record.material->SetPassWithShader(j, record.shader, subShader);
        if (channels == nullptr)
            continue;
        after(j);
        DrawRecord(record, *channels);
    }
}

// What consecutive statically batched objects must share to stay in one batch
// of the base and final passes.
struct DeferredBatchKey
{
    // A default key matches no drawable record, since such a record has a shader and this one is
    // null. The first object therefore starts a new batch.
    int transformType = -1;
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    float invScale = 0.0f;
    float lodFade = 0.0f;
    uint32_t propertyHash = 0;
    int lightmapIndex = -1;
    Vector4f lightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};

    // Leaves the lightmap scale and offset at their defaults; the final pass fills them in before
    // it compares.
    static DeferredBatchKey Of(const RenderObjectData& record, int subShader, float lodFade)
    {
        const VisibleNode& node = *record.visibleNode;
        DeferredBatchKey key;
        key.transformType = node.transformType;
        key.material = record.material;
        key.shader = record.shader;
        key.subShader = subShader;
        key.invScale = node.invScale;
        key.lodFade = lodFade;
        key.propertyHash = node.renderer->GetCustomPropertiesHash();
        key.lightmapIndex = node.renderer->GetLightmapIndex();
        return key;
    }
    // The base pass compares LOD fades within 0.0625, the final pass within 1e-6
    // and the lightmaps as well.
    bool Continues(const DeferredBatchKey& o, bool final) const
    {
        // Scales are compared with a small tolerance, so rounding differences do not split a
        // batch. Materials and shaders are compared by address.
        return transformType == o.transformType && material == o.material && shader == o.shader && subShader == o.subShader &&
               std::fabs(invScale - o.invScale) <= 1e-6f && std::fabs(lodFade - o.lodFade) <= (final ? 1e-6f : 0.0625f) &&
               propertyHash == o.propertyHash &&
               (!final || (lightmapIndex == o.lightmapIndex && lightmapScaleOffset == o.lightmapScaleOffset));
    }
};

// Gets a temporary buffer and hands it to the loop's list, so the functions here do not release
// it. Null when no buffer is available, which each caller has to handle.
RenderTexture* TemporaryTexture(int width, int height, int depthFormat, int colorFormat, RenderLoop& loop)
{
    RenderTexture* texture =
        GetRenderBufferManager().GetTempBuffer(width, height, depthFormat, colorFormat, 0, kRTReadWriteDefault, 1);
    if (texture == nullptr)
        return nullptr;
    // A read returns one stored texel, not a blend of neighbouring normals or light values.
    texture->SetFilterMode(kTexFilterNearest);
    loop.AddTemporaryTexture(texture);
    return texture;
}

// Binds a colour texture together with another target's depth surface, so that drawing into it is
// tested against the scene's depth and stencil.
void ActivateWithDepth(RenderTexture* color, RenderSurfaceHandle depth, uint32_t flags)
{
    RenderSurfaceHandle surface = color->GetColorSurface();
    if (surface == nullptr)
    {
        // The texture may have no surface yet; activating it once provides one, which is then
        // fetched again.
        RenderTexture::SetActive(color);
        surface = color->GetColorSurface();
    }
    RenderTexture::SetActiveSurfaces(1, &surface, depth, color, 0, -1, flags);
}

void ClearTarget(uint32_t flags, const ColorRGBAf& color)
{
    const float values[4] = {color.r, color.g, color.b, color.a};
    // Depth is cleared to 1 and stencil to 0, as far as the flags include them.
    GraphicsHelper::Clear(flags, values, 1.0f, 0);
}

// Builds a state with the same test and operations for front and back faces, which the volume
// marking relies on because it draws both in one go. The read mask applies to the reference and
// the stored value alike.
DeviceStencilState* StencilState(uint8_t readMask, uint8_t writeMask, uint8_t func, uint8_t pass, uint8_t fail, uint8_t zfail,
                                 bool enable = true)
{
    GfxStencilState state;
    state.stencilEnable = enable ? 1 : 0;
    state.readMask = readMask;
    state.writeMask = writeMask;
    state.stencilFuncFront = state.stencilFuncBack = func;
    state.stencilPassOpFront = state.stencilPassOpBack = pass;
    state.stencilFailOpFront = state.stencilFailOpBack = fail;
    state.stencilZFailOpFront = state.stencilZFailOpBack = zfail;
    return GetGfxDevice().CreateStencilState(state);
}

// Converts the three colour channels only; alpha passes through unchanged.
ColorRGBAf LinearIf(bool linear, const ColorRGBAf& color)
{
    return linear ? ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a)
                  : color;
}

// The data shared by the steps of one camera's render. It holds references and must not outlive
// the call. DoPrePassRenderLoop initialises it by position, so a change in the order of the fields
// must be repeated there.
struct PrePassState
{
    RenderLoop& loop;
    Camera& camera;
    RenderObjectList& objects;
    // Indices into the objects, walked by each pass in the same order.
    std::vector<uint32_t> drawOrder;
    RenderTexture* target = nullptr;
    RenderTexture* normals = nullptr;
    RenderTexture* lightBuffer = nullptr;
    LightLayerStencil stencil;
    MinMaxAABB receiverBounds;
    bool hdr = false;
};

// Two opposite corners are enough to enclose an axis-aligned box.
void Grow(MinMaxAABB& bounds, const AABB& box)
{
    bounds.Encapsulate(box.m_Center - box.m_Extent);
    bounds.Encapsulate(box.m_Center + box.m_Extent);
}

// True when some part of the object's box may lie within the shadow distance. With a distance of
// 50, a depth of 52 and a reach of 3, the nearest part is at 49 and the object counts as within.
bool WithinShadowDistance(const RenderObjectData& record, const Matrix4x4f& view, float shadowDistance)
{
    const float depth = record.distanceAlongView;
    if (depth <= shadowDistance)
        return true;
    const Vector3f& e = record.visibleNode->worldAABB.m_Extent;
    // The half-size of the box along the view axis: its extents weighted by the absolute values of
    // the view matrix's third row.
    const float reach = std::fabs(view.Get(2, 0)) * e.x + std::fabs(view.Get(2, 1)) * e.y + std::fabs(view.Get(2, 2)) * e.z;
    return depth - reach <= shadowDistance;
}

// Draws the normals and writes the stencil reference of each deferred object, and appends the
// other records to the forward list. Returns null before drawing anything if the texture cannot be
// had.
RenderTexture* RenderBasePass(PrePassState& s, RenderObjectList& forward)
{
    GfxDevice& device = GetGfxDevice();
    // The write mask 239 is 255 less 16, so this pass leaves the volume bit alone.
    DeviceStencilState* write = StencilState(255, 239, kStencilAlways, kStencilReplace, kStencilKeep, kStencilKeep);
    const bool keepContents = s.camera.GetClearFlags() == kCameraClearNothing;
    const int width = s.target->GetWidth(), height = s.target->GetHeight();
    RenderTexture* normals = TemporaryTexture(width, height, kDepthFormatNone, kRTFormatARGB32, s.loop);
    if (normals == nullptr)
        return nullptr;
    ActivateWithDepth(normals, s.target->GetDepthSurface(), keepContents ? 4 : 12);
    // A camera that clears nothing keeps the depth and stencil already in its target; only the new
    // normals texture needs a clear.
    if (keepContents)
        ClearTarget(kGfxClearColor, ColorRGBAf(0, 0, 0, 0));
    else
        ClearTarget(kGfxClearAll, ColorRGBAf(0, 0, 0, 0));
    device.SetViewMatrix(s.loop.GetWorldToCameraMatrix());

    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the distance is 0, so objects lying wholly in front of the camera
    // count as beyond it.
    const float shadowDistance = quality != nullptr ? quality->GetCurrentShadowDistance() : 0.0f;
    const Matrix4x4f& view = s.loop.GetWorldToCameraMatrix();
    BatchRenderer batch;
    DeferredBatchKey previous;
    int previousPass = -1, previousReference = -1;
    const ChannelAssigns* channels = nullptr;
    for (uint32_t index : s.drawOrder)
    {
        const RenderObjectData& record = s.objects[index];
        const BaseRenderer& renderer = *record.visibleNode->renderer;
        const bool within = WithinShadowDistance(record, view, shadowDistance);
        const int subShader = DeferredSubShader(record);
        if (subShader < 0)
        {
            // A forward object widens the bounds only when it receives shadows and is near enough;
            // deferred objects below widen them without a test.
            if (within && renderer.GetReceiveShadows())
                Grow(s.receiverBounds, record.visibleNode->worldAABB);
            forward.push_back(record);
            continue;
        }
        // Statically batched objects of one state join one batch; any other object ends it.
        const DeferredBatchKey key = DeferredBatchKey::Of(record, subShader, 0.999f);
        if (record.staticBatchIndex == 0 || !key.Continues(previous, false))
        {
            batch.Flush();
            previous = key;
            // No pass has this number, so the first pass of the new batch sets its state again.
            previousPass = -1;
        }
        SetupLODFade(0.999f, record.visibleNode->invScale);
        // The mask keeps the index within the 32 entries of the table.
        const int layerBit = s.stencil.bits[record.visibleNode->layer & 31];
        // A near lightmapped object gets 128. One that is not lightmapped, lies beyond the
        // distance and is on the layer with bit 3 gets 192 + 32 + 8 = 232.
        const int reference =
            (renderer.IsLightmappedForRendering() ? 128 : 192) | (within ? 0 : 32) | (layerBit >= 0 ? 1 << layerBit : 0);
        const Tintscript::RuntimeSubShader& sub = RuntimeOf(record.shader)->GetSubShader(subShader);
        for (int j = 0; j < sub.validPassCount; ++j)
        {
            if (sub.GetPass(j).GetLightModeCode() != Tintscript::kLightModePrepassBase)
                continue;
            // The stencil reference is device state, not object data, so pending objects must be
            // drawn before it changes, even within one material.
            const bool differs = j != previousPass || reference != previousReference;
            if (differs)
                batch.Flush();
            // With two or more objects pending, the pass and the stencil already stand and are not
            // set again.
            if (differs || batch.GetPendingCount() <= 1)
            {
                channels = record.material->SetPassWithShader(j, record.shader, subShader);
                // Set after the pass, so that the pass's own stencil state does not replace it.
                device.SetStencilState(write, reference);
            }
            previousPass = j;
            previousReference = reference;
            if (channels != nullptr)
                batch.Add(record.visibleNode->renderer, record.subsetIndex, channels, record.visibleNode->worldMatrix,
                          record.visibleNode->transformType);
        }
        Grow(s.receiverBounds, record.visibleNode->worldAABB);
    }
    // The last batch is still pending and must be drawn before the caller changes the target.
    batch.Flush();
    return normals;
}

// The camera's far-plane points at the rectangle's corners, less its position:
// per corner the ray whose length at depth 1 reaches the far plane.
void FarPlaneRays(const Camera& camera, const Rectf& rect, Vector3f rays[4])
{
    const Vector3f position = camera.GetPosition();
    const float farPlane = camera.GetFar();
    // The corners run around the rectangle in the same order as in DrawScreenQuad, so ray i
    // belongs to vertex i.
    const float xs[4] = {rect.x, rect.x + rect.width, rect.x + rect.width, rect.x};
    const float ys[4] = {rect.y, rect.y, rect.y + rect.height, rect.y + rect.height};
    for (int i = 0; i < 4; ++i)
        rays[i] = camera.ViewportToWorldPoint(Vector3f(xs[i], ys[i], farPlane)) - position;
}

// A quad over the viewport rectangle at the given view depth, the rectangle's
// corners as texture coordinates and the far-plane rays as normals.
void DrawScreenQuad(const Camera& camera, const Rectf& rect, float depth)
{
    GfxDevice& device = GetGfxDevice();
    Vector3f rays[4];
    FarPlaneRays(camera, rect, rays);
    const float xs[4] = {rect.x, rect.x + rect.width, rect.x + rect.width, rect.x};
    const float ys[4] = {rect.y, rect.y, rect.y + rect.height, rect.y + rect.height};
    device.ImmediateBegin(kPrimitiveQuads);
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateTexCoordAll(xs[i], ys[i], 0.0f);
        device.ImmediateNormal(rays[i].x, rays[i].y, rays[i].z);
        // The depth is negated because view space looks along negative z.
        device.ImmediateVertex(xs[i], ys[i], -depth);
    }
    device.ImmediateEnd();
}

// Builds the matrix from world space to the light's cookie coordinates. The products apply from
// right to left, so the point enters light space first. Other types than directional and spot use
// the plain world-to-light matrix.
Matrix4x4f LightSpaceMatrix(const Light& light)
{
    const Matrix4x4f& worldToLight = light.GetWorldToLocalMatrix();
    Matrix4x4f result = worldToLight;
    switch (light.GetType())
    {
    case kLightTypeDirectional:
    {
        // A cookie size of 0 counts as 1, which avoids the division by zero.
        const float inv = light.GetCookieSize() != 0.0f ? 1.0f / light.GetCookieSize() : 1.0f;
        Matrix4x4f scale, translate;
        scale.SetScale(Vector3f(inv, inv, 0.0f));
        // Centres the cookie on the light: with a size of 10, x = 0 maps to 0.5 and x = 5 maps to
        // 1. The scale flattens z to 0.
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        result = translate;
        result *= scale;
        result *= worldToLight;
        break;
    }
    case kLightTypeSpot:
    {
        Matrix4x4f translate, perspective, scale;
        // This shift is applied after the perspective and so is multiplied by w; it becomes
        // exactly 0.5 once the coordinates are divided.
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        perspective.SetPerspectiveCotan(light.GetSpotCotangent(), 0.0f, light.GetRange());
        scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        result = translate;
        result *= perspective;
        result *= scale;
        result *= worldToLight;
        break;
    }
    default:
        break;
    }
    return result;
}

// One light into the light buffer.
void RenderLight(PrePassState& s, const ActiveLight& active, bool linear)
{
    GfxDevice& device = GetGfxDevice();
    const PrePassLightingShaderProps& props = Props();
    Material* material = LightingMaterial();
    if (material == nullptr)
        return;
    const Light& light = *active.light;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool dual = lightmaps != nullptr && lightmaps->GetLightmapsMode() == kDualLightmapsMode;
    // Mode 0 lights all deferred pixels in one pass; the other modes treat lightmapped pixels
    // separately below. Area lights take mode 2, and a light that is not actually lightmapped
    // takes 0.
    const int mode = light.GetType() == kLightTypeArea ? 2 : light.GetActuallyLightmapped() ? light.GetLightmappingMode() : 0;

    // The first light creates the buffer and later ones add to it. It shares the target's depth
    // surface, which holds the stencil of the base pass.
    if (s.lightBuffer == nullptr)
    {
        const int format = s.hdr ? kRTFormatDefaultHDR : kRTFormatARGB32;
        s.lightBuffer = TemporaryTexture(s.target->GetWidth(), s.target->GetHeight(), kDepthFormatNone, format, s.loop);
        if (s.lightBuffer == nullptr)
            return;
        ActivateWithDepth(s.lightBuffer, s.target->GetDepthSurface(), 4);
        // The value for no light is 0 in HDR and 1 otherwise. The small buffer in RenderLighting
        // and the fallback textures in RenderFinalPass follow the same rule.
        ClearTarget(kGfxClearColor, s.hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1));
    }

    light.SetLightKeyword();
    Tintscript::PropertySheet& globals = Tintscript::GetGlobalPropertySheet();
    const ColorRGBAf color = LinearIf(linear, light.GetColor());
    // An intensity of 1.5 gives a scale of 3, so a channel of 0.5 is passed on as 1.5. Alpha is
    // not scaled.
    const float scale = light.GetIntensity() * 2.0f;
    globals.SetVector(props.lightColor, Vector4f(color.r * scale, color.g * scale, color.b * scale, color.a));
    if (props.lightMatrix >= 0 && light.GetType() != kLightTypeArea)
        BuiltinMatrix(props.lightMatrix) = LightSpaceMatrix(light);
    Texture* cookie = light.GetCookie();
    // A spot light without a cookie of its own takes the one from the render settings, if there is
    // one.
    if (cookie == nullptr && light.GetType() == kLightTypeSpot)
        if (RenderSettings* settings = GetRenderSettingsPtr())
            cookie = settings->GetSpotCookie();
    material->SetTexture(props.lightTexture0, cookie);
    material->SetTexture(props.lightTextureB0, GetAttenuationTexture());
    // Directional lights and lights spanning near to far cover their screen
    // rectangle; others draw their volume (spot: the pyramid; point: the finer
    // sphere when it is tall on screen), as a quad too when the mesh is missing.
    const bool local = light.GetType() == kLightTypeSpot || light.GetType() == kLightTypePoint;
    Object* volume = nullptr;
    // A point light with a screen height of 0.3 takes mesh 1, and one with 0.2 takes mesh 2. The
    // volume stays null for a light that crosses both planes.
    if (local && !(active.intersectsNear && active.intersectsFar))
        volume = LightVolumeMesh(light.GetType() == kLightTypeSpot ? 0 : active.screenRect.height > 0.25f ? 1 : 2);
    const LightVolumeMeshHooks& meshes = LightVolumeMeshHooksSlot().Table();
    // This must be settled before the next line, because the shader flag has to agree with what
    // drawGeometry will draw.
    if (meshes.drawMesh == nullptr)
        volume = nullptr;
    globals.SetFloat(props.lightAsQuad, volume == nullptr ? 1.0f : 0.0f);
    const Vector3f position = light.GetWorldPosition();
    const float range = light.GetRange();
    // The fourth component is one over the squared range: a range of 10 gives 0.01. The shader can
    // then scale a squared distance without a root.
    globals.SetVector(props.lightPos, Vector4f(position.x, position.y, position.z, 1.0f / (range * range)));
    const Vector3f forward = light.GetWorldForward();
    globals.SetVector(props.lightDir, Vector4f(forward.x, forward.y, forward.z, 0.0f));
    SetNoShadowsKeywords();

    int passCount = 1;
    // The stencil values each pass asks for: 128 marks a deferred object and 192 one that is also
    // not lightmapped. The read mask chosen in the loop below decides which of the bits count.
    int references[2] = {128, 0};
    if (mode == 1 && !dual)
        references[0] = 192;
    else if (mode != 0)
    {
        // The first pass takes the objects that are not lightmapped, the second the lightmapped
        // ones within the shadow distance.
        passCount = 2;
        references[0] = 192;
        references[1] = 128;
    }
    const uint32_t excluded = s.stencil.ExcludedBits(active.cullingMask);
    const Tintscript::RuntimeShader* runtime = RuntimeOf(material->GetShader());
    if (runtime == nullptr)
        return;
    const int lightingPasses = runtime->GetActiveSubShader().validPassCount;
    // Pass 1 is the HDR variant and is used only if the shader has it; otherwise pass 0 serves
    // both.
    const int lightingPass = lightingPasses >= 2 && s.hdr ? 1 : 0;
    const Rectf rect = light.GetType() == kLightTypeDirectional ? Rectf(0, 0, 1, 1) : active.screenRect;

    // The volume in world space: the light's matrix with x and y spread by the
    // spot's angle and z by its range, or the sphere of the range around a point light.
    Matrix4x4f volumeMatrix;
    if (light.GetType() == kLightTypeSpot)
    {
        InvertMatrix4x4_Full(light.GetWorldToLocalMatrix(), volumeMatrix);
        // The cotangent sets the width: a range of 10 with a cotangent of 2 gives a scale of 5
        // across and 10 along the light.
        const float spread = range / light.GetSpotCotangent();
        Matrix4x4f scale;
        scale.SetScale(Vector3f(spread, spread, range));
        volumeMatrix *= scale;
    }
    else
    {
        volumeMatrix.SetTranslate(position);
        Matrix4x4f scale;
        scale.SetScale(Vector3f(range, range, range));
        volumeMatrix *= scale;
    }
    DeviceMatricesState matrices;
    const auto drawGeometry = [&](const ChannelAssigns& channels) {
        if (volume == nullptr)
        {
            // The quad uses viewport coordinates from 0 to 1 and lies just past the near plane, so
            // that rounding does not clip it.
            LoadFullScreenOrthoMatrix(0.0f, s.camera.GetFar(), device);
            DrawScreenQuad(s.camera, rect, s.camera.GetNear() * 1.001f);
            return;
        }
        // The quad path loads its own matrices, so the volume path sets all three again on each
        // draw.
        device.SetProjectionMatrix(s.camera.GetProjectionMatrix());
        device.SetViewMatrix(s.loop.GetWorldToCameraMatrix());
        device.SetWorldMatrix(volumeMatrix);
        meshes.drawMesh(*volume, channels);
    };

    // Lights that reach neither plane first mark, in stencil bit 16, the pixels
    // whose surface lies inside the volume: a surface inside fails the depth test
    // of the volume's back face only.
    const bool markVolume = volume != nullptr && !active.intersectsNear && !active.intersectsFar && mode == 0;
    // Marking is limited to mode 0, which has a single pass. That pass clears the mark as it goes,
    // so a second one would find nothing.
    if (markVolume)
    {
        GfxBlendState blend;
        // Only the stencil is to change; colour and depth writes are both off.
        blend.renderTargetWriteMask = 0;
        GfxRasterState raster;
        // Both faces are drawn, and each one behind the surface flips the bit. A surface before
        // the volume gets two flips and ends at 0, one behind it gets none, and one inside gets a
        // single flip and ends at 16.
        raster.cullMode = kCullOff;
        GfxDepthState depth;
        depth.depthWrite = 0;
        depth.depthFunc = kCompareLessEqual;
        // With excluded layers, pixels holding exactly 192 plus the excluded bits, such as 200 for
        // bit 3, are not marked. Other pixels of excluded layers are turned away by the equality
        // test of the lighting pass.
        const uint8_t compare = excluded != 0 ? kStencilNotEqual : kStencilAlways;
        DeviceStencilState* mark = StencilState(255, kVolumeBit, compare, kStencilKeep, kStencilKeep, kStencilInvert);
        if (const ChannelAssigns* channels =
                material->SetPassWithShader(lightingPass, material->GetShader(), runtime->GetActiveSubShaderIndex()))
        {
            // These states come after the pass is set, so they take the place of its own.
            device.SetBlendState(device.CreateBlendState(blend), 0.0f);
            device.SetRasterState(device.CreateRasterState(raster));
            device.SetDepthState(device.CreateDepthState(depth));
            device.SetStencilState(mark, int(192u | excluded));
            drawGeometry(*channels);
        }
    }

    // Inside the volume (near plane crossed, far not) its back faces are drawn
    // where they lie behind the scene; else its front faces where they lie before it.
    GfxRasterState raster;
    GfxDepthState depth;
    depth.depthWrite = 0;
    raster.cullMode = kCullBack;
    depth.depthFunc = kCompareLessEqual;
    if (volume != nullptr && local && active.intersectsNear && !active.intersectsFar)
    {
        // With the camera at or inside the volume, the near plane can cut away the front faces,
        // while the back faces still cover the pixels.
        raster.cullMode = kCullFront;
        depth.depthFunc = kCompareGreater;
    }
    // The quad has no inside, so it is drawn whichever way it winds.
    if (volume == nullptr)
        raster.cullMode = kCullOff;
    // The cull and depth states are the same for both passes and are created once.
    DeviceRasterState* cull = device.CreateRasterState(raster);
    DeviceDepthState* depthTest = device.CreateDepthState(depth);
    for (int i = 0; i < passCount; ++i)
    {
        // The test compares the masked stencil with the reference. Mode 0 looks at 128 alone. Mask
        // 0xC0 with 192 selects objects without lightmaps; mask 0xE0 with 128 selects lightmapped
        // ones whose bit 32 is clear. The excluded bits are in the mask but not in the reference,
        // so a pixel on an excluded layer fails.
        uint8_t readMask = uint8_t((mode == 0 ? 0x80 : i == 0 ? 0xC0 : 0xE0) | excluded);
        int reference = references[i];
        uint8_t writeMask = 255;
        uint8_t op = kStencilKeep;
        if (markVolume)
        {
            // Only the marked pixels, and the mark is cleared on the way.
            readMask = uint8_t(readMask | kVolumeBit);
            // The reference becomes 128 + 16 = 144, so an unmarked pixel fails. The zero operation
            // also runs when the stencil or depth test fails, so that marks do not leak into the
            // next light.
            reference |= kVolumeBit;
            writeMask = kVolumeBit;
            op = kStencilZero;
        }
        DeviceStencilState* stencil = StencilState(readMask, writeMask, kStencilEqual, op, op, op);
        const ChannelAssigns* channels =
            material->SetPassWithShader(lightingPass, material->GetShader(), runtime->GetActiveSubShaderIndex());
        if (channels == nullptr)
            continue;
        // The states follow the pass, as in the marking step, so that its own settings do not win.
        device.SetStencilState(stencil, reference);
        device.SetRasterState(cull);
        device.SetDepthState(depthTest);
        drawGeometry(*channels);
    }
}

// Draws the lights into the light buffer, the main one last, and leaves the stencil test off. The
// base pass must have run, since its normals are published here as a global texture for the
// lighting shader.
void RenderLighting(PrePassState& s, const ActiveLightList& lights, RenderTexture* depthTexture, bool linear)
{
    GfxDevice& device = GetGfxDevice();
    if (s.receiverBounds.IsValid())
    {
        s.receiverBounds.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
        s.receiverBounds.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
    }
    LightingMaterial();
    CombineMaterial();
    if (CanUseCameraDepthTextures() && depthTexture != nullptr)
        depthTexture->SetGlobalProperty(GetFastPropertyNameID("_CameraDepthTexture"));
    s.normals->SetGlobalProperty(GetFastPropertyNameID("_CameraNormalsTexture"));
    // The light geometry must fill its pixels even when the scene is shown as wireframe; the
    // setting is restored at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetNormalizationBackface(0, false);
    // A disabled stencil state, set after the last light so that its masks do not limit later
    // draws.
    DeviceStencilState* off = StencilState(255, 255, kStencilAlways, kStencilKeep, kStencilKeep, kStencilKeep, false);
    {
        DeviceMatricesState matrices;
        const ActiveLight* main = lights.GetMainLight();
        // The main light is recognised by its address, so GetMainLight has to return an element of
        // this same list. The visibility flag is tested for the other lights only.
        for (const ActiveLight& active : lights.lights)
            if (&active != main && active.isVisibleInPrepass)
                RenderLight(s, active, linear);
        if (main != nullptr)
            RenderLight(s, *main, linear);
        // Leaves no shadow keyword of a light switched on for the passes that follow.
        SetNoShadowsKeywords();
        const PrePassLightingShaderProps& props = Props();
        if (props.lightmapFade >= 0)
        {
            Vector4f fade, center;
            CalculateShadowFadeParams(s.camera, 1.0f, fade, center);
            BuiltinVector(props.lightmapFade) = Vector4f(fade.x, fade.y, 1.0f, 1.0f);
        }
        device.SetStencilState(off, 0);
        if (s.lightBuffer == nullptr)
        {
            // No light was drawn, so a small buffer holding the value for no light is enough for
            // the final pass to read.
            s.lightBuffer = TemporaryTexture(16, 16, kDepthFormatNone, kRTFormatARGB32, s.loop);
            if (s.lightBuffer != nullptr)
            {
                RenderTexture::SetActive(s.lightBuffer);
                ClearTarget(kGfxClearColor, s.hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1));
            }
            s.target->MarkRestoreExpected();
        }
    }
    device.SetWireframe(wireframe);
}

// Draws the deferred objects again with their own materials, which now read the finished light
// buffer. It walks the same order as the base pass and adds lightmaps, light probes and ambient
// light.
void RenderFinalPass(PrePassState& s, bool linear)
{
    GfxDevice& device = GetGfxDevice();
    const PrePassLightingShaderProps& props = Props();
    RenderTexture::SetActive(s.target);
    // Conversion on write is for linear rendering into an sRGB target. An HDR target takes the
    // linear values as they are.
    device.SetSRGBWrite(linear && !s.hdr && (s.target == nullptr || s.target->GetSRGB()));
    s.camera.ClearNoSkybox(true);
    Tintscript::PropertySheet& globals = Tintscript::GetGlobalPropertySheet();
    // If even the small buffer could not be had, a plain texture with the value for no light takes
    // its place.
    if (s.lightBuffer != nullptr)
        s.lightBuffer->SetGlobalProperty(props.lightBuffer);
    else
        globals.SetTexture(props.lightBuffer, s.hdr ? static_cast<Texture*>(GetBlackTexture()) : GetWhiteTexture());
    // Both cases are set explicitly, because the keyword is global and may be left over from
    // another camera.
    if (s.hdr)
        GetGlobalShaderKeywords().Enable(props.hdrKeyword);
    else
        GetGlobalShaderKeywords().Disable(props.hdrKeyword);

    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const RenderSettings* settings = GetRenderSettingsPtr();
    const ColorRGBAf ambient =
        settings != nullptr ? LinearIf(linear, settings->GetAmbientLight()) : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    device.SetViewMatrix(s.loop.GetWorldToCameraMatrix());
    BatchRenderer batch;
    DeferredBatchKey previous;
    int previousPass = -1;
    const ChannelAssigns* channels = nullptr;
    for (uint32_t index : s.drawOrder)
    {
        const RenderObjectData& record = s.objects[index];
        // The same test as in the base pass, so an object already handed to the forward list is
        // not drawn here too.
        const int subShader = DeferredSubShader(record);
        if (subShader < 0)
            continue;
        BaseRenderer& renderer = *record.visibleNode->renderer;
        DeferredBatchKey key = DeferredBatchKey::Of(record, subShader, 0.999f);
        // Statically batched objects all use the identity here, so this field does not keep
        // neighbours apart.
        key.lightmapScaleOffset =
            record.staticBatchIndex != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer.GetLightmapTilingOffset();
        if (record.staticBatchIndex == 0 || !key.Continues(previous, true))
        {
            batch.Flush();
            previous = key;
            previousPass = -1;
        }
        SetupLODFade(0.999f, record.visibleNode->invScale);
        const Tintscript::RuntimeSubShader& sub = RuntimeOf(record.shader)->GetSubShader(subShader);
        for (int j = 0; j < sub.validPassCount; ++j)
        {
            if (sub.GetPass(j).GetLightModeCode() != Tintscript::kLightModePrepassFinal)
                continue;
            // No stencil reference is involved in this pass, so only a change of pass ends the
            // pending batch.
            if (j != previousPass)
                batch.Flush();
            if (j != previousPass || batch.GetPendingCount() <= 1)
            {
                // The lightmap, probe and ambient values are set together with the pass. An object
                // that joins two or more pending ones is drawn with the values already set.
                SetupObjectLightmaps(lightmaps, renderer.GetLightmapIndex(), key.lightmapScaleOffset, false);
                float sh[27] = {};
                GetRendererLightProbeSH(renderer, record.visibleNode->worldAABB.m_Center, sh);
                // The factor is twice the square root of pi, the inverse of the constant
                // spherical-harmonics basis function. An ambient of 0.2 adds about 0.709, which
                // evaluates back to 0.2. The first three entries are the constant terms of red,
                // green and blue.
                sh[0] += ambient.r * 3.5449078f;
                sh[1] += ambient.g * 3.5449078f;
                sh[2] += ambient.b * 3.5449078f;
                SetSHConstants(sh);
                channels = record.material->SetPassWithShader(j, record.shader, subShader);
            }
            previousPass = j;
            if (channels != nullptr)
                batch.Add(record.visibleNode->renderer, record.subsetIndex, channels, record.visibleNode->worldMatrix,
                          record.visibleNode->transformType);
        }
    }
    // Must come before the sRGB write is turned off, or the last batch would be written without
    // the conversion.
    batch.Flush();
    device.SetSRGBWrite(false);
}

// The depth-normals texture from the depth and the base pass's normals.
RenderTexture* CombineDepthNormals(PrePassState& s)
{
    Material* combine = CombineMaterial();
    if (combine == nullptr)
        return nullptr;
    RenderTexture* texture =
        TemporaryTexture(s.target->GetWidth(), s.target->GetHeight(), kDepthFormatNone, kRTFormatARGB32, s.loop);
    if (texture == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(texture);
    // This colour remains wherever nothing is drawn, and over the whole texture if the material's
    // pass cannot be set.
    ClearTarget(kGfxClearColor, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f));
    {
        DeviceMatricesState matrices;
        // The range from -1 to 100 contains the quad's depth of 0, so it is not clipped.
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, device);
        Shader* shader = combine->GetShader();
        Tintscript::RuntimeShader* runtime = RuntimeOf(shader);
        if (runtime != nullptr && combine->SetPassWithShader(0, shader, runtime->GetActiveSubShaderIndex()) != nullptr)
            DrawScreenQuad(s.camera, Rectf(0, 0, 1, 1), 0.0f);
    }
    texture->SetGlobalProperty(GetFastPropertyNameID("_CameraDepthNormalsTexture"));
    // Returns to the camera's target, so that later drawing does not land in this texture.
    RenderTexture::SetActive(s.target);
    return texture;
}
}

// Collects the stencil bits of the layers a light does not reach. If layer 8 has bit 3 and the
// mask leaves it out, the result is 8. A layer without a bit adds nothing.
uint32_t LightLayerStencil::ExcludedBits(uint32_t cullingMask) const
{
    uint32_t result = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && bits[layer] >= 0)
            result |= 1u << bits[layer];
    return result;
}

// Gives stencil bits to the layers that at least one light leaves out. If one light reaches all
// layers and another all but layer 8, the excluded mask is 256 and layer 8 gets bit 3.
LightLayerStencil BuildLightLayerStencil(const ActiveLightList& lights)
{
    LightLayerStencil table;
    // Starts with all bits set, so the AND leaves just the layers that every counted light
    // reaches. A light with an empty mask is not counted; it would make every layer excluded and
    // use up the bits.
    uint32_t shared = ~0u;
    bool any = false;
    for (const ActiveLight& active : lights.lights)
    {
        const uint32_t mask = active.cullingMask;
        if (mask == 0)
            continue;
        shared &= mask;
        any = true;
    }
    table.excludedMask = any ? ~shared : 0;
    // Bits are handed out from 3 down to 0, lowest layer first. With layers 4, 5, 6, 7 and 9
    // excluded, the first four get 3, 2, 1 and 0, layer 9 keeps -1, and the count still reaches 5.
    int nextBit = 3;
    for (int layer = 0; layer < 32; ++layer)
    {
        table.bits[layer] = -1;
        if ((table.excludedMask & (1u << layer)) == 0)
            continue;
        if (nextBit >= 0)
            table.bits[layer] = nextBit--;
        ++table.maskedCount;
    }
    return table;
}

// Orders by sorting layer, sorting order and queue first, then groups objects that share state.
// Grouping matters because the passes only batch consecutive records.
bool PrePassLess(const RenderObjectData& a, const RenderObjectData& b)
{
    if (a.GetSortingLayerOrder() != b.GetSortingLayerOrder())
        return a.GetSortingLayerOrder() < b.GetSortingLayerOrder();
    if (a.GetSortingOrder() != b.GetSortingOrder())
        return a.GetSortingOrder() < b.GetSortingOrder();
    if (a.queueIndex != b.queueIndex)
        return a.queueIndex < b.queueIndex;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    // Higher batch indices come first, so positive ones precede the unbatched records with 0, and
    // members of one batch stay together.
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    // A missing material counts as ID 0, which keeps the comparison consistent. Comparing IDs
    // makes the order independent of memory addresses.
    const int ma = a.material != nullptr ? a.material->GetInstanceID() : 0;
    const int mb = b.material != nullptr ? b.material->GetInstanceID() : 0;
    if (ma != mb)
        return ma < mb;
    if (a.distance != b.distance)
        return a.distance > b.distance;
    // Records equal up to here have no fixed order, since std::sort is not stable.
    return a.customSortKey > b.customSortKey;
}

bool IsPrePassLightingAvailable() { return LightingMaterial() != nullptr; }

// Sorts the objects in place, runs the deferred steps and reports the textures they produced.
// Records that cannot be drawn deferred are appended to the forward list, and the caller has to
// draw them.
void DoPrePassRenderLoop(RenderLoop& loop, RenderObjectList& objects, RenderObjectList& forward, PrePassOutputs& outputs,
                         const ActiveLightList& lights, bool linear)
{
    // Cleared first, so that the early returns below leave no textures from an earlier call.
    outputs = PrePassOutputs();
    GfxDevice& device = GetGfxDevice();
    Camera& camera = loop.GetCamera();
    std::sort(objects.begin(), objects.end(), &PrePassLess);
    PrePassState s{loop, camera, objects, {}, nullptr, nullptr, nullptr, {}, MinMaxAABB(), camera.GetUsingHDR()};
    s.drawOrder.resize(objects.size());
    // The list is already sorted, so the draw order is simply 0, 1, 2 and so on.
    std::iota(s.drawOrder.begin(), s.drawOrder.end(), 0u);

    Vector4f fade, center;
    CalculateShadowFadeParams(camera, 1.0f, fade, center);
    if (RenderSettings* settings = GetRenderSettingsPtr())
    {
        const ColorRGBAf ambient = LinearIf(linear, settings->GetAmbientLight());
        if (Props().ambient >= 0)
            BuiltinVector(Props().ambient) = Vector4f(ambient.r, ambient.g, ambient.b, ambient.a);
    }

    s.target = camera.GetCurrentTargetTexture();
    if (s.target == nullptr)
        return;
    // The base pass needs the target's depth surface, so the target has to exist by now.
    if (!s.target->IsCreated())
        s.target->Create();
    // Built before the base pass, which writes these bits; the lights later exclude layers through
    // the same table.
    s.stencil = BuildLightLayerStencil(lights);

    s.normals = RenderBasePass(s, forward);
    if (s.normals == nullptr)
        return;
    // The normals texture stands in as the depth output until one of the branches below supplies a
    // real depth texture and sets depthCopied.
    outputs.depth = s.normals;

    // The depth as a texture: drawn again into a depth texture on OpenGL ES 2,
    // copied from the target's depth buffer on OpenGL ES 3.
    RenderSurfaceHandle depthSurface = s.target->GetDepthSurface();
    const int renderer = device.GetRenderer();
    const bool gles2 = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Alt;
    if (gles2)
    {
        RenderTexture* depth =
            TemporaryTexture(s.target->GetWidth(), s.target->GetHeight(), kDepthFormat24, kRTFormatDepth, loop);
        // If the texture cannot be had, the output stays with the normals and the target's own
        // depth surface remains in use.
        if (depth != nullptr)
        {
            RenderTexture::SetActive(depth);
            ClearTarget(kGfxClearAll, ColorRGBAf(0, 0, 0, 0));
            device.SetViewMatrix(loop.GetWorldToCameraMatrix());
            for (uint32_t index : s.drawOrder)
            {
                const RenderObjectData& record = objects[index];
                const int subShader = DeferredSubShader(record);
                if (subShader < 0)
                    continue;
                SetupLODFade(0.999f, record.visibleNode->invScale);
                // Repeats the base pass to fill the depth. Nothing is added to the pass state,
                // because the stencil was already written in the target.
                DrawPasses(record, subShader, Tintscript::kLightModePrepassBase, [](int) {});
            }
            outputs.depth = depth;
            outputs.depthCopied = true;
            // The forward objects below must add their depth to this texture, not to the target's
            // buffer.
            depthSurface = depth->GetDepthSurface();
        }
    }

    const ActiveLight* main = lights.GetMainLight();
    const bool mainShadows = main != nullptr && main->light->GetShadows() != kShadowNone;
    const bool wantsDepth = (camera.GetDepthTextureMode() & kDepthTextureModeDepth) != 0;
    Shader* depthShader = GetCameraDepthTextureShader();
    // Forward objects were not in the base pass, so their depth is added here when the main
    // light's shadows or the camera need it.
    if (CanUseCameraDepthTextures() && (mainShadows || wantsDepth) && !forward.empty() && depthShader != nullptr)
    {
        RenderObjectList casters;
        for (const RenderObjectData& record : forward)
        {
            // If the camera asks for depth, every forward record is drawn. If only the shadows
            // need it, a record must cast shadows and have a subshader for path 2.
            Tintscript::RuntimeShader* runtime = RuntimeOf(record.shader);
            if (wantsDepth ||
                (record.visibleNode->renderer->GetCastShadows() && runtime != nullptr && runtime->GetPathSubShaderIndex(2) >= 0))
                casters.push_back(record);
        }
        // Nothing is cleared here, so the depth of the deferred objects stays and the forward
        // objects are tested against it.
        ActivateWithDepth(s.normals, depthSurface, 0);
        RenderSceneShaderReplacement(casters, depthShader, "RenderType");
    }

    // The copy comes after the forward objects were added, so that it contains them, and before
    // the lighting, which reads it.
    if (renderer == kGfxRendererOpenGLES30)
    {
        RenderTexture* depth =
            TemporaryTexture(s.target->GetWidth(), s.target->GetHeight(), s.target->GetDepthFormat(), kRTFormatDepth, loop);
        if (depth != nullptr)
        {
            // The target is made active so that the device resolves from its depth buffer.
            RenderTexture::SetActive(s.target);
            if (!depth->IsCreated())
                depth->Create();
            device.ResolveDepthIntoTexture(depth->GetColorSurface(), depth->GetDepthSurface());
            outputs.depth = depth;
            outputs.depthCopied = true;
        }
    }

    RenderLighting(s, lights, outputs.depth, linear);
    // Only now may the stencil go: the lights above were the last step here to select pixels by
    // its marks.
    if (camera.GetClearStencilAfterLightingPass())
    {
        RenderTexture::SetActive(s.target);
        ClearTarget(kGfxClearStencil, ColorRGBAf(0, 0, 0, 0));
    }
    RenderFinalPass(s, linear);

    if ((camera.GetDepthTextureMode() & kDepthTextureModeDepthNormals) != 0)
        outputs.depthNormals = CombineDepthNormals(s);

    // Leaves the camera's view matrix set for whatever is drawn after this loop.
    device.SetViewMatrix(loop.GetWorldToCameraMatrix());
    device.SetNormalizationBackface(0, false);
}
