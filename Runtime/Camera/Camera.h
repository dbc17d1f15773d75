// Camera (class 20): the component through which the scene is seen. It keeps its
// settings, derives and caches its matrices, converts between world, viewport and
// screen space, and registers with the render manager, which culls and renders
// every enabled camera once per frame in depth order.
#pragma once

#include <cstdint>
#include <string>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Scene/Behaviour.h"

class Cubemap;
class RenderTexture;
class Shader;
struct RenderSurfaceBase;
typedef RenderSurfaceBase* RenderSurfaceHandle;
class Material;
class RenderLoop;
class IntermediateRenderers;
struct CullResults;
struct CullingParameters;
struct Ray;

// Render flags of Camera::Render and Camera::SetupRender.
enum CameraRenderFlag : uint32_t
{
    kRenderFlagStandalone = 0x01,
    kRenderFlagSetRenderTarget = 0x02,
    kRenderFlagPrepareImageFilters = 0x04,
    kRenderFlagDontRestoreRenderState = 0x08,
    kRenderFlagSetRenderTargetFinal = 0x10,
    kRenderFlagExplicitShaderReplace = 0x20,
    kRenderFlagKeepIntermediateRenderers = 0x40,
};

// Cull flags of Camera::CustomCull.
enum CameraCullFlag : uint32_t
{
    kCullFlagForceEvenIfCameraIsNotActive = 1,
    kCullFlagOcclusionCull = 2,
    kCullFlagNeedsLighting = 4,
};

enum CameraClearFlags : uint32_t
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepthOnly = 3,
    kCameraClearNothing = 4,
};

// Bits of the depth texture mode.
enum DepthTextureMode : uint32_t
{
    kDepthTextureModeDepth = 1,
    kDepthTextureModeDepthNormals = 2,
};

enum RenderingPath : int
{
    kRenderPathUsePlayerSettings = -1,
    kRenderPathVertex = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
};

class Camera : public Behaviour
{
    DECLARE_ENGINE_CLASS(Camera, Behaviour)

public:
    static constexpr int kNumLayers = 32;

    Camera(MemLabelId label, ObjectCreationMode mode);
    ~Camera() override;

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Class set-up: the transform-changed handler.
    static void InitializeClass();

    // ---- Matrices ----
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    const Matrix4x4f& GetProjectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    const Matrix4x4f& GetWorldToClipMatrix() const;
    void GetImplicitProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const;
    void GetSkyboxProjectionMatrix(float nearPlane, Matrix4x4f& out) const;
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    bool IsImplicitWorldToCameraMatrix() const { return m_ImplicitWorldToCameraMatrix; }
    bool IsImplicitProjectionMatrix() const { return m_ImplicitProjectionMatrix; }
    void TransformChanged();

    // ---- Projection values ----
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float value);
    float GetNear() const { return m_NearClip; }
    void SetNear(float value);
    float GetFar() const { return m_FarClip; }
    void SetFar(float value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value);
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    void ResetAspect();
    bool IsImplicitAspect() const { return m_ImplicitAspect; }
    void WindowSizeHasChanged();

    // ---- Viewport ----
    Rectf GetPixelRect(bool zeroOrigin = true) const;
    void SetScreenViewportRect(const Rectf& pixelRect);
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    Rectf GetRenderRectangle() const;
    bool IsValidToRender() const;

    // ---- Settings ----
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth);
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    int CalculateRenderingPath() const;
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[kNumLayers]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool use) { m_OcclusionCulling = use; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetUsingHDR() const;
    bool IsCulling() const { return m_IsCulling; }
    bool IsRendering() const { return m_IsRendering; }

    // ---- Targets ----
    static constexpr int kMaxTargetBuffers = 4;
    RenderTexture* GetTargetTexture() const;
    void SetTargetTexture(RenderTexture* texture);
    // One to four colour buffers and a depth buffer, null standing for the back
    // buffer's; mixed or mismatched buffers log their error and change nothing.
    bool SetTargetBuffers(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth);
    int GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceHandle GetTargetColorBuffer(int index) const { return m_TargetColorBuffers[index]; }
    RenderSurfaceHandle GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    bool GetTargetBuffersOriginatedFromTexture() const { return m_TargetBuffersOriginatedFromTexture; }
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    uint32_t GetTargetDisplay() const { return m_TargetDisplay; }

    // ---- Replacement ----
    void SetReplacementShader(Shader* shader, const std::string& tag);
    void ResetReplacementShader();
    Shader* GetReplacementShader() const;
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }

    // Takes the other camera's transform, layer and every setting.
    void CopyFrom(const Camera& other);
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    void SetClearStencilAfterLightingPass(bool clear) { m_ClearStencilAfterLightingPass = clear; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    void SetStereoSeparation(float value) { m_StereoSeparation = value; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    void SetStereoConvergence(float value) { m_StereoConvergence = value; }

    // ---- Space conversions ----
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* canProject = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point) const;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToScreenPoint(const Vector3f& point) const;
    Ray ScreenPointToRay(const Vector3f& point) const;
    Ray ViewportPointToRay(const Vector3f& point) const;
    Vector3f GetPosition() const;

    // ---- Culling (CameraCulling.cpp) ----
    void Cull(CullResults& results);
    void CullWithReplacement(Shader* replacement, const std::string& tag, CullResults& results);
    void CalculateCullingParameters(CullingParameters& parameters) const;
    // The six frustum planes; returns the far plane's distance term before the far distance.
    float CalculateFrustumPlanes(Plane planes[6]) const;

    // ---- Outside the render loop (CameraStandalone.cpp) ----
    // No target texture, and the screen shows a picture per eye.
    bool GetStereoEnabled() const;
    // Culls and renders once per eye, each eye's view moved by half the separation.
    void RenderStereo(uint32_t renderFlags);
    // Makes the camera current and sets up its targets, viewport and matrices.
    void StandaloneSetup();
    // The faces whose bits are set in the mask, as seen from the camera; errors
    // log and answer false.
    bool StandaloneRenderToCubemap(RenderTexture* target, int faceMask);
    bool StandaloneRenderToCubemap(Cubemap* cubemap, int faceMask);
    // The projection with its near plane replaced by the camera-space plane.
    Matrix4x4f CalculateObliqueMatrix(const Vector4f& clipPlane) const;

    // ---- Rendering (CameraRendering.cpp) ----
    void Render(CullResults& results, uint32_t renderFlags);
    void StandaloneRender(uint32_t renderFlags, Shader* replacementShader, const std::string& replacementTag);
    void SetupRender(uint32_t renderFlags = 0);
    void Clear();
    void ClearNoSkybox(bool clearColorOnly);
    void RenderSkybox();
    // The game object's GUI layer, when it has an enabled one.
    void RenderGUILayer();
    // The game object's enabled Skybox's material, else the render settings' one.
    Material* GetSkyboxMaterial() const;
    RenderLoop& GetRenderLoop() { return *m_RenderLoop; }
    // Meshes drawn for this camera only; emptied after each of its renders.
    IntermediateRenderers& GetIntermediateRenderers() { return *m_IntermediateRenderers; }
    // Renders the depth textures the depth texture mode asks for, before the scene.
    void UpdateDepthTextures(CullResults& results);
    // Returns the depth textures of the last render to the pool.
    void CleanupDepthTextures();
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    // The deferred path draws a camera without a target texture into a
    // screen-size texture first, copied to the screen after the render.
    bool NeedsIntermediateTarget() const;

    // ---- Image filters (CameraRendering.cpp) ----
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(Object* component, ImageFilterCallback callback);
    // Whether the image goes through the filters' intermediate targets at all.
    bool GetUsesImageFilters() const;
    // Whether a render with that answer draws into an intermediate target.
    bool GetUsesIntermediateTarget(bool usesImageFilters) const;
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }

private:
    // Quality antialiasing on a device with multisampled render textures.
    bool MultisamplesTargets() const;
    // The filters' intermediate targets take the target texture's samples.
    int GetFilterAntiAliasing() const;
    void CustomCull(uint32_t cullFlags, Shader* replacement, const std::string& tag, CullResults& results);
    // The active lights and each visible node's lights.
    void CullLightsForNodes(CullResults& results);
    void DoRender(CullResults& results, uint32_t renderFlags);
    // The flares when the game object has an enabled flare layer, then "OnRenderObject".
    void RenderFlaresAndObjectCallbacks();
    void SetCameraShaderProps();
    // Copies the intermediate target to the camera's rectangle of the screen and returns it to the pool.
    void ResolveIntermediateTarget();
    // Draws the visible objects with a depth shader into a fresh temporary texture in the slot.
    void RenderDepthTexture(const CullResults& results, RenderTexture*& slot, int format, Shader* shader,
                            const ColorRGBAf& clearColor, const char* propertyName);
    void UpdateAspectIfImplicit();
    // Renders the faces into the target (or, for a cube map, into the 2D target and reads them back).
    bool RenderToCubemapFaces(RenderTexture* target, int faceMask, Cubemap* readInto);
    void SetTargetBuffersImpl(RenderTexture* texture, int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                              bool fromTexture);
    // The current target texture, else the explicit buffers, with the current cube face.
    void ActivateTargetSurfaces();
    // Rendering path -1..2, near at least 0.01 in perspective, far past near.
    void CorrectStoredValues();
    void ReAddToManager();
    // The size and origin of what the camera draws into.
    void GetTargetRect(float& x, float& y, float& width, float& height, bool subtractOrigin) const;

    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    Matrix4x4f m_PlainCustomProjection;
    RenderLoop* m_RenderLoop;
    IntermediateRenderers* m_IntermediateRenderers;
    PPtr<RenderTexture> m_TargetTexture;
    RenderTexture* m_CurrentTargetTexture = nullptr;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    RenderTexture* m_IntermediateTarget = nullptr;
    // Explicit buffers; null is the back buffer's.
    RenderSurfaceHandle m_TargetColorBuffers[kMaxTargetBuffers] = {};
    int m_TargetColorBufferCount = 1;
    RenderSurfaceHandle m_TargetDepthBuffer = nullptr;
    bool m_TargetBuffersOriginatedFromTexture = false;
    uint32_t m_TargetDisplay = 0;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;

    uint32_t m_ClearFlags = kCameraClearSkybox;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    uint32_t m_EventMask = 0xFFFFFFFFu;
    float m_Depth = 0.0f;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_OrthographicSize = 5.0f;
    float m_FieldOfView = 60.0f;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    int m_RenderingPath = kRenderPathUsePlayerSettings;
    float m_LayerCullDistances[kNumLayers];
    float m_Aspect = 1.0f;
    int m_TransparencySortMode = 0;
    int m_CurrentCubeFace = -1;
    uint32_t m_DepthTextureMode = 0;
    mutable bool m_DirtyWorldToCameraMatrix = true;
    mutable bool m_DirtyProjectionMatrix = true;
    mutable bool m_DirtyWorldToClipMatrix = true;
    bool m_ImplicitWorldToCameraMatrix = true;
    bool m_ImplicitProjectionMatrix = true;
    bool m_ImplicitSkyboxProjectionMatrix = true;
    bool m_ImplicitAspect = true;
    bool m_Orthographic = false;
    bool m_OcclusionCulling = true;
    bool m_LayerCullSpherical = false;
    bool m_HDR = false;
    bool m_UsingHDR = false;
    bool m_IsRendering = false;
    bool m_IsCulling = false;
    bool m_ClearStencilAfterLightingPass = false;
    float m_StereoSeparation = 0.022f;
    float m_StereoConvergence = 10.0f;
};

// The six normalised planes (left, right, bottom, top, near, far) of a
// projection times view matrix; a point p is inside when n.p + d >= 0.
void ExtractProjectionPlanes(const Matrix4x4f& clip, Plane planes[6]);

// The GUI layer a camera draws after its scene, from the GUI elements module;
// without it cameras draw no GUI layer.
struct CameraGUILayerHooks
{
    void (*renderGUILayer)(Camera& camera) = nullptr;
};
HookSlot<CameraGUILayerHooks>& CameraGUILayerHooksSlot();

// Provider "canvas": what a camera rendered on its own (the scripts' render
// calls) asks of the canvases before it culls: camera canvases aligned, the
// scripts told, world canvases and this camera's canvases submitted to it alone.
struct CameraCanvasHooks
{
    void (*submitCanvases)(Camera& camera) = nullptr;
};
HookSlot<CameraCanvasHooks>& CameraCanvasHooksSlot();
