// Rendering one camera: the guards, targets, viewport, matrices and per-camera
// shader values, the hand-over to the render loop, clearing and the sky.
#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/PrePassRenderLoop.h"
#include "Runtime/Camera/DeviceBuiltins.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/GLTextureSettings.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/NorvaPropertySheet.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// The zeros stand for whatever time the hooks do not supply.
struct FrameTimes
{
    double time = 0.0;
    float delta = 0.0f;
    float smoothDelta = 0.0f;
};

// Each hook is optional and tested by itself. A missing delta stays 0, which the users of these
// times must allow for: Render checks it before dividing and SetCameraShaderProps limits it.
FrameTimes GetFrameTimes()
{
    FrameTimes times;
    const RenderingTimeHooks& hooks = RenderingTimeHooksSlot().Table();
    if (hooks.getCurrentTime != nullptr)
        times.time = hooks.getCurrentTime();
    if (hooks.getDeltaTime != nullptr)
        times.delta = hooks.getDeltaTime();
    if (hooks.getSmoothDeltaTime != nullptr)
        times.smoothDelta = hooks.getSmoothDeltaTime();
    return times;
}

void SendToGameObject(Camera& camera, const MessageDescriptor& message)
{
    if (GameObject* gameObject = camera.GetGameObjectPtr())
    {
        MessageArgs args;
        gameObject->SendMessageAny(message, args);
    }
}

// Programs read the device's builtin values for builtin names, never the global sheet.
void SetGlobalVector(const char* name, float x, float y, float z, float w)
{
    // A negative index marks a name that is not builtin, and only then does the value go to the
    // global sheet.
    const int builtin = BuiltinVectorIndex(name);
    if (builtin >= 0)
        BuiltinVector(builtin) = Vector4f(x, y, z, w);
    else
        Tintscript::GetGlobalPropertySheet().SetVectorComponents(GetFastPropertyNameID(name), x, y, z, w);
}

// Keeps the delta within 0.005 and 0.2, so that its reciprocal stays within 5 and 200. A delta of
// 0 becomes 0.005, which also avoids a division by zero.
float LimitDelta(float delta) { return std::fmin(std::fmax(delta, 0.005f), 0.2f); }
}

// Draws the results of a completed cull. Depth textures come first, then the scene, flares and
// object callbacks, image filters, the copy to the back buffer and the GUI layer. Temporary
// textures are released at the end, once the steps that may read them are done.
void Camera::Render(CullResults& results, uint32_t renderFlags)
{
    if (!IsValidToRender() || !results.isValid)
        return;
    if (m_IsRendering)
    {
        WarningString(
            "Attempting to render from a camera that is currently rendering. Create a copy of the camera "
            "(Camear.CopyFrom) if you wish to do this.");
        return;
    }
    m_IsRendering = true;
    const Vector3f position = GetPosition();
    const FrameTimes times = GetFrameTimes();
    // Without elapsed time the velocity becomes zero instead of a division by zero. A move of 0.5
    // units in 0.02 seconds gives 25 units per second.
    const float inverseDelta = times.delta > 0.0f ? 1.0f / times.delta : 0.0f;
    m_Velocity = (position - m_LastPosition) * inverseDelta;
    m_LastPosition = position;
    GetRenderManager().SetCurrentCamera(this);

    // Must precede the main SetupRender: the depth passes activate their own textures and run
    // SetupRender themselves, so the camera's state is set up again afterwards.
    UpdateDepthTextures(results);
    SetupRender(renderFlags | kRenderFlagPrepareImageFilters);
    DoRender(results, renderFlags);
    // A standalone render draws the extras even when the camera is disabled.
    const bool drawsExtras = (renderFlags & kRenderFlagStandalone) != 0 || GetEnabled();
    if (drawsExtras)
    {
        if (results.replacementShader == nullptr)
            RenderFlaresAndObjectCallbacks();
        RenderImageFilters(*m_RenderLoop, GetTargetTexture(), false);
    }
    // Comes after the filters, because it copies the finished image out and gives the intermediate
    // target back. The current target is then reset to the camera's own, so that it does not keep
    // pointing at a released buffer.
    ResolveIntermediateTarget();
    m_CurrentTargetTexture = GetTargetTexture();
    m_IsRendering = false;
    if (drawsExtras && (renderFlags & kRenderFlagExplicitShaderReplace) == 0)
        RenderGUILayer();
    // Intermediate renderers, among them the terrain patches added while culling, last for one
    // render unless the caller asks to keep them for another.
    if ((renderFlags & kRenderFlagKeepIntermediateRenderers) == 0)
        m_IntermediateRenderers->Clear(0);
    m_RenderLoop->ReleaseTemporaryTextures();
    CleanupDepthTextures();
}

// Flares need an enabled flare layer on the camera's object; the object callbacks run either way.
void Camera::RenderFlaresAndObjectCallbacks()
{
    GameObject* gameObject = GetGameObjectPtr();
    Component* layer = gameObject != nullptr ? gameObject->QueryComponentImplementation(kClassFlareLayer) : nullptr;
    if (layer != nullptr && static_cast<Behaviour*>(layer)->GetEnabled())
        FlareManager::Get().RenderFlares();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
}

// Decides which depth textures this render needs and draws them from the culled nodes. The soft
// particle keyword is settled here too, because it may be on only when a depth texture will be
// there to read.
void Camera::UpdateDepthTextures(CullResults& results)
{
    ShaderKeywordSet& keywords = GetGlobalShaderKeywords();
    static const int softParticles = GetShaderKeywordIndex("SOFTPARTICLES_ON");
    // The keyword set is global, so a value left by the previous camera is cleared before this one
    // decides.
    keywords.Disable(softParticles);
    const int path = results.sceneCullParameters.renderPath;
    uint32_t mode = m_DepthTextureMode;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool softParticlesOn = quality != nullptr && quality->GetCurrent().softParticles;
    if (path == kRenderPathPrePass)
    {
        // Has to happen here: the mode may drop to 0 just below, and the early return would then
        // skip the other place that enables the keyword.
        if (softParticlesOn)
            keywords.Enable(softParticles);
        // The deferred loop leaves its depth (where the device can copy it) and
        // its depth-normals behind by itself.
        if (GetGraphicsCaps().hasDepthTextures)
            mode &= ~uint32_t(kDepthTextureModeDepth);
        else
            mode |= kDepthTextureModeDepth;
        mode &= ~uint32_t(kDepthTextureModeDepthNormals);
    }
    if (mode == 0 || !RenderTexture::IsEnabled() || GetGraphicsCaps().shaderLevel < 20 || !CanUseCameraDepthTextures())
        return;
    // On the other paths soft particles depend on a depth texture being requested, and this point
    // is reached only when the device can make one.
    if ((mode & kDepthTextureModeDepth) != 0 && softParticlesOn)
        keywords.Enable(softParticles);
    if (!IsValidToRender())
        return;
    bool rendered = false;
    if ((mode & kDepthTextureModeDepth) != 0)
    {
        RenderDepthTexture(results, m_DepthTexture, kRTFormatDepth, GetCameraDepthTextureShader(), ColorRGBAf(1, 1, 1, 1),
                           "_CameraDepthTexture");
        rendered = true;
    }
    if ((mode & kDepthTextureModeDepthNormals) != 0)
    {
        RenderDepthTexture(results, m_DepthNormalsTexture, kRTFormatARGB32, GetCameraDepthNormalsTextureShader(),
                           ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), "_CameraDepthNormalsTexture");
        rendered = true;
    }
    const int renderer = GetGfxDevice().GetRenderer();
    // The depth passes leave their own texture active; on these devices the camera's current
    // target is made active again at once.
    if (rendered &&
        (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Alt || renderer == kGfxRendererOpenGLES30))
        RenderTexture::SetActive(m_CurrentTargetTexture);
}

// Draws the culled nodes with a replacement shader into a temporary buffer and publishes it under
// the given property name. The slot is one of the camera's members and holds the buffer until
// CleanupDepthTextures. If no buffer can be had, the slot stays null and the property is not set.
void Camera::RenderDepthTexture(const CullResults& results, RenderTexture*& slot, int format, Shader* shader,
                                const ColorRGBAf& clearColor, const char* propertyName)
{
    if (shader == nullptr)
        return;
    // A buffer still held from an earlier pass is given back first, since overwriting the slot
    // would lose the only pointer the camera has to it.
    if (slot != nullptr)
    {
        GetRenderBufferManager().ReleaseTempBuffer(slot);
        slot = nullptr;
    }
    slot = GetRenderBufferManager().GetTempBuffer(-1, -1, kDepthFormat24, format, 0, kRTReadWriteDefault, 1);
    if (slot == nullptr)
        return;
    slot->SetFilterMode(kTexFilterNearest);
    RenderTexture::SetActive(slot);
    const float color[4] = {clearColor.r, clearColor.g, clearColor.b, clearColor.a};
    GraphicsHelper::Clear(kGfxClearAll, color, 1.0f, 0);
    // Sets matrices and shader values only. Without the render target flag it does not touch the
    // active target, so the drawing below still goes into the slot's buffer.
    SetupRender(0);
    RenderReplacementObjects(results.nodes, shader, "RenderType");
    GetGfxDevice().SetNormalizationBackface(0, false);
    slot->SetGlobalProperty(GetFastPropertyNameID(propertyName));
}

// Goes through pointers to the members themselves, so that each is nulled after its release and a
// later call cannot release it twice.
void Camera::CleanupDepthTextures()
{
    RenderTexture** slots[2] = {&m_DepthTexture, &m_DepthNormalsTexture};
    for (RenderTexture** slot : slots)
    {
        if (*slot != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(*slot);
        *slot = nullptr;
    }
}

// Wraps the render loop in the pre-render and post-render messages. With an explicit replacement
// shader neither is sent; a replacement that is the camera's own setting does not suppress them.
void Camera::DoRender(CullResults& results, uint32_t renderFlags)
{
    if (!IsValidToRender())
        return;
    const bool replacing = (renderFlags & kRenderFlagExplicitShaderReplace) != 0;
    if (!replacing)
        SendToGameObject(*this, kOnPreRender);
    DoRenderLoop(*m_RenderLoop, results.sceneCullParameters.renderPath, results, false);
    if (!replacing)
        SendToGameObject(*this, kOnPostRender);
    GetGfxDevice().SetNormalizationBackface(0, false);
    Shader::ProcessUnsupportedQueue();
}

// The camera reaches the GUI layer and the canvases only through these slots. While a slot is
// unfilled its function is null and the step is skipped.
NORVA_DEFINE_HOOK_SLOT(CameraGUILayerHooksSlot, CameraGUILayerHooks, "CameraGUILayerHooks", "guielements")
NORVA_DEFINE_HOOK_SLOT(CameraCanvasHooksSlot, CameraCanvasHooks, "CameraCanvasHooks", "canvas")

void Camera::RenderGUILayer()
{
    if (CameraGUILayerHooksSlot().Table().renderGUILayer != nullptr)
        CameraGUILayerHooksSlot().Table().renderGUILayer(*this);
}

// Culls and renders the camera in one call, even when it is disabled. The current camera and
// viewport are saved up front and put back after the render, unless the flags ask to leave the
// state as it is.
void Camera::StandaloneRender(uint32_t renderFlags, Shader* replacementShader, const std::string& replacementTag)
{
    RenderManager& manager = GetRenderManager();
    Camera* previous = manager.GetCurrentCamera();
    const RectInt previousViewPort = manager.GetCurrentViewPort();
    manager.SetCurrentCamera(this);
    // An implicit aspect is refreshed before the cull, because the projection and so the frustum
    // planes depend on it.
    if (m_ImplicitAspect)
        ResetAspect();
    UpdateAllRenderers();
    if (CameraCanvasHooksSlot().Table().submitCanvases != nullptr)
        CameraCanvasHooksSlot().Table().submitCanvases(*this);
    CullResults results;
    CullWithReplacement(replacementShader, replacementTag, results);
    GfxDevice& device = GetGfxDevice();
    // Opens a frame only when the caller is not already inside one, and ends only a frame that it
    // opened; otherwise it would close the caller's frame too early.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return;
        }
    }
    // The explicit replacement flag is set only for a shader passed in. It suppresses the render
    // messages and the GUI layer, while the standalone flag keeps flares and filters on for a
    // disabled camera.
    Render(results, renderFlags | (replacementShader != nullptr ? kRenderFlagStandalone | kRenderFlagExplicitShaderReplace
                                                                : kRenderFlagStandalone));
    if ((renderFlags & kRenderFlagDontRestoreRenderState) == 0)
    {
        manager.SetCurrentCamera(previous);
        manager.SetCurrentViewPort(previousViewPort);
        // The device still holds this camera's matrices and shader values, so the previous camera
        // sets its own again. Flags of 0 leave the active target and the device viewport alone.
        if (previous != nullptr)
            previous->SetupRender(0);
    }
    if (beganFrame)
        device.EndFrame();
}

// Chooses the current target in order: the filters' target, the camera's texture, the intermediate
// target, and null for the back buffer. Then it sets the matrices and shader values. It runs
// several times within one render, so one-time work such as preparing the filters depends on
// flags.
void Camera::SetupRender(uint32_t renderFlags)
{
    GfxDevice& device = GetGfxDevice();
    m_UsingHDR = GetUsingHDR();
    ImageFilters& filters = m_RenderLoop->GetImageFilters();
    const bool usesFilters = GetUsesImageFilters();
    // The filters are prepared before their targets are asked for below.
    if ((renderFlags & kRenderFlagPrepareImageFilters) != 0)
        filters.Prepare(usesFilters, m_UsingHDR, GetFilterAntiAliasing());
    m_CurrentTargetTexture = nullptr;
    if (!GetUsesIntermediateTarget(usesFilters))
    {
        RenderTexture* target = GetTargetTexture();
        if ((renderFlags & kRenderFlagSetRenderTargetFinal) != 0)
            m_CurrentTargetTexture = filters.GetLastTarget();
        else
        {
            m_CurrentTargetTexture = filters.GetOpaqueTarget();
            // Cameras that keep the previous image start from the target's contents.
            if (m_CurrentTargetTexture != nullptr && target != nullptr &&
                (m_ClearFlags == kCameraClearDepthOnly || m_ClearFlags == kCameraClearNothing))
                ImageFilters::BlitCopy(target, m_CurrentTargetTexture);
        }
    }
    if (m_CurrentTargetTexture == nullptr)
        m_CurrentTargetTexture = GetTargetTexture();
    RenderManager& manager = GetRenderManager();
    // Taken at most once per render: only the preparing call may create it, and only while none is
    // held. ResolveIntermediateTarget gives it back.
    if (m_CurrentTargetTexture == nullptr && m_IntermediateTarget == nullptr &&
        (renderFlags & kRenderFlagPrepareImageFilters) != 0 && NeedsIntermediateTarget())
    {
        // Sized to the whole window and not to the camera's rectangle, because the resolve reads
        // the image at the camera's window position. Each side is at least 1, so a window
        // collapsed to zero still gives a valid size.
        const Rectf& window = manager.GetWindowRect();
        m_IntermediateTarget =
            GetRenderBufferManager().GetTempBuffer(std::max(1, int(window.width)), std::max(1, int(window.height)),
                                                   kDepthFormat24, kRTFormatDefault, 0, kRTReadWriteDefault, 1);
    }
    if (m_CurrentTargetTexture == nullptr)
        m_CurrentTargetTexture = m_IntermediateTarget;
    manager.SetCurrentViewPort(RoundRectToInt(GetPixelRect(false)));
    if ((renderFlags & kRenderFlagSetRenderTarget) != 0)
    {
        ActivateTargetSurfaces();
        // The back buffer takes the window viewport recorded above; textures and custom buffers
        // use the camera's render rectangle.
        const bool backBuffer = m_CurrentTargetTexture == nullptr && !m_TargetBuffersOriginatedFromTexture;
        const RectInt viewport = backBuffer ? manager.GetCurrentViewPort() : RoundRectToInt(GetRenderRectangle());
        device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    }
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix());
    SetCameraShaderProps();
}

// A current texture wins, and null with no custom buffers selects the back buffer. The custom
// color and depth buffers are used only when no texture was chosen.
void Camera::ActivateTargetSurfaces()
{
    if (m_CurrentTargetTexture != nullptr || !m_TargetBuffersOriginatedFromTexture)
    {
        RenderTexture::SetActive(m_CurrentTargetTexture, 0, m_CurrentCubeFace);
        return;
    }
    // Activation may swap in the back buffer's surfaces: it gets a copy.
    RenderSurfaceHandle colors[kMaxTargetBuffers];
    std::copy(m_TargetColorBuffers, m_TargetColorBuffers + kMaxTargetBuffers, colors);
    RenderTexture::SetActiveSurfaces(m_TargetColorBufferCount, colors, m_TargetDepthBuffer, nullptr, 0, m_CurrentCubeFace, 0);
}

// Only deferred rendering to the back buffer needs one; a target texture or custom buffers are
// drawn to directly.
bool Camera::NeedsIntermediateTarget() const
{
    return GetTargetTexture() == nullptr && !m_TargetBuffersOriginatedFromTexture &&
           CalculateRenderingPath() == kRenderPathPrePass && IsPrePassLightingAvailable();
}

namespace
{
// Shared by all cameras and handed to GetHiddenMaterial at each resolve.
InstanceID gBlitMaterial = 0;
}

// Copies the camera's part of the intermediate target to the back buffer and releases the target.
// Without a usable blit shader nothing is copied, but the release still happens. It does nothing
// when no intermediate target was taken.
void Camera::ResolveIntermediateTarget()
{
    RenderTexture* source = m_IntermediateTarget;
    if (source == nullptr)
        return;
    // The member is cleared at once, so the next preparing SetupRender can take a new target; the
    // local pointer keeps this one until its release.
    m_IntermediateTarget = nullptr;
    GfxDevice& device = GetGfxDevice();
    Material* blit = GetHiddenMaterial(gBlitMaterial, "Hidden/BlitCopy", "Internal-BlitCopy.shader");
    Shader* shader = blit != nullptr ? blit->GetShader() : nullptr;
    Tintscript::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime != nullptr)
    {
        RenderTexture::SetActive(nullptr);
        const Rectf pixels = GetPixelRect(false);
        const RectInt viewport = RoundRectToInt(pixels);
        device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
        static const int mainTex = GetFastPropertyNameID("_MainTex");
        blit->SetTexture(mainTex, source);
        DeviceMatricesState matrices;
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, device);
        if (blit->SetPassWithShader(0, shader, runtime->GetActiveSubShaderIndex()) != nullptr)
        {
            const float w = float(source->GetWidth()), h = float(source->GetHeight());
            // Texture coordinates pick the same pixels that the viewport covers. For a 1000 by 500
            // source and a camera on the right half, u runs from 0.5 to 1 and v from 0 to 1.
            const float u0 = pixels.x / w, v0 = pixels.y / h, u1 = (pixels.x + pixels.width) / w,
                        v1 = (pixels.y + pixels.height) / h;
            device.ImmediateBegin(kPrimitiveQuads);
            const float corners[4][4] = {{0, 0, u0, v0}, {1, 0, u1, v0}, {1, 1, u1, v1}, {0, 1, u0, v1}};
            for (const float* c : corners)
            {
                device.ImmediateTexCoordAll(c[2], c[3], 0.0f);
                device.ImmediateVertex(c[0], c[1], 0.0f);
            }
            device.ImmediateEnd();
        }
        // The material outlives this call, so it must not keep the buffer that is released next.
        blit->SetTexture(mainTex, nullptr);
    }
    GetRenderBufferManager().ReleaseTempBuffer(source);
}

bool Camera::GetUsesImageFilters() const
{
    // The deferred path keeps its own intermediate target when no filter runs.
    if (MultisamplesTargets())
        return false;
    return !m_RenderLoop->GetImageFilters().IsEmpty();
}

// Settings of 0 and 1 both count as no multisampling, and so do missing quality settings or a
// device without support.
bool Camera::MultisamplesTargets() const
{
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().antiAliasing > 1 && GetGraphicsCaps().hasMultiSample;
}

// Filters take over the sample count of a target texture. The back buffer and the deferred path
// get 1.
int Camera::GetFilterAntiAliasing() const
{
    RenderTexture* target = GetTargetTexture();
    if (target != nullptr && GetGraphicsCaps().hasMultiSample && CalculateRenderingPath() != kRenderPathPrePass)
        return target->GetAntiAliasing();
    return 1;
}

// SetupRender acts on the negated result: false lets the filters' targets be used, true sends it
// on to the camera's own target.
bool Camera::GetUsesIntermediateTarget(bool usesImageFilters) const
{
    // True when the camera draws straight into the back buffer, so that filters
    // first copy its image into an intermediate target.
    if (usesImageFilters || GetTargetTexture() != nullptr || m_TargetBuffersOriginatedFromTexture)
        return false;
    // Cameras that do not clear color build on the image already in the back buffer, so they draw
    // there directly, as multisampled ones do.
    return MultisamplesTargets() || (m_ClearFlags != kCameraClearSkybox && m_ClearFlags != kCameraClearSolidColor);
}

void Camera::AddImageFilter(const ImageFilter& filter) { m_RenderLoop->GetImageFilters().AddImageFilter(filter); }

// A filter is identified by its component together with its callback, so both must match those it
// was added with.
void Camera::RemoveImageFilter(Object* component, ImageFilterCallback callback)
{
    m_RenderLoop->GetImageFilters().RemoveImageFilter(component, callback);
}

// These values are shared by all cameras, so they are written again at each SetupRender; what
// shaders read belongs to the camera set up last.
void Camera::SetCameraShaderProps()
{
    const Vector3f position = GetPosition();
    {
        // The camera's own axes (z forward), without the view matrix's z flip.
        static const int worldToCamera = BuiltinMatrixIndex("_WorldToCamera");
        static const int cameraToWorld = BuiltinMatrixIndex("_CameraToWorld");
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        // View space looks down negative z, so the flip turns a point 5 units ahead from z -5 to z
        // 5. The second matrix is inverted from the flipped one, which keeps the two exact
        // opposites.
        Matrix4x4f toCamera = flip;
        toCamera *= GetWorldToCameraMatrix();
        Matrix4x4f toWorld;
        InvertMatrix4x4_Full(toCamera, toWorld);
        if (worldToCamera >= 0)
            BuiltinMatrix(worldToCamera) = toCamera;
        if (cameraToWorld >= 0)
            BuiltinMatrix(cameraToWorld) = toWorld;
    }
    SetGlobalVector("_WorldSpaceCameraPos", position.x, position.y, position.z, 0.0f);
    const FrameTimes times = GetFrameTimes();
    const float t = float(times.time);
    // The same time at several speeds: at 10 seconds the components are 0.5, 10, 20 and 30.
    SetGlobalVector("_Time", t / 20.0f, t, t * 2.0f, t * 3.0f);
    SetGlobalVector("_SinTime", std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t));
    SetGlobalVector("_CosTime", std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t));
    const float dt = LimitDelta(times.delta);
    const float sdt = LimitDelta(times.smoothDelta);
    SetGlobalVector("norva_DeltaTime", dt, 1.0f / dt, sdt, 1.0f / sdt);
    const float nearPlane = GetProjectionNear();
    const float farPlane = GetProjectionFar();
    SetGlobalVector("_ProjectionParams", 1.0f, nearPlane, farPlane, 1.0f / farPlane);
    const Rectf rect = GetPixelRect();
    // The last two components are one plus the size of a pixel: a width of 1000 gives 1.001.
    SetGlobalVector("_ScreenParams", rect.width, rect.height, 1.0f + 1.0f / rect.width, 1.0f + 1.0f / rect.height);
    // These terms turn a depth d into a linear one by 1 / (x * d + y). With near 0.5 and far 100,
    // x is -199 and y is 200, so d 0 gives 0.005 and d 1 gives 1, fractions of the far distance.
    // The last two components, -1.99 and 2, give the distances 0.5 and 100 themselves.
    const double ratio = double(farPlane) / double(nearPlane);
    const float zx = float(1.0 - ratio);
    const float zy = float(ratio);
    SetGlobalVector("_ZBufferParams", zx, zy, zx / farPlane, zy / farPlane);
}

namespace
{
// Device clear flags of a camera's clear flags; a sky drawn afterwards replaces the colour clear.
uint32_t DeviceClearFlags(uint32_t cameraClearFlags, bool skyFollows)
{
    switch (cameraClearFlags)
    {
    case kCameraClearSkybox:
        return skyFollows ? kGfxClearDepth | kGfxClearStencil : kGfxClearAll;
    case kCameraClearDepthOnly:
        return kGfxClearDepth | kGfxClearStencil;
    case kCameraClearNothing:
        return 0;
    // Covers the solid color and also any value not listed above.
    default:
        return kGfxClearAll;
    }
}
}

// No sky will follow, so a skybox camera gets the full clear here, color included. With
// clearColorOnly just the color bit is kept; for cameras that clear only depth or nothing this
// leaves 0, and neither viewport nor target is touched.
void Camera::ClearNoSkybox(bool clearColorOnly)
{
    uint32_t flags = DeviceClearFlags(m_ClearFlags, false);
    if (clearColorOnly)
        flags &= kGfxClearColor;
    if (flags == 0)
        return;
    const ColorRGBAf color = ColorToActiveSpace(m_BackGroundColor);
    const float values[4] = {color.r, color.g, color.b, color.a};
    GfxDevice& device = GetGfxDevice();
    const RectInt rect = RoundRectToInt(GetRenderRectangle());
    device.SetViewport(rect.x, rect.y, rect.width, rect.height);
    GraphicsHelper::Clear(flags, values, 1.0f, 0);
}

// The color clear is left out only when a sky material exists. RenderSkybox looks up the same
// material, so a camera without one still gets its background color.
void Camera::Clear()
{
    const uint32_t flags = DeviceClearFlags(m_ClearFlags, GetSkyboxMaterial() != nullptr);
    if (flags != 0)
    {
        const float values[4] = {m_BackGroundColor.r, m_BackGroundColor.g, m_BackGroundColor.b, m_BackGroundColor.a};
        const RectInt rect = RoundRectToInt(GetRenderRectangle());
        GetGfxDevice().SetViewport(rect.x, rect.y, rect.width, rect.height);
        GraphicsHelper::Clear(flags, values, 1.0f, 0);
    }
    RenderSkybox();
}

// An enabled skybox component with a material on the camera's own object comes before the one in
// the render settings. A disabled or empty component falls through to the settings, and null means
// there is no sky at all.
Material* Camera::GetSkyboxMaterial() const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        Skybox* skybox = static_cast<Skybox*>(gameObject->QueryComponentImplementation(kClassSkybox));
        if (skybox != nullptr && skybox->GetEnabled() && skybox->GetMaterial() != nullptr)
            return skybox->GetMaterial();
    }
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

// Cameras with other clear flags never draw a sky, even when a material is available. It has to
// follow the depth clear, as it does in Clear.
void Camera::RenderSkybox()
{
    if (m_ClearFlags != kCameraClearSkybox)
        return;
    if (Material* material = GetSkyboxMaterial())
        DrawSkybox(material, *this);
}
