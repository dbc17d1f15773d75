// Internal calls of the managed Camera (settings, matrices, conversions,
// rendering outside the loop, the camera lists) and of shader warm-up.
#include "Runtime/Camera/CameraBindings.h"

#include <algorithm>
#include <vector>
#include <mono/metadata/appdomain.h>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LODGroupBindings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ShaderWarmup.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Scene/GameObjectQueries.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Turns the managed receiver into its native Camera for the instance bindings below, and raises
// instead of returning when there is none, so callers use the reference without a check. The raise
// leaves the call without unwinding, so destructors of live locals do not run. Call it before
// creating anything that owns memory, such as a std::string or std::vector.
Camera& Self(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Camera>(self); }

// The managed RenderBuffer: the render texture's instance ID, then the surface.
struct ScriptingRenderBuffer
{
    // Field order and types have to mirror the managed struct, because arrays of it are read in
    // place. With 8-byte pointers the ID takes bytes 0 to 3, padding follows, and the surface sits
    // at byte 8, which makes each element 16 bytes.
    int32_t renderTextureInstanceID;
    // Borrowed pointer: the bindings here pass it on to the camera and never free it.
    RenderSurfaceBase* surface;
};

// Generates a getter and setter pair for a property that crosses the managed boundary as a plain
// scalar. The type(...) conversion lets a getter with another return type, such as an enum, come
// out as the int or float the managed side receives, while the setter gets the scalar as it
// arrived. Values are not range checked here; that is left to the Camera setter.
#define CAMERA_PROPERTY(name, type, getter, setter)                                       \
    type Camera_get_##name(ScriptingObjectPtr self) { return type(Self(self).getter()); } \
    void Camera_set_##name(ScriptingObjectPtr self, type value) { Self(self).setter(value); }

// This line expands to Camera_get_fieldOfView, which returns float(Self(self).GetFov()), and
// Camera_set_fieldOfView, which calls SetFov(value). The macro registers nothing, so a property
// added to this list also needs its get_ and set_ entries in kCameraCalls.
CAMERA_PROPERTY(fieldOfView, float, GetFov, SetFov)
CAMERA_PROPERTY(nearClipPlane, float, GetNear, SetNear)
CAMERA_PROPERTY(farClipPlane, float, GetFar, SetFar)
CAMERA_PROPERTY(orthographicSize, float, GetOrthographicSize, SetOrthographicSize)
CAMERA_PROPERTY(orthographic, bool, GetOrthographic, SetOrthographic)
CAMERA_PROPERTY(depth, float, GetDepth, SetDepth)
CAMERA_PROPERTY(aspect, float, GetAspect, SetAspect)
CAMERA_PROPERTY(cullingMask, int, GetCullingMask, SetCullingMask)
CAMERA_PROPERTY(eventMask, int, GetEventMask, SetEventMask)
CAMERA_PROPERTY(clearFlags, int, GetClearFlags, SetClearFlags)
CAMERA_PROPERTY(renderingPath, int, GetRenderingPath, SetRenderingPath)
CAMERA_PROPERTY(transparencySortMode, int, GetTransparencySortMode, SetTransparencySortMode)
CAMERA_PROPERTY(depthTextureMode, int, GetDepthTextureMode, SetDepthTextureMode)
CAMERA_PROPERTY(clearStencilAfterLightingPass, bool, GetClearStencilAfterLightingPass, SetClearStencilAfterLightingPass)
CAMERA_PROPERTY(useOcclusionCulling, bool, GetUseOcclusionCulling, SetUseOcclusionCulling)
CAMERA_PROPERTY(layerCullSpherical, bool, GetLayerCullSpherical, SetLayerCullSpherical)
CAMERA_PROPERTY(stereoSeparation, float, GetStereoSeparation, SetStereoSeparation)
CAMERA_PROPERTY(stereoConvergence, float, GetStereoConvergence, SetStereoConvergence)
#undef CAMERA_PROPERTY

bool Camera_get_hdr(ScriptingObjectPtr self) { return Self(self).GetUsingHDR(); }
void Camera_set_hdr(ScriptingObjectPtr self, bool value) { Self(self).SetHDR(value); }
// Asks the camera to work out the path at the time of the call, while renderingPath goes through
// the GetRenderingPath and SetRenderingPath pair. The two can therefore differ, and this one has
// no setter.
int Camera_get_actualRenderingPath(ScriptingObjectPtr self) { return Self(self).CalculateRenderingPath(); }
void Camera_INTERNAL_CALL_ResetAspect(ScriptingObjectPtr self) { Self(self).ResetAspect(); }

// Properties holding a struct use the INTERNAL_get and INTERNAL_set form: the value travels
// through a pointer supplied by the caller instead of being returned or passed by value. The
// getter writes the whole struct, so the caller need not initialise it.
void Camera_INTERNAL_get_backgroundColor(ScriptingObjectPtr self, ColorRGBAf* value) { *value = Self(self).GetBackgroundColor(); }
void Camera_INTERNAL_set_backgroundColor(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    Self(self).SetBackgroundColor(*value);
}
// This rectangle is in normalized viewport units, while pixelRect below describes the viewport in
// pixels. Keep the pairs apart when editing, since both use Rectf and the compiler will not notice
// a swap.
void Camera_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value) { *value = Self(self).GetNormalizedViewportRect(); }
void Camera_INTERNAL_set_rect(ScriptingObjectPtr self, const Rectf* value) { Self(self).SetNormalizedViewportRect(*value); }
void Camera_INTERNAL_get_pixelRect(ScriptingObjectPtr self, Rectf* value) { *value = Self(self).GetPixelRect(); }
// The write side of pixelRect is SetScreenViewportRect, the counterpart here of the GetPixelRect
// used for reading.
void Camera_INTERNAL_set_pixelRect(ScriptingObjectPtr self, const Rectf* value) { Self(self).SetScreenViewportRect(*value); }
// Width and height are taken from the same GetPixelRect that serves pixelRect, so they agree with
// it, and they stay floats without rounding.
float Camera_get_pixelWidth(ScriptingObjectPtr self) { return Self(self).GetPixelRect().width; }
float Camera_get_pixelHeight(ScriptingObjectPtr self) { return Self(self).GetPixelRect().height; }
void Camera_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector3f* value) { *value = Self(self).GetVelocity(); }

ScriptingObjectPtr Camera_get_targetTexture(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Self(self).GetTargetTexture());
}
// The texture is converted with the variant that yields null instead of raising, so a null texture
// reaches SetTargetTexture as a null pointer. Only a bad receiver raises.
void Camera_set_targetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    Self(self).SetTargetTexture(ScriptingObjectToObject<RenderTexture>(texture));
}

void Camera_INTERNAL_get_worldToCameraMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    *value = Self(self).GetWorldToCameraMatrix();
}
// Replaces the view matrix with the caller's. INTERNAL_CALL_ResetWorldToCameraMatrix is the
// matching call for giving up that override.
void Camera_INTERNAL_set_worldToCameraMatrix(ScriptingObjectPtr self, const Matrix4x4f* value)
{
    Self(self).SetWorldToCameraMatrix(*value);
}
void Camera_INTERNAL_CALL_ResetWorldToCameraMatrix(ScriptingObjectPtr self) { Self(self).ResetWorldToCameraMatrix(); }
// Read only: there is no setter for this direction, so scripts change the view through
// worldToCameraMatrix.
void Camera_INTERNAL_get_cameraToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    *value = Self(self).GetCameraToWorldMatrix();
}
void Camera_INTERNAL_get_projectionMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    *value = Self(self).GetProjectionMatrix();
}
// Takes the matrix as given, with no check that it is invertible or agrees with the field of view
// and clip planes. INTERNAL_CALL_ResetProjectionMatrix is the matching call for dropping it.
void Camera_INTERNAL_set_projectionMatrix(ScriptingObjectPtr self, const Matrix4x4f* value)
{
    Self(self).SetProjectionMatrix(*value);
}
void Camera_INTERNAL_CALL_ResetProjectionMatrix(ScriptingObjectPtr self) { Self(self).ResetProjectionMatrix(); }

// The conversions from here to ScreenPointToRay share one shape: the point comes in by pointer,
// the camera does the arithmetic, and the result goes back by value. Source and target spaces
// differ only by the method called, so a mixed-up name would still compile.
Vector3f Camera_INTERNAL_CALL_WorldToScreenPoint(ScriptingObjectPtr self, const Vector3f* p)
{
    return Self(self).WorldToScreenPoint(*p);
}
Vector3f Camera_INTERNAL_CALL_WorldToViewportPoint(ScriptingObjectPtr self, const Vector3f* p)
{
    return Self(self).WorldToViewportPoint(*p);
}
Vector3f Camera_INTERNAL_CALL_ViewportToWorldPoint(ScriptingObjectPtr self, const Vector3f* p)
{
    return Self(self).ViewportToWorldPoint(*p);
}
Vector3f Camera_INTERNAL_CALL_ScreenToWorldPoint(ScriptingObjectPtr self, const Vector3f* p)
{
    return Self(self).ScreenToWorldPoint(*p);
}
Vector3f Camera_INTERNAL_CALL_ScreenToViewportPoint(ScriptingObjectPtr self, const Vector3f* p)
{
    return Self(self).ScreenToViewportPoint(*p);
}
Vector3f Camera_INTERNAL_CALL_ViewportToScreenPoint(ScriptingObjectPtr self, const Vector3f* p)
{
    return Self(self).ViewportToScreenPoint(*p);
}
// A ray is returned instead of a point, so the managed Ray must have the same layout as the native
// one.
Ray Camera_INTERNAL_CALL_ViewportPointToRay(ScriptingObjectPtr self, const Vector3f* p)
{
    return Self(self).ViewportPointToRay(*p);
}
Ray Camera_INTERNAL_CALL_ScreenPointToRay(ScriptingObjectPtr self, const Vector3f* p) { return Self(self).ScreenPointToRay(*p); }

// Builds a new managed array on each call. Editing an element of the result does not touch the
// camera; a script has to assign the array back through the setter for the change to count.
ScriptingArrayPtr Camera_get_layerCullDistances(ScriptingObjectPtr self)
{
    // A bare pointer with no length: the copy below relies on it covering Camera::kNumLayers
    // floats. Self also runs here, so a bad receiver raises before the array is created.
    const float* distances = Self(self).GetLayerCullDistances();
    ScriptingArrayPtr array = CreateScriptingArray(mono_get_single_class(), sizeof(float), Camera::kNumLayers);
    // A raw copy is enough because the elements are plain floats, 4 bytes each as declared to
    // CreateScriptingArray. Arrays of object references are filled element by element instead, as
    // in Camera_get_allCameras.
    std::copy(distances, distances + Camera::kNumLayers, static_cast<float*>(GetScriptingArrayElementAddress(array, 0)));
    return array;
}
void Camera_set_layerCullDistances(ScriptingObjectPtr self, ScriptingArrayPtr array)
{
    // Has to come before the length is read. The raise does not return, so no else branch is
    // needed.
    if (array == nullptr)
        RaiseNullException("(null)");
    // SetLayerCullDistances receives only a pointer, so this is the one place where the length can
    // be enforced. The match is exact: 31 and 33 elements are both refused. The message spells out
    // 32, so it must be kept in step with Camera::kNumLayers.
    if (GetScriptingArrayLength(array) != Camera::kNumLayers)
        RaiseNorvaException(" Array needs to contain exactly 32 floats for layerCullDistances.");
    Self(self).SetLayerCullDistances(static_cast<const float*>(GetScriptingArrayElementAddress(array, 0)));
}

bool Camera_get_stereoEnabled(ScriptingObjectPtr self) { return Self(self).GetStereoEnabled(); }

void Camera_SetTargetBuffersImpl(ScriptingObjectPtr self, const ScriptingRenderBuffer* color, const ScriptingRenderBuffer* depth)
{
    // A single target is wrapped in an array of one so that it can use the same counted
    // SetTargetBuffers call as the multiple-target binding.
    RenderSurfaceHandle colors[1] = {color->surface};
    Self(self).SetTargetBuffers(1, colors, depth->surface);
}

void Camera_SetTargetBuffersMRTImpl(ScriptingObjectPtr self, ScriptingArrayPtr colorBuffers, const ScriptingRenderBuffer* depth)
{
    const int count = GetScriptingArrayLengthOrZero(colorBuffers);
    // The upper bound protects the fixed-size local array filled below, and the lower bound
    // ensures element 0 exists before its address is taken. Both tests must stay ahead of those
    // steps.
    if (count < 1 || count > Camera::kMaxTargetBuffers)
    {
        // A bad count is logged instead of raised: the script carries on and the camera keeps its
        // present targets.
        ErrorString("Invalid color buffer count for SetTargetBuffers");
        return;
    }
    // Sized for the largest permitted count. Only the first count entries are filled, so count has
    // to be passed along with the array.
    RenderSurfaceHandle colors[Camera::kMaxTargetBuffers];
    const ScriptingRenderBuffer* buffers =
        static_cast<const ScriptingRenderBuffer*>(GetScriptingArrayElementAddress(colorBuffers, 0));
    // Indexing steps through the managed array by sizeof(ScriptingRenderBuffer), which is why that
    // struct must match the managed element size. With the wrong size, element 0 could still read
    // correctly while later ones would not.
    for (int i = 0; i < count; ++i)
        colors[i] = buffers[i].surface;
    Self(self).SetTargetBuffers(count, colors, depth->surface);
}

ScriptingObjectPtr Camera_get_main() { return ObjectToScriptingObject(FindMainCamera()); }

float Camera_GetScreenWidth()
{
    // The screen manager may be absent, in which case the width is reported as 0. A script that
    // divides by it has to allow for that.
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? float(screen->GetWidth()) : 0.0f;
}
float Camera_GetScreenHeight()
{
    // Same fallback as for the width, so both dimensions read 0 when there is no screen manager.
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}

void Camera_SetupCurrent(ScriptingObjectPtr camera)
{
    // Null is a valid argument here and means that no camera should be current, so the conversion
    // that does not raise is used in place of Self.
    if (Camera* target = ScriptingObjectToObject<Camera>(camera))
    {
        target->StandaloneSetup();
        return;
    }
    // With no camera, both pieces of shared state are cleared: the render manager's current
    // camera, which Camera_get_current reports, and the active render texture. Clearing just one
    // would leave the other from an earlier setup.
    GetRenderManager().SetCurrentCamera(nullptr);
    RenderTexture::SetActive(nullptr);
}

bool Camera_Internal_RenderToCubemapRT(ScriptingObjectPtr self, ScriptingObjectPtr target, int faceMask)
{
    // The target is examined before the receiver. If both are bad, the call logs an error and
    // returns false, and the receiver's raise is never reached.
    RenderTexture* texture = ScriptingObjectToObject<RenderTexture>(target);
    if (texture == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return false;
    }
    // The face mask is passed on untouched, and the result is the camera's own report of whether
    // the rendering succeeded.
    return Self(self).StandaloneRenderToCubemap(texture, faceMask);
}

bool Camera_Internal_RenderToCubemapTexture(ScriptingObjectPtr self, ScriptingObjectPtr target, int faceMask)
{
    // Separate from the render texture version because the conversion needs the concrete native
    // type. From here on the two behave alike, including the error text and the false result for a
    // null target.
    Cubemap* cubemap = ScriptingObjectToObject<Cubemap>(target);
    if (cubemap == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return false;
    }
    return Self(self).StandaloneRenderToCubemap(cubemap, faceMask);
}

bool Camera_IsFiltered(ScriptingObjectPtr, ScriptingObjectPtr) { return true; }

// The binding only hands the matrix back. A script that wants to render with it assigns it to
// projectionMatrix.
Matrix4x4f Camera_INTERNAL_CALL_CalculateObliqueMatrix(ScriptingObjectPtr self, const Vector4f* clipPlane)
{
    return Self(self).CalculateObliqueMatrix(*clipPlane);
}

void Camera_SetReplacementShader(ScriptingObjectPtr self, ScriptingObjectPtr shader, ICallString tag)
{
    // The receiver's check raises without unwinding: before the tag's copy is made.
    Camera& camera = Self(self);
    // The shader may be null and is passed on as such. The tag is copied into a std::string that
    // lives until the end of this statement.
    camera.SetReplacementShader(ScriptingObjectToObject<Shader>(shader), tag.ToStdString());
}
void Camera_INTERNAL_CALL_ResetReplacementShader(ScriptingObjectPtr self) { Self(self).ResetReplacementShader(); }
void Camera_CopyFrom(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    // The source is checked first and a null one is only logged, leaving the receiver unchanged.
    Camera* source = ScriptingObjectToObject<Camera>(other);
    if (source == nullptr)
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    Self(self).CopyFrom(*source);
}
// Renders without a replacement shader or tag, using the same StandaloneRender entry point as the
// two variants below.
void Camera_Render(ScriptingObjectPtr self) { Self(self).StandaloneRender(kRenderFlagSetRenderTarget, nullptr, std::string()); }
void Camera_RenderWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader, ICallString tag)
{
    // Bound to a reference on its own line so that a bad receiver raises before ToStdString
    // allocates; the raise would otherwise skip the string's destructor.
    Camera& camera = Self(self);
    camera.StandaloneRender(kRenderFlagSetRenderTarget, ScriptingObjectToObject<Shader>(shader), tag.ToStdString());
}
// Differs from Camera_Render only by the extra flag, combined with a bitwise or so that the render
// target is still set.
void Camera_RenderDontRestore(ScriptingObjectPtr self)
{
    Self(self).StandaloneRender(kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState, nullptr, std::string());
}
void Camera_DoClear(ScriptingObjectPtr self) { Self(self).Clear(); }

// The cameras in list order, on-screen ones first, then off-screen ones; null
// where a listed camera no longer exists.
std::vector<Camera*> AllCameras()
{
    // Holds borrowed pointers that are good for immediate use; the lists themselves store instance
    // IDs, not pointers.
    std::vector<Camera*> cameras;
    RenderManager& manager = GetRenderManager();
    // Iterates over the addresses of the two lists so neither is copied. The order fixes the
    // indices scripts see: with 2 on-screen cameras and 1 off-screen, the latter is at index 2.
    // Unresolved IDs are pushed as null instead of skipped, which keeps the vector as long as the
    // count from Camera_get_allCamerasCount.
    for (const RenderManager::CameraList* list : {&manager.GetOnscreenCameras(), &manager.GetOffscreenCameras()})
        for (InstanceID id : *list)
            cameras.push_back(PPtr<Camera>(id).Resolve());
    return cameras;
}

ScriptingObjectPtr Camera_get_current() { return ObjectToScriptingObject(GetRenderManager().GetCurrentCamera()); }
// Adds the list sizes without resolving any ID, so a listed camera that no longer exists is still
// counted. Lists of 2 and 1 give 3 even when one entry is dead. Both array bindings below size or
// check against this number, so it must count entries the way AllCameras does.
int Camera_get_allCamerasCount()
{
    RenderManager& manager = GetRenderManager();
    return int(manager.GetOnscreenCameras().size() + manager.GetOffscreenCameras().size());
}
ScriptingArrayPtr Camera_get_allCameras()
{
    // The vector and the count are obtained separately, resolving first and counting afterwards,
    // which is why the loop below tests the index against the vector.
    const std::vector<Camera*> cameras = AllCameras();
    const int count = Camera_get_allCamerasCount();
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingClassForClassID(kClassCamera), sizeof(void*), count);
    // Runs over the array's length, not the vector's. The index test prevents reading past the
    // vector should the count be larger, and fills such slots with null.
    for (int i = 0; i < count; ++i)
        SetScriptingArrayElementObject(array, i, i < int(cameras.size()) ? ObjectToScriptingObject(cameras[size_t(i)]) : nullptr);
    return array;
}
// Fills an array owned by the caller, which lets a script reuse one array instead of receiving a
// new one each time as with allCameras.
int Camera_GetAllCameras(ScriptingArrayPtr array)
{
    if (array == nullptr)
        RaiseNullException("(null)");
    // The raises leave the call without unwinding: they come before anything is allocated.
    const int length = GetScriptingArrayLength(array);
    // An array of exactly the needed length passes, and a longer one is fine too. Dead entries
    // count toward the requirement, as they also occupy a slot.
    if (length < Camera_get_allCamerasCount())
        RaiseArgumentException(
            "Passed in array to fill with cameras is to small to hold the number of cameras. Use "
            "Camera.allCamerasCount to get the needed size.");
    // Created only after both checks, since a raise past this point would leak the vector's
    // storage.
    const std::vector<Camera*> cameras = AllCameras();
    // Covers the whole array, not just the filled part, so references from an earlier use are
    // cleared. With 3 cameras and 5 slots, slots 0 to 2 are written from the vector and slots 3
    // and 4 become null.
    for (int i = 0; i < length; ++i)
        SetScriptingArrayElementObject(array, i, i < int(cameras.size()) ? ObjectToScriptingObject(cameras[size_t(i)]) : nullptr);
    // The number of listed cameras, not of live ones: null entries inside this range are included,
    // so callers still need to test each element.
    return int(cameras.size());
}

void Shader_WarmupAllShaders() { WarmupAllShaders(); }

// Pairs each managed method name with the native function that serves it. The strings must match
// the managed class and method exactly, and a binding that is missing here cannot be reached from
// scripts even though it compiles. The names carry no parameter types, which is why the two
// cubemap targets have distinct names.
const InternalCallEntry kCameraCalls[] = {
    NORVA_BINDING("NorvaEngine.Camera::get_fieldOfView", Camera_get_fieldOfView),
    NORVA_BINDING("NorvaEngine.Camera::set_fieldOfView", Camera_set_fieldOfView),
    NORVA_BINDING("NorvaEngine.Camera::get_nearClipPlane", Camera_get_nearClipPlane),
    NORVA_BINDING("NorvaEngine.Camera::set_nearClipPlane", Camera_set_nearClipPlane),
    NORVA_BINDING("NorvaEngine.Camera::get_farClipPlane", Camera_get_farClipPlane),
    NORVA_BINDING("NorvaEngine.Camera::set_farClipPlane", Camera_set_farClipPlane),
    NORVA_BINDING("NorvaEngine.Camera::get_orthographicSize", Camera_get_orthographicSize),
    NORVA_BINDING("NorvaEngine.Camera::set_orthographicSize", Camera_set_orthographicSize),
    NORVA_BINDING("NorvaEngine.Camera::get_orthographic", Camera_get_orthographic),
    NORVA_BINDING("NorvaEngine.Camera::set_orthographic", Camera_set_orthographic),
    NORVA_BINDING("NorvaEngine.Camera::get_depth", Camera_get_depth),
    NORVA_BINDING("NorvaEngine.Camera::set_depth", Camera_set_depth),
    NORVA_BINDING("NorvaEngine.Camera::get_aspect", Camera_get_aspect),
    NORVA_BINDING("NorvaEngine.Camera::set_aspect", Camera_set_aspect),
    NORVA_BINDING("NorvaEngine.Camera::get_cullingMask", Camera_get_cullingMask),
    NORVA_BINDING("NorvaEngine.Camera::set_cullingMask", Camera_set_cullingMask),
    NORVA_BINDING("NorvaEngine.Camera::get_eventMask", Camera_get_eventMask),
    NORVA_BINDING("NorvaEngine.Camera::set_eventMask", Camera_set_eventMask),
    NORVA_BINDING("NorvaEngine.Camera::get_clearFlags", Camera_get_clearFlags),
    NORVA_BINDING("NorvaEngine.Camera::set_clearFlags", Camera_set_clearFlags),
    NORVA_BINDING("NorvaEngine.Camera::get_renderingPath", Camera_get_renderingPath),
    NORVA_BINDING("NorvaEngine.Camera::set_renderingPath", Camera_set_renderingPath),
    NORVA_BINDING("NorvaEngine.Camera::get_transparencySortMode", Camera_get_transparencySortMode),
    NORVA_BINDING("NorvaEngine.Camera::set_transparencySortMode", Camera_set_transparencySortMode),
    NORVA_BINDING("NorvaEngine.Camera::get_depthTextureMode", Camera_get_depthTextureMode),
    NORVA_BINDING("NorvaEngine.Camera::set_depthTextureMode", Camera_set_depthTextureMode),
    NORVA_BINDING("NorvaEngine.Camera::get_clearStencilAfterLightingPass", Camera_get_clearStencilAfterLightingPass),
    NORVA_BINDING("NorvaEngine.Camera::set_clearStencilAfterLightingPass", Camera_set_clearStencilAfterLightingPass),
    NORVA_BINDING("NorvaEngine.Camera::get_useOcclusionCulling", Camera_get_useOcclusionCulling),
    NORVA_BINDING("NorvaEngine.Camera::set_useOcclusionCulling", Camera_set_useOcclusionCulling),
    NORVA_BINDING("NorvaEngine.Camera::get_layerCullSpherical", Camera_get_layerCullSpherical),
    NORVA_BINDING("NorvaEngine.Camera::set_layerCullSpherical", Camera_set_layerCullSpherical),
    NORVA_BINDING("NorvaEngine.Camera::get_stereoSeparation", Camera_get_stereoSeparation),
    NORVA_BINDING("NorvaEngine.Camera::set_stereoSeparation", Camera_set_stereoSeparation),
    NORVA_BINDING("NorvaEngine.Camera::get_stereoConvergence", Camera_get_stereoConvergence),
    NORVA_BINDING("NorvaEngine.Camera::set_stereoConvergence", Camera_set_stereoConvergence),
    NORVA_BINDING("NorvaEngine.Camera::get_hdr", Camera_get_hdr),
    NORVA_BINDING("NorvaEngine.Camera::set_hdr", Camera_set_hdr),
    NORVA_BINDING("NorvaEngine.Camera::get_targetTexture", Camera_get_targetTexture),
    NORVA_BINDING("NorvaEngine.Camera::set_targetTexture", Camera_set_targetTexture),
    NORVA_BINDING("NorvaEngine.Camera::get_layerCullDistances", Camera_get_layerCullDistances),
    NORVA_BINDING("NorvaEngine.Camera::set_layerCullDistances", Camera_set_layerCullDistances),
    NORVA_BINDING("NorvaEngine.Camera::get_actualRenderingPath", Camera_get_actualRenderingPath),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_CALL_ResetAspect", Camera_INTERNAL_CALL_ResetAspect),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_get_backgroundColor", Camera_INTERNAL_get_backgroundColor),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_set_backgroundColor", Camera_INTERNAL_set_backgroundColor),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_get_rect", Camera_INTERNAL_get_rect),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_set_rect", Camera_INTERNAL_set_rect),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_get_pixelRect", Camera_INTERNAL_get_pixelRect),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_set_pixelRect", Camera_INTERNAL_set_pixelRect),
    NORVA_BINDING("NorvaEngine.Camera::get_pixelWidth", Camera_get_pixelWidth),
    NORVA_BINDING("NorvaEngine.Camera::get_pixelHeight", Camera_get_pixelHeight),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_get_velocity", Camera_INTERNAL_get_velocity),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_get_worldToCameraMatrix", Camera_INTERNAL_get_worldToCameraMatrix),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_set_worldToCameraMatrix", Camera_INTERNAL_set_worldToCameraMatrix),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_CALL_ResetWorldToCameraMatrix", Camera_INTERNAL_CALL_ResetWorldToCameraMatrix),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_get_cameraToWorldMatrix", Camera_INTERNAL_get_cameraToWorldMatrix),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_get_projectionMatrix", Camera_INTERNAL_get_projectionMatrix),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_set_projectionMatrix", Camera_INTERNAL_set_projectionMatrix),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_CALL_ResetProjectionMatrix", Camera_INTERNAL_CALL_ResetProjectionMatrix),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_CALL_WorldToScreenPoint", Camera_INTERNAL_CALL_WorldToScreenPoint),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_CALL_WorldToViewportPoint", Camera_INTERNAL_CALL_WorldToViewportPoint),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint", Camera_INTERNAL_CALL_ViewportToWorldPoint),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint", Camera_INTERNAL_CALL_ScreenToWorldPoint),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint", Camera_INTERNAL_CALL_ScreenToViewportPoint),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_CALL_ViewportToScreenPoint", Camera_INTERNAL_CALL_ViewportToScreenPoint),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_CALL_ViewportPointToRay", Camera_INTERNAL_CALL_ViewportPointToRay),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_CALL_ScreenPointToRay", Camera_INTERNAL_CALL_ScreenPointToRay),
    NORVA_BINDING("NorvaEngine.Camera::SetReplacementShader", Camera_SetReplacementShader),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_CALL_ResetReplacementShader", Camera_INTERNAL_CALL_ResetReplacementShader),
    NORVA_BINDING("NorvaEngine.Camera::CopyFrom", Camera_CopyFrom),
    NORVA_BINDING("NorvaEngine.Camera::Render", Camera_Render),
    NORVA_BINDING("NorvaEngine.Camera::RenderWithShader", Camera_RenderWithShader),
    NORVA_BINDING("NorvaEngine.Camera::RenderDontRestore", Camera_RenderDontRestore),
    NORVA_BINDING("NorvaEngine.Camera::DoClear", Camera_DoClear),
    NORVA_BINDING("NorvaEngine.Camera::get_current", Camera_get_current),
    NORVA_BINDING("NorvaEngine.Camera::get_allCamerasCount", Camera_get_allCamerasCount),
    NORVA_BINDING("NorvaEngine.Camera::GetAllCameras", Camera_GetAllCameras),
    NORVA_BINDING("NorvaEngine.Camera::get_allCameras", Camera_get_allCameras),
    NORVA_BINDING("NorvaEngine.Camera::get_main", Camera_get_main),
    NORVA_BINDING("NorvaEngine.Camera::GetScreenWidth", Camera_GetScreenWidth),
    NORVA_BINDING("NorvaEngine.Camera::GetScreenHeight", Camera_GetScreenHeight),
    NORVA_BINDING("NorvaEngine.Camera::get_stereoEnabled", Camera_get_stereoEnabled),
    NORVA_BINDING("NorvaEngine.Camera::SetTargetBuffersImpl", Camera_SetTargetBuffersImpl),
    NORVA_BINDING("NorvaEngine.Camera::SetTargetBuffersMRTImpl", Camera_SetTargetBuffersMRTImpl),
    NORVA_BINDING("NorvaEngine.Camera::SetupCurrent", Camera_SetupCurrent),
    NORVA_BINDING("NorvaEngine.Camera::Internal_RenderToCubemapRT", Camera_Internal_RenderToCubemapRT),
    NORVA_BINDING("NorvaEngine.Camera::Internal_RenderToCubemapTexture", Camera_Internal_RenderToCubemapTexture),
    NORVA_BINDING("NorvaEngine.Camera::IsFiltered", Camera_IsFiltered),
    NORVA_BINDING("NorvaEngine.Camera::INTERNAL_CALL_CalculateObliqueMatrix", Camera_INTERNAL_CALL_CalculateObliqueMatrix),
    NORVA_BINDING("NorvaEngine.Shader::WarmupAllShaders", Shader_WarmupAllShaders),
};
}

// Hands out the camera, shader warm-up and LOD group calls as one list, so the code that registers
// them needs a single request for all three.
std::span<const InternalCallEntry> GetCameraInternalCalls()
{
    // Built once, on the first call, and kept for the life of the program. Initialisation of a
    // local static is thread-safe in C++, so simultaneous first calls are fine.
    static const std::vector<InternalCallEntry> calls = [] {
        // The table is copied into a vector because a span must cover contiguous memory, and the
        // two sources are separate.
        std::vector<InternalCallEntry> all(std::begin(kCameraCalls), std::end(kCameraCalls));
        const std::span<const InternalCallEntry> lod = GetLODGroupInternalCalls();
        // The LOD group entries are copied after the camera ones, so the combined list does not
        // depend on the storage behind the lod span.
        all.insert(all.end(), lod.begin(), lod.end());
        return all;
    }();
    // The span only points into the static vector. It stays valid because nothing changes the
    // vector after it is built; making it non-static or appending to it later would leave callers
    // with dangling entries.
    return calls;
}
