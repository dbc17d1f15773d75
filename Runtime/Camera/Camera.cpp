// Camera: settings, defaults, serialization, cached matrices, viewport, targets
// and space conversions. Culling is CameraCulling.cpp, rendering CameraRendering.cpp.
#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// A layer mask: one "m_Bits" child.
struct StoredBitField
{
    uint32_t m_Bits = 0;

    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bits, "m_Bits", 0x400001);
    }
};

const uint32_t kHideInDumpMetaFlag = 0x800;
const float kMinNearClip = 0.01f;
}

Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_RenderLoop(CreateRenderLoop(*this))
    , m_IntermediateRenderers(new IntermediateRenderers())
    , m_BackGroundColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f)
    , m_NormalizedViewPortRect(0.0f, 0.0f, 1.0f, 1.0f)
    , m_Velocity(0.0f, 0.0f, 0.0f)
    , m_LastPosition(0.0f, 0.0f, 0.0f)
{
    std::fill(m_LayerCullDistances, m_LayerCullDistances + kNumLayers, 0.0f);
}

Camera::~Camera()
{
    CleanupDepthTextures();
    // The intermediate target is on loan from the render buffer manager, so it is handed back, not
    // deleted.
    if (m_IntermediateTarget != nullptr)
        GetRenderBufferManager().ReleaseTempBuffer(m_IntermediateTarget);
    DeleteRenderLoop(m_RenderLoop);
    delete m_IntermediateRenderers;
    // The camera's flare fades go with it.
    if (FlareManager* flares = FlareManager::GetIfExists())
        flares->RemoveCamera(GetInstanceID());
}

// Restores the defaults of the settings listed here and leaves the rest alone: culling mask,
// targets, layer distances and custom matrices survive, since the m_Implicit flags are not
// touched.
void Camera::Reset()
{
    Super::Reset();
    m_ClearFlags = kCameraClearSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = kRenderPathUsePlayerSettings;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_HDR = false;
    m_TransparencySortMode = 0;
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    m_TargetDisplay = 0;
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

// One routine serves reading and writing, so the order, names and Align calls define the stored
// layout and must not change on their own. The Align calls follow the bools, which take fewer than
// four bytes, and bring the next value back to its boundary. The matrices are not marked dirty
// here; AwakeFromLoad does that.
template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", kHideInDumpMetaFlag);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kHideInDumpMetaFlag);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kHideInDumpMetaFlag);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    // The mask travels through a local wrapper so that it is stored as a BitField with an m_Bits
    // child. When writing, the wrapper carries the member's value out; when reading, the block at
    // the end copies it back.
    StoredBitField mask{m_CullingMask};
    transfer.Transfer(mask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    if constexpr (TransferFunction::IsReading())
    {
        m_CullingMask = mask.m_Bits;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Camera)
IMPLEMENT_ENGINE_CLASS(Camera)

void Camera::InitializeClass()
{
    RegisterMessageCallback(
        kClassCamera, kOnTransformChanged,
        [](void* receiver, int, MessageArgs&) { static_cast<Camera*>(static_cast<Object*>(receiver))->TransformChanged(); },
        kMessageParamInt);
}

// ---- Life cycle ----

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    CorrectStoredValues();
}

// Near is corrected before far, because the far limit depends on it. A perspective camera with
// near 0 and far 0 ends at 0.01 and 0.02. An orthographic camera may keep a zero or negative near
// plane. A stored rendering path of 7 becomes 2.
void Camera::CorrectStoredValues()
{
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 2);
    if (!m_Orthographic && m_NearClip < kMinNearClip)
        m_NearClip = kMinNearClip;
    if (m_FarClip < m_NearClip + kMinNearClip)
        m_FarClip = m_NearClip + kMinNearClip;
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The player runs no consistency pass on load; stored values are corrected here.
    CorrectStoredValues();
    Super::AwakeFromLoad(mode);
    // When the mode does not say loaded from disk, a camera already registered may have changed
    // under the manager, so it is taken out and put in again.
    if ((mode & kDidLoadFromDisk) == 0 && IsAddedToManager())
        ReAddToManager();
    // Loading writes the settings directly and bypasses the setters, so the cached matrices are
    // marked stale here. The aspect comes last, since it depends on the loaded viewport and
    // target.
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
    UpdateAspectIfImplicit();
}

void Camera::AddToManager()
{
    GetRenderManager().AddCamera(this);
    UpdateAspectIfImplicit();
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
}

void Camera::RemoveFromManager() { GetRenderManager().RemoveCamera(this); }

// Goes to the manager directly, not through AddToManager, so m_LastPosition and m_Velocity survive
// the re-entry.
void Camera::ReAddToManager()
{
    GetRenderManager().RemoveCamera(this);
    GetRenderManager().AddCamera(this);
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    if (IsAddedToManager())
        ReAddToManager();
}

// ---- Matrices ----

Vector3f Camera::GetPosition() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform =
        gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform)) : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    // Rebuilt on demand, and just while the matrix is implicit; one set through
    // SetWorldToCameraMatrix is returned as it is even when the transform has moved.
    if (m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCameraMatrix)
    {
        // The camera looks down its transform's +z; camera space looks down -z.
        m_WorldToCameraMatrix.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        GameObject* gameObject = GetGameObjectPtr();
        Transform* transform =
            gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform)) : nullptr;
        if (transform != nullptr)
        {
            Matrix4x4f worldToLocal;
            // The unscaled matrix keeps the object's scale out of the view. It is multiplied on
            // the right, so it applies first and the z flip after it: a point 5 units ahead of the
            // camera has local z 5 and camera-space z -5.
            transform->GetWorldToLocalMatrixNoScale(worldToLocal);
            m_WorldToCameraMatrix *= worldToLocal;
        }
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f out;
    InvertMatrix4x4_Full(GetWorldToCameraMatrix(), out);
    return out;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_ImplicitWorldToCameraMatrix = false;
    m_WorldToCameraMatrix = matrix;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::GetImplicitProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const
{
    if (!m_Orthographic)
    {
        out.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
        return;
    }
    // m_OrthographicSize is half the visible height: size 5 with aspect 1.6 gives half extents 5
    // and 8, hence scales 0.2 and 0.125.
    const float height = m_OrthographicSize;
    const float width = height * m_Aspect;
    out.SetZero();
    out.Get(0, 0) = 1.0f / width;
    out.Get(1, 1) = 1.0f / height;
    // Maps camera z from -near to -far onto -1 to 1. With near 1 and far 11 the terms are -0.2 and
    // -1.2, so z -1 gives 0.2 - 1.2 = -1 and z -11 gives 2.2 - 1.2 = 1.
    out.Get(2, 2) = -2.0f / (farPlane - nearPlane);
    out.Get(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    out.Get(3, 3) = 1.0f;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_DirtyProjectionMatrix && m_ImplicitProjectionMatrix)
    {
        GetImplicitProjectionMatrix(m_NearClip, m_FarClip, m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ImplicitProjectionMatrix = false;
    m_ProjectionMatrix = matrix;
    m_DirtyWorldToClipMatrix = true;
    // Without an oblique near plane the matrix also serves the skybox.
    if (matrix.Get(2, 0) == 0.0f && matrix.Get(2, 1) == 0.0f)
    {
        // An oblique matrix skips this step, so the skybox goes on with the last plain custom
        // matrix, or with the implicit projection if there is none since the last reset.
        m_PlainCustomProjection = matrix;
        m_ImplicitSkyboxProjectionMatrix = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    m_ImplicitSkyboxProjectionMatrix = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    // The two source flags are tested as well, since a setter or message may have marked them.
    // With a custom matrix such a flag can stay set, and then the product is recomputed on each
    // call with the same result.
    if (m_DirtyWorldToClipMatrix || m_DirtyProjectionMatrix || m_DirtyWorldToCameraMatrix)
    {
        const Matrix4x4f& projection = GetProjectionMatrix();
        const Matrix4x4f& view = GetWorldToCameraMatrix();
        m_WorldToClipMatrix = projection;
        m_WorldToClipMatrix *= view;
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

void Camera::GetSkyboxProjectionMatrix(float nearPlane, Matrix4x4f& out) const
{
    if (m_ImplicitSkyboxProjectionMatrix)
    {
        GetImplicitProjectionMatrix(nearPlane, m_FarClip, out);
        return;
    }
    // Rebuild the custom off-centre frustum at the new near plane.
    const Matrix4x4f& m = m_PlainCustomProjection;
    // Recovers the near plane from a perspective matrix, where entry (2,2) is -(f+n)/(f-n) and
    // (2,3) is -2fn/(f-n), so the quotient is n. Near 1 and far 3 give -2 and -3, and -3 / (-2 -
    // 1) = 1.
    const float oldNear = m.Get(2, 3) / (m.Get(2, 2) - 1.0f);
    // Edges grow in proportion to the distance of the near plane, so this factor keeps the view
    // angles: going from 0.5 to 1 doubles the edges.
    const float scale = nearPlane / oldNear;
    // Entry (0,0) is 2n/(r-l) and (0,2) is (r+l)/(r-l), which solves to l and r as written. With 1
    // and 0.5 at near 1, left is -0.5 and right is 1.5.
    const float left = (m.Get(0, 2) - 1.0f) / m.Get(0, 0) * oldNear;
    const float right = (m.Get(0, 2) + 1.0f) / m.Get(0, 0) * oldNear;
    const float bottom = (m.Get(1, 2) - 1.0f) / m.Get(1, 1) * oldNear;
    const float top = (m.Get(1, 2) + 1.0f) / m.Get(1, 1) * oldNear;
    out.SetFrustum(left * scale, right * scale, top * scale, bottom * scale, nearPlane, m_FarClip);
}

namespace
{
float PlaneDistanceFromOrigin(const Matrix4x4f& m, float sign)
{
    const float a = m.Get(3, 0) + sign * m.Get(2, 0);
    const float b = m.Get(3, 1) + sign * m.Get(2, 1);
    const float c = m.Get(3, 2) + sign * m.Get(2, 2);
    const float d = m.Get(3, 3) + sign * m.Get(2, 3);
    const float length = std::sqrt(a * a + b * b + c * c);
    return length > 0.0f ? std::fabs(d / length) : 0.0f;
}

bool HasDiagonalUpper3x3(const Matrix4x4f& m)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && m.Get(row, column) != 0.0f)
                return false;
    return true;
}
}

float Camera::GetProjectionNear() const
{
    // The distance is read from a custom matrix if its upper 3x3 part is diagonal. Off-centre and
    // oblique projections have other entries there, so for them, as for the implicit projection,
    // the stored near value is used. GetProjectionFar follows the same rule.
    if (m_ImplicitProjectionMatrix || !HasDiagonalUpper3x3(m_ProjectionMatrix))
        return m_NearClip;
    return PlaneDistanceFromOrigin(m_ProjectionMatrix, 1.0f);
}

float Camera::GetProjectionFar() const
{
    if (m_ImplicitProjectionMatrix || !HasDiagonalUpper3x3(m_ProjectionMatrix))
        return m_FarClip;
    return PlaneDistanceFromOrigin(m_ProjectionMatrix, -1.0f);
}

void Camera::TransformChanged()
{
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// ---- Projection values ----

void Camera::SetFov(float value)
{
    m_FieldOfView = value;
    m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::SetNear(float value)
{
    // The value is stored unchecked: the limits in CorrectStoredValues apply on load or in a
    // consistency pass, not here. IsValidToRender turns down a near plane that has reached the far
    // one.
    m_NearClip = value;
    m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::SetOrthographic(bool value)
{
    m_Orthographic = value;
    m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
    // An aspect set by hand is kept through window, viewport and target changes until ResetAspect
    // is called.
    m_ImplicitAspect = false;
}

void Camera::ResetAspect()
{
    const Rectf rect = GetPixelRect();
    // An 800 by 500 pixel rect gives 1.6. A rect without height gives 1, which avoids a division
    // by zero.
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
    m_ImplicitAspect = true;
}

void Camera::UpdateAspectIfImplicit()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::WindowSizeHasChanged() { UpdateAspectIfImplicit(); }

// ---- Viewport ----

void Camera::GetTargetRect(float& x, float& y, float& width, float& height, bool subtractOrigin) const
{
    // The size comes from the first that applies: the target texture, explicit buffers taken from
    // a texture, or the window. Textures start at the origin, so subtractOrigin matters for the
    // window alone.
    x = y = 0.0f;
    if (RenderTexture* texture = GetTargetTexture())
    {
        width = float(texture->GetWidth());
        height = float(texture->GetHeight());
        return;
    }
    if (m_TargetBuffersOriginatedFromTexture && m_TargetColorBuffers[0] != nullptr)
    {
        width = float(m_TargetColorBuffers[0]->width);
        height = float(m_TargetColorBuffers[0]->height);
        return;
    }
    RenderManager* manager = GetRenderManagerPtr();
    const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf(0.0f, 0.0f, 128.0f, 128.0f);
    width = window.width;
    height = window.height;
    if (!subtractOrigin)
    {
        x = window.x;
        y = window.y;
    }
}

Rectf Camera::GetPixelRect(bool zeroOrigin) const
{
    float x, y, width, height;
    GetTargetRect(x, y, width, height, zeroOrigin);
    // With a target 1000 wide, a viewport of x 0.5 and width 1 runs from 500 to 1500 and is cut to
    // 500..1000, a width of 500.
    const Rectf& v = m_NormalizedViewPortRect;
    float left = x + v.x * width;
    float bottom = y + v.y * height;
    float right = left + v.width * width;
    float top = bottom + v.height * height;
    // Intersected with the target.
    left = std::max(left, x);
    bottom = std::max(bottom, y);
    right = std::min(right, x + width);
    top = std::min(top, y + height);
    // A viewport wholly outside the target leaves right below left after the cut; the lower limit
    // of 0 turns that into an empty rect instead of a negative size.
    return Rectf(left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom));
}

void Camera::SetScreenViewportRect(const Rectf& pixelRect)
{
    float x, y, width, height;
    // The pixel rect is measured from the target's own corner, so the window offset is left out: x
    // 200 on a target 800 wide becomes 0.25. A target without area gives an empty viewport, which
    // IsValidToRender rejects.
    GetTargetRect(x, y, width, height, true);
    if (width <= 0.0f || height <= 0.0f)
        m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    else
        m_NormalizedViewPortRect =
            Rectf(pixelRect.x / width, pixelRect.y / height, pixelRect.width / width, pixelRect.height / height);
    UpdateAspectIfImplicit();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    UpdateAspectIfImplicit();
}

Rectf Camera::GetRenderRectangle() const
{
    // While the camera draws into a texture other than its target, that whole texture is the area
    // and the viewport is not applied.
    if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != GetTargetTexture())
        return Rectf(0.0f, 0.0f, float(m_CurrentTargetTexture->GetWidth()), float(m_CurrentTargetTexture->GetHeight()));
    return GetPixelRect(false);
}

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    if (v.width <= 0.00001f || v.height <= 0.00001f)
        return false;
    if (v.x >= 1.0f || v.x + v.width <= 0.0f || v.y >= 1.0f || v.y + v.height <= 0.0f)
        return false;
    if (m_NearClip >= m_FarClip)
        return false;
    // A perspective projection needs a positive near plane and a field of view other than 0; an
    // orthographic one may have its near plane at or behind the camera but needs a size.
    if (!m_Orthographic)
    {
        if (m_NearClip <= 0.0f || std::fabs(m_FieldOfView) < 0.000001f)
            return false;
    }
    else if (std::fabs(m_OrthographicSize) < 0.000001f)
        return false;
    return true;
}

// ---- Settings ----

void Camera::SetLayerCullDistances(const float distances[kNumLayers])
{
    std::copy(distances, distances + kNumLayers, m_LayerCullDistances);
}

bool Camera::GetUsingHDR() const
{
    if (!m_HDR || !IsGfxDevice())
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int format = GetGfxDevice().GetDefaultHDRRTFormat();
    if (format < 0 || format >= 21 || !caps.renderTextureFormatSupported[format])
        return false;
    QualitySettings* quality = GetQualitySettingsPtr();
    const int antiAliasing = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    // With anti-aliasing on, HDR is kept just for the pre-pass path, and the path that counts is
    // the one in effect after the fallbacks of CalculateRenderingPath.
    return antiAliasing == 0 || CalculateRenderingPath() == kRenderPathPrePass;
}

void Camera::CopyFrom(const Camera& other)
{
    GameObject* mine = GetGameObjectPtr();
    GameObject* theirs = other.GetGameObjectPtr();
    Transform* to = mine != nullptr ? static_cast<Transform*>(mine->QueryComponentImplementation(kClassTransform)) : nullptr;
    Transform* from =
        theirs != nullptr ? static_cast<Transform*>(theirs->QueryComponentImplementation(kClassTransform)) : nullptr;
    if (to != nullptr && from != nullptr)
    {
        to->SetPositionAndRotation(from->GetPosition(), Normalize(from->GetRotation()));
        to->SetLocalScale(from->GetLocalScale());
    }
    if (mine != nullptr && theirs != nullptr)
        mine->SetLayer(int(theirs->GetLayer()));
    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_EventMask = other.m_EventMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_Aspect = other.m_Aspect;
    // Matrices, dirty flags and implicit flags are copied as a set. The flags say which cached
    // matrix is out of date, so one copied without the other could pass a stale matrix off as
    // current.
    m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldToClipMatrix = other.m_WorldToClipMatrix;
    m_PlainCustomProjection = other.m_PlainCustomProjection;
    m_DirtyWorldToCameraMatrix = other.m_DirtyWorldToCameraMatrix;
    m_DirtyProjectionMatrix = other.m_DirtyProjectionMatrix;
    m_DirtyWorldToClipMatrix = other.m_DirtyWorldToClipMatrix;
    m_ImplicitWorldToCameraMatrix = other.m_ImplicitWorldToCameraMatrix;
    m_ImplicitSkyboxProjectionMatrix = other.m_ImplicitSkyboxProjectionMatrix;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_Orthographic = other.m_Orthographic;
    m_TargetTexture = other.m_TargetTexture;
    std::copy(other.m_TargetColorBuffers, other.m_TargetColorBuffers + kMaxTargetBuffers, m_TargetColorBuffers);
    m_TargetColorBufferCount = other.m_TargetColorBufferCount;
    m_TargetDepthBuffer = other.m_TargetDepthBuffer;
    m_TargetBuffersOriginatedFromTexture = other.m_TargetBuffersOriginatedFromTexture;
    m_ReplacementTag = other.m_ReplacementTag;
    m_DepthTextureMode = other.m_DepthTextureMode;
    m_ClearStencilAfterLightingPass = other.m_ClearStencilAfterLightingPass;
    m_StereoSeparation = other.m_StereoSeparation;
    m_StereoConvergence = other.m_StereoConvergence;
    m_RenderingPath = other.m_RenderingPath;
    std::copy(other.m_LayerCullDistances, other.m_LayerCullDistances + kNumLayers, m_LayerCullDistances);
    m_TransparencySortMode = other.m_TransparencySortMode;
    m_LayerCullSpherical = other.m_LayerCullSpherical;
    m_OcclusionCulling = other.m_OcclusionCulling;
    m_ImplicitProjectionMatrix = other.m_ImplicitProjectionMatrix;
}

// Falls back in steps and the order matters: a pre-pass camera that is orthographic becomes
// forward, and if the shader level is below 20 the second test then takes it on to vertex. The
// stored m_RenderingPath is not changed.
int Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == kRenderPathUsePlayerSettings)
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetMobileRenderingPath() : kRenderPathForward;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (path == kRenderPathPrePass)
    {
        if (!caps.hasDeferredLighting || m_Orthographic || !caps.hasRenderToTexture || !RenderTexture::IsEnabled())
            path = kRenderPathForward;
    }
    if (path == kRenderPathForward && caps.shaderLevel < 20)
        path = kRenderPathVertex;
    return path;
}

// ---- Targets ----

RenderTexture* Camera::GetTargetTexture() const { return m_TargetTexture.Resolve(); }

void Camera::SetTargetTexture(RenderTexture* texture)
{
    // A target texture is activated as a whole; the explicit buffers go back to the screen.
    SetTargetBuffersImpl(texture, 1, nullptr, nullptr, false);
}

namespace
{
// Null stands for the back buffer; so do the device's own back-buffer surfaces.
bool IsTextureSurface(RenderSurfaceHandle surface) { return surface != nullptr && !surface->backBuffer; }
}

void Camera::SetTargetBuffersImpl(RenderTexture* texture, int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                  bool fromTexture)
{
    // ID 0 stands for no target texture. If the IDs match and a texture is given, the target
    // counts as unchanged; without a texture the count, depth and colour surfaces are compared
    // too. An unchanged target returns early and saves the re-entry into the manager.
    const InstanceID textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    if (m_TargetTexture.GetInstanceID() == textureID)
    {
        bool same = texture != nullptr || (count == m_TargetColorBufferCount && depth == m_TargetDepthBuffer);
        for (int i = 0; same && texture == nullptr && i < count; ++i)
            same = (colors != nullptr ? colors[i] : nullptr) == m_TargetColorBuffers[i];
        if (same)
            return;
    }
    m_TargetTexture = texture;
    for (int i = 0; i < kMaxTargetBuffers; ++i)
        m_TargetColorBuffers[i] = i < count && colors != nullptr ? colors[i] : nullptr;
    m_TargetColorBufferCount = count;
    m_TargetDepthBuffer = depth;
    m_TargetBuffersOriginatedFromTexture = fromTexture;
    // The aspect is worked out after the new target is stored, because GetTargetRect reads the
    // size from it.
    UpdateAspectIfImplicit();
    // The camera moves between the on-screen and off-screen lists.
    if (IsAddedToManager())
        ReAddToManager();
}

// The checks come before the first change, so a refused call leaves the old target in place. A bad
// count or null array returns false without a log line; the other refusals log an error.
bool Camera::SetTargetBuffers(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth)
{
    if (count < 1 || count > kMaxTargetBuffers || colors == nullptr)
        return false;
    const bool fromTexture = IsTextureSurface(colors[0]);
    for (int i = 1; i < count; ++i)
    {
        if (IsTextureSurface(colors[i]) != fromTexture)
        {
            ErrorString("You're trying to mix color buffers from RenderTexture and from screen.");
            return false;
        }
    }
    if (IsTextureSurface(depth) != fromTexture)
    {
        ErrorString("You're trying to mix color and depth buffers from RenderTexture and from screen.");
        return false;
    }
    // Sizes are compared for texture surfaces alone, since screen surfaces may be null. The depth
    // can be read here because IsTextureSurface has already been true for it, which rules out
    // null.
    if (fromTexture)
    {
        for (int i = 1; i < count; ++i)
        {
            if (colors[i]->width != colors[0]->width || colors[i]->height != colors[0]->height)
            {
                ErrorString("Camera.SetTargetBuffers can only accept RenderBuffers with same size.");
                return false;
            }
        }
        if (depth->width != colors[0]->width || depth->height != colors[0]->height)
        {
            ErrorString("Camera.SetTargetBuffers can only accept RenderBuffers with same size.");
            return false;
        }
    }
    SetTargetBuffersImpl(nullptr, count, colors, depth, fromTexture);
    return true;
}

// ---- Replacement ----

void Camera::SetReplacementShader(Shader* shader, const std::string& tag)
{
    m_ReplacementShader = shader;
    m_ReplacementTag = tag;
}

void Camera::ResetReplacementShader()
{
    m_ReplacementShader = nullptr;
    m_ReplacementTag.clear();
}

Shader* Camera::GetReplacementShader() const { return m_ReplacementShader.Resolve(); }

// ---- Space conversions ----

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* canProject) const
{
    const Matrix4x4f& clip = GetWorldToClipMatrix();
    const float x = clip.Get(0, 0) * point.x + clip.Get(0, 1) * point.y + clip.Get(0, 2) * point.z + clip.Get(0, 3);
    const float y = clip.Get(1, 0) * point.x + clip.Get(1, 1) * point.y + clip.Get(1, 2) * point.z + clip.Get(1, 3);
    const float w = clip.Get(3, 0) * point.x + clip.Get(3, 1) * point.y + clip.Get(3, 2) * point.z + clip.Get(3, 3);
    // w is near 0 for a point in the plane through a perspective camera, where the division would
    // blow up. Such a point gives the zero vector and canProject false; one behind the camera
    // still counts as projected and shows by a negative z.
    if (std::fabs(w) <= 0.0000001f)
    {
        if (canProject != nullptr)
            *canProject = false;
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    if (canProject != nullptr)
        *canProject = true;
    const Rectf rect = GetPixelRect();
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f forward = -cameraToWorld.GetAxisZ();
    const Vector3f cameraPosition = cameraToWorld.GetPosition();
    // x / w from -1 to 1 is spread over the pixel rect: on a rect at 0 with width 800, 0.5 gives
    // 800 * 1.5 * 0.5 = 600. The z is a distance along the view direction in world units, not a
    // clip depth.
    return Vector3f(rect.x + rect.width * (x / w + 1.0f) * 0.5f, rect.y + rect.height * (y / w + 1.0f) * 0.5f,
                    Dot(forward, point - cameraPosition));
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    const Vector3f screen = WorldToScreenPoint(point);
    const Rectf rect = GetPixelRect();
    return Vector3f((screen.x - rect.x) / rect.width, (screen.y - rect.y) / rect.height, screen.z);
}

namespace
{
// Unprojects a screen point at a clip depth; false when w vanishes.
bool Unproject(const Matrix4x4f& clipToWorld, const Rectf& rect, float sx, float sy, float clipZ, Vector3f& out)
{
    // Undoes the mapping of WorldToScreenPoint: 600 on a rect at 0 with width 800 is 600 * 2 / 800
    // - 1 = 0.5.
    const float x = (sx - rect.x) * 2.0f / rect.width - 1.0f;
    const float y = (sy - rect.y) * 2.0f / rect.height - 1.0f;
    const Matrix4x4f& m = clipToWorld;
    const float w = m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 2) * clipZ + m.Get(3, 3);
    if (std::fabs(w) <= 0.0000001f)
        return false;
    out = Vector3f((m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 2) * clipZ + m.Get(0, 3)) / w,
                   (m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 2) * clipZ + m.Get(1, 3)) / w,
                   (m.Get(2, 0) * x + m.Get(2, 1) * y + m.Get(2, 2) * clipZ + m.Get(2, 3)) / w);
    return true;
}
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point) const
{
    Matrix4x4f clipToWorld;
    InvertMatrix4x4_Full(GetWorldToClipMatrix(), clipToWorld);
    Vector3f onRay;
    // The clip depth 0.95 merely picks one point on the pixel's ray; the steps below move that
    // point to the wanted distance.
    if (!Unproject(clipToWorld, GetPixelRect(), point.x, point.y, 0.95f, onRay))
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f position = cameraToWorld.GetPosition();
    const Vector3f forward = -cameraToWorld.GetAxisZ();
    const Vector3f offset = onRay - position;
    const float distance = Dot(offset, forward);
    if (std::fabs(distance) < 0.000001f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Matrix4x4f& projection = GetProjectionMatrix();
    const bool affine = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f && projection.Get(3, 2) == 0.0f &&
                        projection.Get(3, 3) == 1.0f;
    // Perspective rays spread from the camera, so the offset is scaled: a point at distance 10
    // wanted at z 5 moves to half its offset. With a last row of 0, 0, 0, 1 the rays are parallel,
    // and the point shifts along forward by the difference instead.
    if (!affine)
        return position + offset * (point.z / distance);
    return onRay + forward * (point.z - distance);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const { return ScreenToWorldPoint(ViewportToScreenPoint(point)); }

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf rect = GetPixelRect();
    return Vector3f((point.x - rect.x) / rect.width, (point.y - rect.y) / rect.height, point.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& point) const
{
    const Rectf rect = GetPixelRect();
    return Vector3f(rect.x + point.x * rect.width, rect.y + point.y * rect.height, point.z);
}

Ray Camera::ScreenPointToRay(const Vector3f& point) const
{
    Ray ray;
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    ray.m_Origin = cameraToWorld.GetPosition();
    // Together with the camera position this is the ray the caller gets if the near and far points
    // coincide, for example when neither can be unprojected.
    ray.m_Direction = Vector3f(0.0f, 0.0f, 1.0f);
    Vector3f nearPoint, farPoint;
    const Vector3f onNear = ScreenToWorldPoint(Vector3f(point.x, point.y, m_NearClip));
    nearPoint = onNear;
    // Rays of an orthographic camera are parallel, so the direction is the camera's forward axis
    // and the pixel affects the origin alone.
    if (m_Orthographic)
    {
        Vector3f forward = -cameraToWorld.GetAxisZ();
        const float length = Magnitude(forward);
        if (length > 0.0f)
            forward = forward / length;
        ray.m_Origin = nearPoint;
        ray.m_Direction = forward;
        return ray;
    }
    farPoint = ScreenToWorldPoint(Vector3f(point.x, point.y, m_NearClip + 1000.0f));
    const Vector3f direction = farPoint - nearPoint;
    const float length = Magnitude(direction);
    if (length <= 0.0f)
        return ray;
    ray.m_Origin = nearPoint;
    ray.m_Direction = direction / length;
    return ray;
}

Ray Camera::ViewportPointToRay(const Vector3f& point) const { return ScreenPointToRay(ViewportToScreenPoint(point)); }

void ExtractProjectionPlanes(const Matrix4x4f& clip, Plane planes[6])
{
    // Rows combine as row3 +/- row0 (left, right), row1 (bottom, top), row2 (near, far).
    const int rows[6] = {0, 0, 1, 1, 2, 2};
    const float signs[6] = {1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};
    for (int i = 0; i < 6; ++i)
    {
        const int r = rows[i];
        const float s = signs[i];
        // A point is inside when the dot product of normal and point plus distance is not
        // negative, so the normals point inwards. An identity matrix gives (1, 0, 0) and 1 for the
        // left plane, which means x >= -1.
        Vector3f normal(clip.Get(3, 0) + s * clip.Get(r, 0), clip.Get(3, 1) + s * clip.Get(r, 1),
                        clip.Get(3, 2) + s * clip.Get(r, 2));
        float distance = clip.Get(3, 3) + s * clip.Get(r, 3);
        // Normal and distance are divided by the same length, which leaves the plane in place and
        // makes plane tests give true distances. A zero normal is kept as it is.
        const float length = Magnitude(normal);
        if (length > 0.0f)
        {
            normal = normal / length;
            distance /= length;
        }
        planes[i] = Plane(normal, distance);
    }
}
