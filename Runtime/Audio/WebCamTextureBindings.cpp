// Internal calls of the managed WebCamTexture: creation, start, pause and stop,
// the requests and device name, the device list and the pixel reads.
#include <mono/metadata/object.h>
#include <mono/metadata/metadata.h>
#include <algorithm>
#include "Runtime/Audio/WebCamTexture.h"
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

namespace
{
// Gives scripts their side of a camera texture: each function turns the managed object into its
// native WebCamTexture and forwards one request to it. Creation builds the native object, ties it
// to the managed wrapper and stores the requested size, rate and device, but opens no capture;
// that waits for Play. The pixel reads size or check a managed array first, then let the texture
// write straight into its elements. The file keeps no state of its own, and its table at the end
// pairs the functions with their managed names.
WebCamTexture& GetWebCamTextureFromScript(ScriptingObjectPtr self)
{
    return *ScriptingObjectToObjectOrRaise<WebCamTexture>(self);
}

// The managed constructor ends up here. The steps run from a bare native object to a connected and
// awakened one, and only then are the script's requests stored, so that neither Reset nor
// AwakeFromLoad comes after them.
void WebCamTexture_Internal_CreateWebCamTexture(ScriptingObjectPtr self, ICallString device, int width, int height, int fps)
{
    WebCamTexture* texture = static_cast<WebCamTexture*>(NewObjectForFactory<WebCamTexture>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(texture);
    texture->Reset();
    // From here on the managed object resolves to this texture; the other calls in this file
    // depend on that link.
    ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    texture->SetRequestedFPS(float(fps));
    texture->SetRequestedWidth(width);
    texture->SetRequestedHeight(height);
    // A null managed string has nothing to convert, so it is treated like an empty name.
    const std::string name = device.str != nullptr ? device.ToUTF8() : std::string();
    // A fresh texture has no device name yet, so the fallback yields the first device's name, or
    // the "no camera available." text when there is none. That text is then stored as the device
    // name.
    texture->SetDevice(name.empty() ? texture->GetDeviceNameOrDefault() : name);
}

void WebCamTexture_INTERNAL_CALL_Play(ScriptingObjectPtr self) { GetWebCamTextureFromScript(self).Play(); }
void WebCamTexture_INTERNAL_CALL_Pause(ScriptingObjectPtr self) { GetWebCamTextureFromScript(self).Pause(); }
void WebCamTexture_INTERNAL_CALL_Stop(ScriptingObjectPtr self) { GetWebCamTextureFromScript(self).Stop(); }
bool WebCamTexture_get_isPlaying(ScriptingObjectPtr self) { return GetWebCamTextureFromScript(self).IsPlaying(); }

// A texture without a name reports the default device's name here, so the result can differ from
// what was last set.
ScriptingStringPtr WebCamTexture_get_deviceName(ScriptingObjectPtr self)
{
    return CreateScriptingString(GetWebCamTextureFromScript(self).GetDeviceNameOrDefault().c_str());
}
void WebCamTexture_set_deviceName(ScriptingObjectPtr self, ICallString name)
{
    // Setting null clears the name; the getter then falls back to the default device.
    GetWebCamTextureFromScript(self).SetDevice(name.str != nullptr ? name.ToUTF8() : std::string());
}
float WebCamTexture_get_requestedFPS(ScriptingObjectPtr self) { return GetWebCamTextureFromScript(self).GetRequestedFPS(); }
void WebCamTexture_set_requestedFPS(ScriptingObjectPtr self, float fps) { GetWebCamTextureFromScript(self).SetRequestedFPS(fps); }
int WebCamTexture_get_requestedWidth(ScriptingObjectPtr self) { return GetWebCamTextureFromScript(self).GetRequestedWidth(); }
void WebCamTexture_set_requestedWidth(ScriptingObjectPtr self, int width)
{
    GetWebCamTextureFromScript(self).SetRequestedWidth(width);
}
int WebCamTexture_get_requestedHeight(ScriptingObjectPtr self) { return GetWebCamTextureFromScript(self).GetRequestedHeight(); }
void WebCamTexture_set_requestedHeight(ScriptingObjectPtr self, int height)
{
    GetWebCamTextureFromScript(self).SetRequestedHeight(height);
}
bool WebCamTexture_get_isReadable(ScriptingObjectPtr self) { return GetWebCamTextureFromScript(self).IsReadable(); }
// Works in one direction only: the table below has no call that makes the texture readable again.
void WebCamTexture_MarkNonReadable(ScriptingObjectPtr self) { GetWebCamTextureFromScript(self).SetReadable(false); }

// The records are written field by field at the offsets Mono gives the managed
// struct (name, then flags).
ScriptingArrayPtr WebCamTexture_get_devices()
{
    // The list is enumerated anew on each call, so two calls can give different devices, and no
    // device gives an empty array.
    const std::vector<WebCamDeviceEntry> devices = EnumerateWebCamDevices();
    ScriptingClassPtr klass = GetScriptingManager().GetCommonClasses().webCamDevice;
    const int elementSize = GetScriptingClassArrayElementSize(klass);
    const int header = int(sizeof(MonoObject));
    // Mono counts field offsets from the start of a boxed object, but array elements of a struct
    // have no object header, so its size is taken off. With a 16-byte header, a field at offset 24
    // lies at byte 8 of the element.
    const int nameOffset = GetScriptingFieldOffset(GetScriptingClassField(klass, "m_Name")) - header;
    const int flagsOffset = GetScriptingFieldOffset(GetScriptingClassField(klass, "m_Flags")) - header;
    ScriptingArrayPtr array = CreateScriptingArray(klass, elementSize, int(devices.size()));
    for (size_t i = 0; i < devices.size(); ++i)
    {
        uint8_t* element = static_cast<uint8_t*>(GetScriptingArrayElementAddressSized(array, int(i), elementSize));
        MonoString* name = reinterpret_cast<MonoString*>(CreateScriptingString(devices[i].name.c_str()));
        // A reference stored into a managed array has to go through the write barrier, or a
        // generational collector could miss it and free the string.
        mono_gc_wbarrier_generic_store(element + nameOffset, reinterpret_cast<MonoObject*>(name));
        // Bit 0 marks a front-facing camera; the other bits stay zero.
        const int32_t flags = devices[i].frontFacing ? 1 : 0;
        std::memcpy(element + flagsOffset, &flags, sizeof(flags));
    }
    return array;
}

ColorRGBAf WebCamTexture_GetPixel(ScriptingObjectPtr self, int x, int y)
{
    return GetWebCamTextureFromScript(self).GetPixel(x, y);
}

// Returns a new array of width x height colours, which the texture fills in place. A block outside
// the frame or a missing capture is reported by the texture, and the script still receives an
// array.
ScriptingArrayPtr WebCamTexture_GetPixels(ScriptingObjectPtr self, int x, int y, int width, int height)
{
    WebCamTexture& texture = GetWebCamTextureFromScript(self);
    // Each side is clamped before multiplying, so -2 x -3 gives 0 and not 6. The 64-bit product
    // cannot overflow for two int sides.
    const int64_t count = int64_t(std::max(0, width)) * int64_t(std::max(0, height));
    // Keeps the array's byte size within an int. With 16-byte colours the limit is 134217727
    // elements, so 16384 x 8192, which is 134217728, is refused.
    if (count > INT32_MAX / int64_t(sizeof(ColorRGBAf)))
        RaiseArgumentException("The block of %d x %d colours is too large", width, height);
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().color, sizeof(ColorRGBAf), int(count));
    // An empty array has no element 0 whose address could be taken. The texture is not asked
    // either, so an empty block reports nothing even without a capture.
    if (count == 0)
        return array;
    texture.GetPixels(x, y, width, height,
                      static_cast<ColorRGBAf*>(GetScriptingArrayElementAddressSized(array, 0, sizeof(ColorRGBAf))));
    return array;
}

// Reads the whole frame, into the caller's array when one is given and into a new one otherwise.
// The array that was filled is returned, so a caller that passes its own gets the same object
// back.
ScriptingArrayPtr WebCamTexture_GetPixels32(ScriptingObjectPtr self, ScriptingArrayPtr colors)
{
    WebCamTexture& texture = GetWebCamTextureFromScript(self);
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    const int64_t size = int64_t(width) * int64_t(height);
    if (colors != nullptr)
    {
        const int length = GetScriptingArrayLength(colors);
        // The length must match exactly; a larger array is refused too. For a 640 x 480 frame only
        // 307200 elements will do, and any other length logs an error and returns null.
        if (int64_t(length) != size)
        {
            ErrorString(
                FormatString("Input color array length needs to match width * height, but %d != %d * %d", length, width, height));
            return nullptr;
        }
    }
    else
        colors = CreateScriptingArray(GetScriptingManager().GetCommonClasses().color32, sizeof(ColorRGBA32), int(size));
    // With no pixels there is no element 0 to point at, but the texture is still called, so that a
    // missing capture is reported.
    if (size > 0)
        texture.GetPixels32(static_cast<ColorRGBA32*>(GetScriptingArrayElementAddressSized(colors, 0, sizeof(ColorRGBA32))),
                            GetScriptingArrayLength(colors));
    else
        texture.GetPixels32(nullptr, 0);
    return colors;
}

int WebCamTexture_get_videoRotationAngle(ScriptingObjectPtr self)
{
    return GetWebCamTextureFromScript(self).GetVideoRotationAngle();
}
bool WebCamTexture_get_videoVerticallyMirrored(ScriptingObjectPtr self)
{
    return GetWebCamTextureFromScript(self).IsVideoVerticallyMirrored();
}
bool WebCamTexture_get_didUpdateThisFrame(ScriptingObjectPtr self)
{
    return GetWebCamTextureFromScript(self).DidUpdateThisFrame();
}

// Mono finds an internal call by its full managed name and does not compare signatures. A renamed
// method or a changed parameter list therefore has to be changed on both sides together.
const InternalCallEntry kWebCamTextureInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.WebCamTexture::Internal_CreateWebCamTexture", WebCamTexture_Internal_CreateWebCamTexture),
    NORVA_BINDING("NorvaEngine.WebCamTexture::INTERNAL_CALL_Play", WebCamTexture_INTERNAL_CALL_Play),
    NORVA_BINDING("NorvaEngine.WebCamTexture::INTERNAL_CALL_Pause", WebCamTexture_INTERNAL_CALL_Pause),
    NORVA_BINDING("NorvaEngine.WebCamTexture::INTERNAL_CALL_Stop", WebCamTexture_INTERNAL_CALL_Stop),
    NORVA_BINDING("NorvaEngine.WebCamTexture::get_isPlaying", WebCamTexture_get_isPlaying),
    NORVA_BINDING("NorvaEngine.WebCamTexture::get_deviceName", WebCamTexture_get_deviceName),
    NORVA_BINDING("NorvaEngine.WebCamTexture::set_deviceName", WebCamTexture_set_deviceName),
    NORVA_BINDING("NorvaEngine.WebCamTexture::get_requestedFPS", WebCamTexture_get_requestedFPS),
    NORVA_BINDING("NorvaEngine.WebCamTexture::set_requestedFPS", WebCamTexture_set_requestedFPS),
    NORVA_BINDING("NorvaEngine.WebCamTexture::get_requestedWidth", WebCamTexture_get_requestedWidth),
    NORVA_BINDING("NorvaEngine.WebCamTexture::set_requestedWidth", WebCamTexture_set_requestedWidth),
    NORVA_BINDING("NorvaEngine.WebCamTexture::get_requestedHeight", WebCamTexture_get_requestedHeight),
    NORVA_BINDING("NorvaEngine.WebCamTexture::set_requestedHeight", WebCamTexture_set_requestedHeight),
    NORVA_BINDING("NorvaEngine.WebCamTexture::get_isReadable", WebCamTexture_get_isReadable),
    NORVA_BINDING("NorvaEngine.WebCamTexture::MarkNonReadable", WebCamTexture_MarkNonReadable),
    NORVA_BINDING("NorvaEngine.WebCamTexture::get_devices", WebCamTexture_get_devices),
    NORVA_BINDING("NorvaEngine.WebCamTexture::GetPixel", WebCamTexture_GetPixel),
    NORVA_BINDING("NorvaEngine.WebCamTexture::GetPixels", WebCamTexture_GetPixels),
    NORVA_BINDING("NorvaEngine.WebCamTexture::GetPixels32", WebCamTexture_GetPixels32),
    NORVA_BINDING("NorvaEngine.WebCamTexture::get_videoRotationAngle", WebCamTexture_get_videoRotationAngle),
    NORVA_BINDING("NorvaEngine.WebCamTexture::get_videoVerticallyMirrored", WebCamTexture_get_videoVerticallyMirrored),
    NORVA_BINDING("NorvaEngine.WebCamTexture::get_didUpdateThisFrame", WebCamTexture_get_didUpdateThisFrame),
};

const char* const kDependencies[] = {"audio"};

const ModuleDescription kWebCamTextureBindingsModule = {
    .name = "webcambindings",
    .dependencies = kDependencies,
    .internalCalls = kWebCamTextureInternalCalls,
};
}

// The description and its table are local to this file; this registration is the only use of them.
NORVA_REGISTER_MODULE(NorvaWebCamTextureBindings, kWebCamTextureBindingsModule)
