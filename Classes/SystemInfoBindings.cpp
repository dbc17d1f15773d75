// Internal calls of the managed SystemInfo: the operating system, processor and
// memory, the graphics device's names and capabilities, and the device's identity
// and sensors.
#include <sys/utsname.h>
#include <string>
#include "Classes/DeviceSettings.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Render-texture formats scripts may ask about.
const unsigned kRenderTextureFormatCount = 21;

// The device renders to textures and render textures are switched on.
bool RenderTexturesUsable() { return RenderTexture::IsEnabled(); }

ScriptingStringPtr SystemInfo_Get_Custom_PropOperatingSystem()
{
    static const std::string text = std::string(GetSystemName()) + " " + GetSystemVersion();
    return CreateScriptingString(text.c_str());
}

ScriptingStringPtr SystemInfo_Get_Custom_PropProcessorType()
{
    utsname name{};
    return CreateScriptingString(uname(&name) == 0 && name.machine[0] != '\0' ? name.machine : "UNKNOWN");
}

int SystemInfo_Get_Custom_PropProcessorCount() { return GetProcessorCount(); }

int SystemInfo_Get_Custom_PropSystemMemorySize()
{
    static const int memory = GetPhysicalMemoryMB();
    return memory;
}

int SystemInfo_Get_Custom_PropGraphicsMemorySize() { return static_cast<int>(GetGraphicsCaps().videoMemoryMB); }

ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceName()
{
    return CreateScriptingString(GetGraphicsCaps().rendererString.c_str());
}

ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceVendor()
{
    return CreateScriptingString(GetGraphicsCaps().vendorString.c_str());
}

ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceVersion()
{
    return CreateScriptingString(GetGraphicsCaps().driverVersionString.c_str());
}

int SystemInfo_Get_Custom_PropGraphicsDeviceID() { return GetGraphicsCaps().rendererID; }
int SystemInfo_Get_Custom_PropGraphicsDeviceVendorID() { return GetGraphicsCaps().vendorID; }
int SystemInfo_Get_Custom_PropGraphicsShaderLevel() { return GetGraphicsCaps().shaderLevel; }
int SystemInfo_Get_Custom_PropGraphicsPixelFillrate() { return -1; }
bool SystemInfo_Get_Custom_PropSupportsRenderTextures() { return RenderTexturesUsable(); }
bool SystemInfo_Get_Custom_PropSupportsRenderToCubemap()
{
    return RenderTexturesUsable() && GetGraphicsCaps().hasRenderToCubemap;
}

bool SystemInfo_Get_Custom_PropSupportsImageEffects()
{
    return RenderTexturesUsable() && GetGraphicsCaps().hasNPOTRenderTextures;
}

bool SystemInfo_Get_Custom_PropSupports3DTextures() { return GetGraphicsCaps().hasVolumeTextures; }
bool SystemInfo_Get_Custom_PropSupportsComputeShaders() { return GetGraphicsCaps().hasComputeShaders; }
bool SystemInfo_Get_Custom_PropSupportsInstancing() { return GetGraphicsCaps().hasInstancing; }
bool SystemInfo_Get_Custom_PropSupportsSparseTextures() { return GetGraphicsCaps().hasSparseTextures; }
bool SystemInfo_Get_Custom_PropSupportsStencil() { return GetGraphicsCaps().hasStencil; }

int SystemInfo_Get_Custom_PropSupportedRenderTargetCount() { return RenderTexturesUsable() ? GetGraphicsCaps().maxMRTs : 0; }

bool SystemInfo_Get_Custom_PropSupportsVertexPrograms() { return true; }

// Compared unsigned: a negative format is refused like a too-large one.
bool SystemInfo_SupportsRenderTextureFormat(int format)
{
    if (static_cast<unsigned>(format) >= kRenderTextureFormatCount)
        RaiseArgumentException("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    return RenderTexturesUsable() && GetGraphicsCaps().renderTextureFormatSupported[format];
}

int SystemInfo_Get_Custom_PropNpotSupport() { return GetGraphicsCaps().npotSupport; }

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceUniqueIdentifier()
{
    return CreateScriptingString(GetDeviceUniqueIdentifier());
}

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceName() { return CreateScriptingString(GetDeviceName()); }
ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceModel() { return CreateScriptingString(GetDeviceModel()); }
bool SystemInfo_Get_Custom_PropSupportsAccelerometer() { return true; }
bool SystemInfo_Get_Custom_PropSupportsLocationService() { return true; }
// The desktop stand-in has no motion manager.
bool SystemInfo_Get_Custom_PropSupportsGyroscope() { return false; }

bool SystemInfo_Get_Custom_PropSupportsVibration()
{
    static const bool phone = std::string(GetDeviceModel()).rfind("iPhone", 0) == 0;
    return phone;
}
// A handheld device.
int SystemInfo_Get_Custom_PropDeviceType() { return 1; }
int SystemInfo_Get_Custom_PropMaxTextureSize() { return GetGraphicsCaps().maxTextureSize; }

#define SYSTEMINFO_CALL(name, function)                                                 \
    {                                                                                   \
        "NorvaEngine.SystemInfo::" name, reinterpret_cast<const void*>(&function), true \
    }

const InternalCallEntry kSystemInfoInternalCalls[] = {
    SYSTEMINFO_CALL("get_operatingSystem", SystemInfo_Get_Custom_PropOperatingSystem),
    SYSTEMINFO_CALL("get_processorType", SystemInfo_Get_Custom_PropProcessorType),
    SYSTEMINFO_CALL("get_processorCount", SystemInfo_Get_Custom_PropProcessorCount),
    SYSTEMINFO_CALL("get_systemMemorySize", SystemInfo_Get_Custom_PropSystemMemorySize),
    SYSTEMINFO_CALL("get_graphicsMemorySize", SystemInfo_Get_Custom_PropGraphicsMemorySize),
    SYSTEMINFO_CALL("get_graphicsDeviceName", SystemInfo_Get_Custom_PropGraphicsDeviceName),
    SYSTEMINFO_CALL("get_graphicsDeviceVendor", SystemInfo_Get_Custom_PropGraphicsDeviceVendor),
    SYSTEMINFO_CALL("get_graphicsDeviceVersion", SystemInfo_Get_Custom_PropGraphicsDeviceVersion),
    SYSTEMINFO_CALL("get_graphicsDeviceID", SystemInfo_Get_Custom_PropGraphicsDeviceID),
    SYSTEMINFO_CALL("get_graphicsDeviceVendorID", SystemInfo_Get_Custom_PropGraphicsDeviceVendorID),
    SYSTEMINFO_CALL("get_graphicsShaderLevel", SystemInfo_Get_Custom_PropGraphicsShaderLevel),
    SYSTEMINFO_CALL("get_graphicsPixelFillrate", SystemInfo_Get_Custom_PropGraphicsPixelFillrate),
    SYSTEMINFO_CALL("get_supportsRenderTextures", SystemInfo_Get_Custom_PropSupportsRenderTextures),
    SYSTEMINFO_CALL("get_supportsRenderToCubemap", SystemInfo_Get_Custom_PropSupportsRenderToCubemap),
    SYSTEMINFO_CALL("get_supportsImageEffects", SystemInfo_Get_Custom_PropSupportsImageEffects),
    SYSTEMINFO_CALL("get_supports3DTextures", SystemInfo_Get_Custom_PropSupports3DTextures),
    SYSTEMINFO_CALL("get_supportsComputeShaders", SystemInfo_Get_Custom_PropSupportsComputeShaders),
    SYSTEMINFO_CALL("get_supportsInstancing", SystemInfo_Get_Custom_PropSupportsInstancing),
    SYSTEMINFO_CALL("get_supportsSparseTextures", SystemInfo_Get_Custom_PropSupportsSparseTextures),
    SYSTEMINFO_CALL("get_supportsStencil", SystemInfo_Get_Custom_PropSupportsStencil),
    SYSTEMINFO_CALL("get_supportedRenderTargetCount", SystemInfo_Get_Custom_PropSupportedRenderTargetCount),
    SYSTEMINFO_CALL("get_supportsVertexPrograms", SystemInfo_Get_Custom_PropSupportsVertexPrograms),
    SYSTEMINFO_CALL("SupportsRenderTextureFormat", SystemInfo_SupportsRenderTextureFormat),
    SYSTEMINFO_CALL("get_npotSupport", SystemInfo_Get_Custom_PropNpotSupport),
    SYSTEMINFO_CALL("get_deviceUniqueIdentifier", SystemInfo_Get_Custom_PropDeviceUniqueIdentifier),
    SYSTEMINFO_CALL("get_deviceName", SystemInfo_Get_Custom_PropDeviceName),
    SYSTEMINFO_CALL("get_deviceModel", SystemInfo_Get_Custom_PropDeviceModel),
    SYSTEMINFO_CALL("get_supportsAccelerometer", SystemInfo_Get_Custom_PropSupportsAccelerometer),
    SYSTEMINFO_CALL("get_supportsLocationService", SystemInfo_Get_Custom_PropSupportsLocationService),
    SYSTEMINFO_CALL("get_supportsGyroscope", SystemInfo_Get_Custom_PropSupportsGyroscope),
    SYSTEMINFO_CALL("get_supportsVibration", SystemInfo_Get_Custom_PropSupportsVibration),
    SYSTEMINFO_CALL("get_deviceType", SystemInfo_Get_Custom_PropDeviceType),
    SYSTEMINFO_CALL("get_maxTextureSize", SystemInfo_Get_Custom_PropMaxTextureSize),
};

const ModuleDescription kSystemInfoModule = {
    .name = "systeminfo",
    .internalCalls = kSystemInfoInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaClassesSystemInfo, kSystemInfoModule)
