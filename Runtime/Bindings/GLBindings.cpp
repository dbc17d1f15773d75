// Internal calls of the managed GL: immediate primitives, the device's world,
// view and projection matrices with the stacks that save and restore them
// around immediate drawing, the viewport, clears and a few device switches.
#include <cmath>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

namespace
{
// Carries managed GL calls to the graphics device, with little state of its own. Immediate drawing
// runs GL_Begin, then colours, texture coordinates and vertices, then GL_End, and the device
// collects the primitive. The matrix calls write the device's world, view and projection matrices
// directly, so a caller who wants the old ones back brackets its work with GL_PushMatrix and
// GL_PopMatrix. Those two share the three stacks declared here, and GL_InvalidateState uses the
// same pair around the device's reset.
struct DeviceMatrixStacks
{
    MatrixStack world;
    MatrixStack view;
    MatrixStack projection;
};
// One set of stacks serves all callers, so a push without its pop shifts what later pops bring
// back.
DeviceMatrixStacks s_Stacks;

// Runs as the module's initialize hook; assigning a fresh value drops whatever earlier pushes left
// behind.
void InitializeGLBindings() { s_Stacks = DeviceMatrixStacks(); }

// The script's primitive constants: 1 lines, 4 triangles, 5 strip, 7 quads.
void GL_Begin(int mode)
{
    // Left unset on purpose: the default case below relies on RaiseNorvaException not returning,
    // so ImmediateBegin is reached with a value from one of the four cases. A mode of 2, for
    // example, raises and starts no primitive.
    int primitive;
    switch (mode)
    {
    case 1:
        primitive = kPrimitiveLines;
        break;
    case 4:
        primitive = kPrimitiveTriangles;
        break;
    case 5:
        primitive = kPrimitiveTriangleStrip;
        break;
    case 7:
        primitive = kPrimitiveQuads;
        break;
    default:
        RaiseNorvaException("Invalid mode for GL.Begin");
    }
    GetGfxDevice().ImmediateBegin(primitive);
}

void GL_End() { GetGfxDevice().ImmediateEnd(); }
void GL_Vertex3(float x, float y, float z) { GetGfxDevice().ImmediateVertex(x, y, z); }
void GL_INTERNAL_CALL_Vertex(const Vector3f* v) { GetGfxDevice().ImmediateVertex(v->x, v->y, v->z); }
void GL_INTERNAL_CALL_Color(const ColorRGBAf* c) { GetGfxDevice().ImmediateColor(c->r, c->g, c->b, c->a); }
// No unit is named here, so the coordinate goes through ImmediateTexCoordAll; the MultiTexCoord
// calls below pass their unit along instead.
void GL_INTERNAL_CALL_TexCoord(const Vector3f* v) { GetGfxDevice().ImmediateTexCoordAll(v->x, v->y, v->z); }
// The two-component form fills the third coordinate with 0.
void GL_TexCoord2(float x, float y) { GetGfxDevice().ImmediateTexCoordAll(x, y, 0.0f); }
void GL_TexCoord3(float x, float y, float z) { GetGfxDevice().ImmediateTexCoordAll(x, y, z); }
void GL_MultiTexCoord2(int unit, float x, float y) { GetGfxDevice().ImmediateTexCoord(unit, x, y, 0.0f); }
void GL_MultiTexCoord3(int unit, float x, float y, float z) { GetGfxDevice().ImmediateTexCoord(unit, x, y, z); }
void GL_INTERNAL_CALL_MultiTexCoord(int unit, const Vector3f* v) { GetGfxDevice().ImmediateTexCoord(unit, v->x, v->y, v->z); }

void GL_LoadOrtho()
{
    // The devices of this platform put pixel centres at half pixels: no shift.
    LoadPixelMatrix(Rectf(0.0f, 0.0f, 1.0f, 1.0f), GetGfxDevice(), true);
}

void GL_LoadPixelMatrix()
{
    // Without a current camera there is no pixel rectangle to take, and the device keeps the
    // matrices it has.
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera != nullptr)
        LoadPixelMatrix(camera->GetPixelRect(true), GetGfxDevice(), true);
}

void GL_LoadPixelMatrixArgs(float left, float right, float bottom, float top)
{
    // Edges become an origin and a size: left 100, right 900, bottom 50, top 650 gives x 100, y
    // 50, width 800, height 600. Swapped edges come out as a negative size and are passed on that
    // way.
    LoadPixelMatrix(Rectf(left, bottom, right - left, top - bottom), GetGfxDevice(), true);
}

void GL_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f* m) { GetGfxDevice().SetProjectionMatrix(*m); }
void GL_LoadIdentity() { GetGfxDevice().SetViewMatrix(Matrix4x4f()); }
// Reads the world and view matrices combined, whereas the setter below stores its argument as the
// view matrix alone; the two are not mirror images of one slot.
void GL_INTERNAL_get_modelview(Matrix4x4f* out) { GetGfxDevice().GetWorldViewMatrix(*out); }
void GL_INTERNAL_set_modelview(const Matrix4x4f* m) { GetGfxDevice().SetViewMatrix(*m); }
// Replaces the device's world matrix; nothing is multiplied here.
void GL_INTERNAL_CALL_MultMatrix(const Matrix4x4f* m) { GetGfxDevice().SetWorldMatrix(*m); }

void GL_PushMatrix()
{
    GfxDevice& device = GetGfxDevice();
    // The three stacks are pushed together and popped together, which keeps them at equal depth.
    // The device's own matrices stay as they are.
    s_Stacks.view.Push(device.GetViewMatrix());
    s_Stacks.world.Push(device.GetWorldMatrix());
    s_Stacks.projection.Push(device.GetProjectionMatrix());
}

void GL_PopMatrix()
{
    s_Stacks.world.Pop();
    s_Stacks.view.Pop();
    s_Stacks.projection.Pop();
    GfxDevice& device = GetGfxDevice();
    // Read after the pops, so the device receives what the stacks answer once this level is gone.
    device.SetViewMatrix(s_Stacks.view.GetMatrix());
    device.SetWorldMatrix(s_Stacks.world.GetMatrix());
    device.SetProjectionMatrix(s_Stacks.projection.GetMatrix());
}

// The GLES devices take clip space as given; the others flip y into textures and
// map depth from -1..1 to 0..1.
Matrix4x4f GL_INTERNAL_CALL_GetGPUProjectionMatrix(const Matrix4x4f* projection, bool renderIntoTexture)
{
    // Works on a copy; the caller's matrix stays untouched.
    Matrix4x4f m = *projection;
    const int renderer = GetGfxDevice().GetRenderer();
    // The null renderer is grouped with the GLES ones, so it too returns the projection unchanged.
    const bool openGL = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Alt ||
                        renderer == kGfxRendererOpenGLES30 || renderer == kGfxRendererNull;
    if (!openGL)
    {
        // Runs over the four columns, changing row 1 (clip y) and row 2 (clip z) in place.
        for (int c = 0; c < 4; ++c)
        {
            if (renderIntoTexture)
                m.Get(1, c) = -m.Get(1, c);
            // The new z is (z + w) / 2, which after the divide by w turns depth -1 into 0, 0 into
            // 0.5 and 1 into 1. Row 3 is read but not changed, so the order of columns does not
            // matter.
            m.Get(2, c) = (m.Get(2, c) + m.Get(3, c)) * 0.5f;
        }
    }
    return m;
}

// The GLES devices keep the origin at the bottom left, as the rectangle is given.
void GL_INTERNAL_CALL_Viewport(const Rectf* rect)
{
    // Floor rather than a bare cast, because a cast rounds towards zero: -0.7 + 0.5 is -0.2, which
    // floor takes to -1 and a cast would take to 0.
    const int x = int(std::floor(rect->x + 0.5f));
    const int y = int(std::floor(rect->y + 0.5f));
    // For sizes of zero or more the cast already rounds to nearest: 99.6 becomes 100.1, then 100.
    // Size is rounded apart from position, so x 0.4 with width 10.4 ends at 10, although the exact
    // edge is 10.8.
    const int width = int(rect->width + 0.5f);
    const int height = int(rect->height + 0.5f);
    GetGfxDevice().SetViewport(x, y, width, height);
}

void GL_INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor, const ColorRGBAf* color, float depth)
{
    uint32_t flags = 0;
    if (clearColor)
        flags |= kGfxClearColor;
    // Stencil is cleared along with depth, to the 0 passed below; there is no separate switch for
    // it.
    if (clearDepth)
        flags |= kGfxClearDepth | kGfxClearStencil;
    // Read even when clearColor is false, so the colour pointer must be valid in either case.
    const float rgba[4] = {color->r, color->g, color->b, color->a};
    GraphicsHelper::Clear(flags, rgba, depth, 0);
}

void GL_ClearWithSkybox(bool clearDepth, ScriptingObjectPtr managedCamera)
{
    Camera* camera = ScriptingObjectToObject<Camera>(managedCamera);
    // A missing camera, like a missing skybox material below, ends the call before the device is
    // touched.
    if (camera == nullptr)
        return;
    Material* skybox = camera->GetSkyboxMaterial();
    if (skybox == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    camera->GetSkyboxProjectionMatrix(camera->GetNear(), projection);
    // These matrices remain set on the device after the call; nothing here restores the previous
    // ones.
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    if (clearDepth)
    {
        // Fills the colour argument of Clear; with no colour flag set, the colour buffer is not
        // asked to be cleared.
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        GraphicsHelper::Clear(kGfxClearDepth | kGfxClearStencil, black, 1.0f, 0);
    }
    DrawSkybox(skybox, *camera);
}

bool GL_get_wireframe() { return GetGfxDevice().GetWireframe(); }
void GL_set_wireframe(bool value) { GetGfxDevice().SetWireframe(value); }
bool GL_get_sRGBWrite() { return GetGfxDevice().GetSRGBWrite(); }
void GL_set_sRGBWrite(bool value) { GetGfxDevice().SetSRGBWrite(value); }
void GL_SetRevertBackfacing(bool value) { GetGfxDevice().SetUserBackfaceMode(value); }
void GL_IssuePluginEvent(int eventID) { GetGfxDevice().IssuePluginEvent(eventID); }

// The device forgets its cached state; the matrices survive through the stacks.
void GL_InvalidateState()
{
    // The push must come before the reset, while the device can still answer with its matrices;
    // the pop afterwards writes them to the device again.
    GL_PushMatrix();
    GetGfxDevice().InvalidateState();
    GL_PopMatrix();
}

// Pairs the full managed method name with its native function. A renamed managed method needs its
// string changed here, and the parameters must agree on both sides.
const InternalCallEntry kGLInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.GL::Begin", GL_Begin),
    NORVA_BINDING("NorvaEngine.GL::End", GL_End),
    NORVA_BINDING("NorvaEngine.GL::Vertex3", GL_Vertex3),
    NORVA_BINDING("NorvaEngine.GL::INTERNAL_CALL_Vertex", GL_INTERNAL_CALL_Vertex),
    NORVA_BINDING("NorvaEngine.GL::INTERNAL_CALL_Color", GL_INTERNAL_CALL_Color),
    NORVA_BINDING("NorvaEngine.GL::INTERNAL_CALL_TexCoord", GL_INTERNAL_CALL_TexCoord),
    NORVA_BINDING("NorvaEngine.GL::TexCoord2", GL_TexCoord2),
    NORVA_BINDING("NorvaEngine.GL::TexCoord3", GL_TexCoord3),
    NORVA_BINDING("NorvaEngine.GL::MultiTexCoord2", GL_MultiTexCoord2),
    NORVA_BINDING("NorvaEngine.GL::MultiTexCoord3", GL_MultiTexCoord3),
    NORVA_BINDING("NorvaEngine.GL::INTERNAL_CALL_MultiTexCoord", GL_INTERNAL_CALL_MultiTexCoord),
    NORVA_BINDING("NorvaEngine.GL::LoadOrtho", GL_LoadOrtho),
    NORVA_BINDING("NorvaEngine.GL::LoadPixelMatrix", GL_LoadPixelMatrix),
    NORVA_BINDING("NorvaEngine.GL::LoadPixelMatrixArgs", GL_LoadPixelMatrixArgs),
    NORVA_BINDING("NorvaEngine.GL::INTERNAL_CALL_LoadProjectionMatrix", GL_INTERNAL_CALL_LoadProjectionMatrix),
    NORVA_BINDING("NorvaEngine.GL::LoadIdentity", GL_LoadIdentity),
    NORVA_BINDING("NorvaEngine.GL::INTERNAL_get_modelview", GL_INTERNAL_get_modelview),
    NORVA_BINDING("NorvaEngine.GL::INTERNAL_set_modelview", GL_INTERNAL_set_modelview),
    NORVA_BINDING("NorvaEngine.GL::INTERNAL_CALL_MultMatrix", GL_INTERNAL_CALL_MultMatrix),
    NORVA_BINDING("NorvaEngine.GL::PushMatrix", GL_PushMatrix),
    NORVA_BINDING("NorvaEngine.GL::PopMatrix", GL_PopMatrix),
    NORVA_BINDING("NorvaEngine.GL::INTERNAL_CALL_GetGPUProjectionMatrix", GL_INTERNAL_CALL_GetGPUProjectionMatrix),
    NORVA_BINDING("NorvaEngine.GL::INTERNAL_CALL_Viewport", GL_INTERNAL_CALL_Viewport),
    NORVA_BINDING("NorvaEngine.GL::INTERNAL_CALL_Internal_Clear", GL_INTERNAL_CALL_Internal_Clear),
    NORVA_BINDING("NorvaEngine.GL::ClearWithSkybox", GL_ClearWithSkybox),
    NORVA_BINDING("NorvaEngine.GL::get_wireframe", GL_get_wireframe),
    NORVA_BINDING("NorvaEngine.GL::set_wireframe", GL_set_wireframe),
    NORVA_BINDING("NorvaEngine.GL::get_sRGBWrite", GL_get_sRGBWrite),
    NORVA_BINDING("NorvaEngine.GL::set_sRGBWrite", GL_set_sRGBWrite),
    NORVA_BINDING("NorvaEngine.GL::SetRevertBackfacing", GL_SetRevertBackfacing),
    NORVA_BINDING("NorvaEngine.GL::InvalidateState", GL_InvalidateState),
    NORVA_BINDING("NorvaEngine.GL::IssuePluginEvent", GL_IssuePluginEvent),
};

// The initialize hook is what gives the stacks their fresh start.
const ModuleDescription kGLBindingsModule = {
    .name = "glbindings",
    .internalCalls = kGLInternalCalls,
    .initialize = &InitializeGLBindings,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsGL, kGLBindingsModule)
