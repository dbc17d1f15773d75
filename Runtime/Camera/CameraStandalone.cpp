// Rendering a camera outside the render manager's loop: into the faces of a cube
// map, once per eye in stereo, and setting it up as the current camera; and the
// oblique projection scripts ask for.
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture/Cubemap.h"

namespace
{
// Rows of each face's view rotation.
const float kCubeFaceBasis[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// What a render outside the loop changes on the device and the render manager.
class DeviceRenderState
{
public:
    // Members initialise in declaration order, so m_Device is bound before the viewport and matrix
    // reads that go through it. The camera and the active render texture are held as plain
    // pointers and must outlive this object.
    DeviceRenderState()
        : m_Device(GetGfxDevice())
        , m_Camera(GetRenderManager().GetCurrentCamera())
        , m_ViewPort(GetRenderManager().GetCurrentViewPort())
        , m_Active(RenderTexture::GetActive())
        , m_Projection(m_Device.GetProjectionMatrix())
        , m_View(m_Device.GetViewMatrix())
        , m_World(m_Device.GetWorldMatrix())
        , m_DeviceViewport(m_Device.GetViewport())
    {
    }
    // Restores in layers: the render manager's camera and view port, then SetupRender for that
    // camera, and last the device values read in the constructor. SetupRender may itself write the
    // viewport and matrices, so the saved values have to follow it. With no previous camera the
    // setup step is skipped.
    ~DeviceRenderState()
    {
        RenderManager& manager = GetRenderManager();
        manager.SetCurrentCamera(m_Camera);
        manager.SetCurrentViewPort(m_ViewPort);
        if (m_Camera != nullptr)
            m_Camera->SetupRender(0);
        RenderTexture::SetActive(m_Active);
        m_Device.SetViewport(m_DeviceViewport.x, m_DeviceViewport.y, m_DeviceViewport.width, m_DeviceViewport.height);
        m_Device.SetProjectionMatrix(m_Projection);
        m_Device.SetViewMatrix(m_View);
        // Comes after the view matrix, because setting the view can reset the world matrix.
        m_Device.SetWorldMatrix(m_World);
    }

private:
    GfxDevice& m_Device;
    Camera* m_Camera;
    RectInt m_ViewPort;
    RenderTexture* m_Active;
    Matrix4x4f m_Projection;
    Matrix4x4f m_View;
    Matrix4x4f m_World;
    GfxRect m_DeviceViewport;
};

// Gives 0 for 0, which CalculateObliqueMatrix turns into the middle of the clip range on that axis
// instead of one of its ends.
float Sign(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }
}

// Stereo applies to cameras that draw to the screen: a target texture rules it out, and so does a
// missing screen manager.
bool Camera::GetStereoEnabled() const
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return GetTargetTexture() == nullptr && screen != nullptr && screen->IsStereoscopic();
}

void Camera::StandaloneSetup()
{
    GetRenderManager().SetCurrentCamera(this);
    SetupRender(kRenderFlagStandalone | kRenderFlagSetRenderTarget);
}

bool Camera::StandaloneRenderToCubemap(RenderTexture* target, int faceMask)
{
    if (target->GetDimension() != kTexDimCube)
    {
        ErrorString("Render texture must be a cubemap");
        return false;
    }
    if (!GetGraphicsCaps().hasRenderToCubemap)
        return false;
    // With no cubemap to read back into, each face is drawn straight into the target.
    return RenderToCubemapFaces(target, faceMask, nullptr);
}

// Draws the faces one after another into a single temporary target and copies each into the
// cubemap with ReadPixels, so the cubemap itself need not be a render target.
bool Camera::StandaloneRenderToCubemap(Cubemap* cubemap, int faceMask)
{
    if (cubemap == nullptr)
    {
        ErrorString("Cubemap is null");
        return false;
    }
    if (cubemap->GetTextureFormat() != kTexFormatRGB24 && cubemap->GetTextureFormat() != kTexFormatARGB32)
    {
        ErrorString("Unsupported cubemap format - needs to be ARGB32 or RGB24");
        return false;
    }
    if (!RenderTexture::IsEnabled())
        return false;
    UpdateAllRenderers();
    const int size = cubemap->GetDataWidth();
    RenderTexture* temporary =
        GetRenderBufferManager().GetTempBuffer(size, size, kDepthFormat24, kRTFormatDefault, 0, kRTReadWriteDefault, 1);
    if (temporary == nullptr)
    {
        ErrorString("Error while rendering to cubemap - failed to get temporary render texture");
        return false;
    }
    const bool rendered = RenderToCubemapFaces(temporary, faceMask, cubemap);
    // Released before the result is looked at, so that a failed render gives the buffer back too.
    GetRenderBufferManager().ReleaseTempBuffer(temporary);
    if (!rendered)
        return false;
    // The mip levels derive from the faces just read, so they are rebuilt before the upload sends
    // the texture to the device.
    cubemap->RebuildMipMap();
    cubemap->UploadTexture(false);
    return true;
}

// Borrows the camera for up to six renders: its fields are overridden, each selected face is
// culled and drawn, and the fields are put back. Returns false if the device is not in a valid
// state; a mask that selects no face still returns true.
bool Camera::RenderToCubemapFaces(RenderTexture* target, int faceMask, Cubemap* readInto)
{
    GfxDevice& device = GetGfxDevice();
    bool rendered = true;
    {
        // Declared first in this block so that it is destroyed last: its destructor calls
        // SetupRender on the previous camera, which may be this one, and by then the camera's own
        // fields are back.
        DeviceRenderState saved;
        GetRenderManager().SetCurrentCamera(this);
        const PPtr<RenderTexture> savedTarget = m_TargetTexture;
        const float savedFov = m_FieldOfView;
        const float savedAspect = m_Aspect;
        const bool savedImplicitAspect = m_ImplicitAspect;
        const int savedPath = m_RenderingPath;
        // The camera draws into the faces without moving between the render manager's lists.
        m_TargetTexture = target;
        // Half of 90 degrees has a tangent of 1, so with aspect 1 each view spans exactly one face
        // of the cube and neighbouring faces meet at their edges.
        m_FieldOfView = 90.0f;
        m_Aspect = 1.0f;
        m_ImplicitAspect = false;
        // The fields above were written directly, so the cached matrices must be marked stale by
        // hand.
        m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
        if (CalculateRenderingPath() == kRenderPathPrePass)
            m_RenderingPath = kRenderPathForward;

        // A frame is opened here only if none is running, and only a frame opened here is ended
        // below; a caller already inside a frame keeps it.
        const bool beganFrame = !device.IsInsideFrame();
        if (beganFrame)
            device.BeginFrame();
        if (device.IsValidState())
        {
            const Vector3f position = GetPosition();
            Matrix4x4f translate;
            translate.SetTranslate(-position);
            for (int face = 0; face < 6; ++face)
            {
                // Bit n selects face n: a mask of 5 draws faces 0 and 2.
                if ((faceMask & (1 << face)) == 0)
                    continue;
                // The temporary target is not addressed by face, hence -1 when the pixels are read
                // back afterwards.
                m_CurrentCubeFace = readInto != nullptr ? -1 : face;
                RenderTexture::SetActive(target, 0, m_CurrentCubeFace);
                device.SetViewport(0, 0, target->GetWidth(), target->GetHeight());
                device.SetUserBackfaceMode(true);
                Matrix4x4f rotation;
                rotation.SetIdentity();
                // Fills the upper 3x3 part. For face 0 the world direction (1, 0, 0) becomes (0,
                // 0, -1), straight ahead for a camera that looks down -z.
                for (int row = 0; row < 3; ++row)
                    for (int column = 0; column < 3; ++column)
                        rotation.Get(row, column) = kCubeFaceBasis[face][row][column];
                Matrix4x4f view;
                // The translation applies first: it moves the camera to the origin, and the face
                // then turns the world around it.
                MultiplyMatrices4x4(rotation, translate, view);
                SetWorldToCameraMatrix(view);
                // Each face looks in another direction, so it is culled anew instead of sharing
                // results.
                CullResults results;
                CullWithReplacement(nullptr, std::string(), results);
                Render(results, kRenderFlagStandalone);
                if (readInto != nullptr)
                {
                    // Rendering may have left another target active, and the pixels must come from
                    // this one.
                    RenderTexture::SetActive(target);
                    readInto->ReadPixels(face, 0, 0, target->GetWidth(), target->GetHeight(), 0, 0,
                                         device.GetInvertProjectionMatrix(), false);
                }
            }
        }
        else
            rendered = false;

        m_CurrentCubeFace = -1;
        ResetWorldToCameraMatrix();
        m_RenderingPath = savedPath;
        m_FieldOfView = savedFov;
        m_Aspect = savedAspect;
        m_ImplicitAspect = savedImplicitAspect;
        // Needed a second time, or the next render would reuse the 90 degree projection.
        m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
        m_TargetTexture = savedTarget;
        device.SetUserBackfaceMode(false);
        if (beganFrame)
            device.EndFrame();
    }
    return rendered;
}

// Works in two passes: both eyes are culled first, then both are drawn with the same matrices they
// were culled with. The camera's view and projection are overwritten on the way and put back at
// the end.
void Camera::RenderStereo(uint32_t renderFlags)
{
    const Matrix4x4f view = GetWorldToCameraMatrix();
    const Matrix4x4f projection = GetProjectionMatrix();
    // Noted before the setters below run, so that the end can tell a computed matrix from one that
    // was set explicitly.
    const bool implicitView = m_ImplicitWorldToCameraMatrix;
    const bool implicitProjection = m_ImplicitProjectionMatrix;
    const float halfSeparation = m_StereoSeparation * 0.5f;
    const float tanHalfFov = std::tan(m_FieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    Matrix4x4f eyeView[2], eyeProjection[2];
    CullResults eyes[2];
    for (int eye = 0; eye < 2; ++eye)
    {
        const float sign = eye == 0 ? -1.0f : 1.0f;
        eyeView[eye] = view;
        eyeView[eye].Get(0, 3) += sign * halfSeparation;
        eyeProjection[eye] = projection;
        eyeProjection[eye].Get(0, 2) += -sign * (halfSeparation / m_StereoConvergence) / (m_Aspect * tanHalfFov);
        SetWorldToCameraMatrix(eyeView[eye]);
        SetProjectionMatrix(eyeProjection[eye]);
        Cull(eyes[eye]);
    }
    // Tested after both culls, so a camera that is disabled by then draws neither eye.
    if (GetEnabled())
    {
        GfxDevice& device = GetGfxDevice();
        for (int eye = 0; eye < 2; ++eye)
        {
            device.SetStereoTarget(eye);
            SetWorldToCameraMatrix(eyeView[eye]);
            SetProjectionMatrix(eyeProjection[eye]);
            // The first eye keeps the intermediate renderers because the second still has to draw
            // them; the second eye uses the caller's flags unchanged.
            Render(eyes[eye], eye == 0 ? renderFlags | kRenderFlagKeepIntermediateRenderers : renderFlags);
        }
        device.SetStereoTarget(0);
    }
    // An implicit matrix is reset instead of set, so that it goes on following the camera's
    // settings and is not frozen at today's value.
    if (implicitProjection)
        ResetProjectionMatrix();
    else
        SetProjectionMatrix(projection);
    if (implicitView)
        ResetWorldToCameraMatrix();
    else
        SetWorldToCameraMatrix(view);
}

// Replaces the depth row of the projection so that the near plane coincides with clipPlane, given
// in camera space. Rows 0, 1 and 3 stay, so screen positions do not change, only depth. The
// camera's own projection is left alone.
Matrix4x4f Camera::CalculateObliqueMatrix(const Vector4f& clipPlane) const
{
    const Matrix4x4f& projection = GetProjectionMatrix();
    Matrix4x4f result = projection;
    Matrix4x4f inverse;
    InvertMatrix4x4_Full(projection, inverse);
    // The far corner of the clip volume on the side the plane faces; the inverse projection takes
    // it back to camera space as q.
    const float corner[4] = {Sign(clipPlane.x), Sign(clipPlane.y), 1.0f, 1.0f};
    float q[4];
    for (int row = 0; row < 4; ++row)
    {
        q[row] = 0.0f;
        for (int column = 0; column < 4; ++column)
            q[row] += inverse.Get(row, column) * corner[column];
    }
    const float plane[4] = {clipPlane.x, clipPlane.y, clipPlane.z, clipPlane.w};
    const float dot = plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3] * q[3];
    // On the plane the new depth row gives z = -w, the near limit. At q, where w is 1, the scaled
    // plane gives 2, so z = 2 - 1 = 1, the far limit. The plane must not pass through q, or dot is
    // zero.
    for (int column = 0; column < 4; ++column)
        result.Get(2, column) = plane[column] * (2.0f / dot) - result.Get(3, column);
    return result;
}
