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

// The kernel's name and release: the device's system version is the shell's
// setting (what scripts of the device classes read), not the machine's.
ScriptingStringPtr SystemInfo_Get_Custom_PropOperatingSystem()
{
    // Built on the first call and kept for the life of the process, with C++ making that first
    // call thread-safe. It reads like "Linux 6.1.0"; if uname fails, the empty string is kept too
    // and uname is not tried again.
    static const std::string text = [] {
        utsname name{};
        return uname(&name) == 0 ? std::string(name.sysname) + " " + name.release : std::string();
    }();
    return CreateScriptingString(text.c_str());
}

ScriptingStringPtr SystemInfo_Get_Custom_PropProcessorType()
{
    utsname name{};
    // The machine field is the hardware name, such as "x86_64". A failed call and an empty field
    // both give "UNKNOWN", so scripts do not get an empty string. Unlike the operating system's
    // text, this is asked for again on each call.
    return CreateScriptingString(uname(&name) == 0 && name.machine[0] != '\0' ? name.machine : "UNKNOWN");
}

int SystemInfo_Get_Custom_PropProcessorCount() { return GetProcessorCount(); }

int SystemInfo_Get_Custom_PropSystemMemorySize()
{
    // Measured once, on the first call; later calls return the same number of megabytes.
    static const int memory = GetPhysicalMemoryMB();
    return memory;
}

// The graphics answers from here on are read from the device's capability record at each call,
// with nothing cached in this layer. The cast gives scripts the int the managed property expects.
int SystemInfo_Get_Custom_PropGraphicsMemorySize() { return static_cast<int>(GetGraphicsCaps().videoMemoryMB); }

ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceName()
{
    // The name scripts see is the driver's renderer string, passed on unchanged.
    return CreateScriptingString(GetGraphicsCaps().rendererString.c_str());
}

ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceVendor()
{
    return CreateScriptingString(GetGraphicsCaps().vendorString.c_str());
}

ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceVersion()
{
    // This is the driver's version text, not a number; shaderLevel below is the value to compare.
    return CreateScriptingString(GetGraphicsCaps().driverVersionString.c_str());
}

int SystemInfo_Get_Custom_PropGraphicsDeviceID() { return GetGraphicsCaps().rendererID; }
int SystemInfo_Get_Custom_PropGraphicsDeviceVendorID() { return GetGraphicsCaps().vendorID; }
int SystemInfo_Get_Custom_PropGraphicsShaderLevel() { return GetGraphicsCaps().shaderLevel; }
// No fill rate is measured: scripts get -1 on every device.
int SystemInfo_Get_Custom_PropGraphicsPixelFillrate() { return -1; }
bool SystemInfo_Get_Custom_PropSupportsRenderTextures() { return RenderTexturesUsable(); }
bool SystemInfo_Get_Custom_PropSupportsRenderToCubemap()
{
    // Both must hold: a device able to render to cubemaps still answers false while render
    // textures are switched off.
    return RenderTexturesUsable() && GetGraphicsCaps().hasRenderToCubemap;
}

bool SystemInfo_Get_Custom_PropSupportsImageEffects()
{
    // Image effects draw into targets the size of the screen, and a size such as 1136 x 640 is not
    // a power of two, so targets of any size are required as well.
    return RenderTexturesUsable() && GetGraphicsCaps().hasNPOTRenderTextures;
}

// This and the four answers below report the capability alone; switching render textures off does
// not change them.
bool SystemInfo_Get_Custom_PropSupports3DTextures() { return GetGraphicsCaps().hasVolumeTextures; }
bool SystemInfo_Get_Custom_PropSupportsComputeShaders() { return GetGraphicsCaps().hasComputeShaders; }
bool SystemInfo_Get_Custom_PropSupportsInstancing() { return GetGraphicsCaps().hasInstancing; }
bool SystemInfo_Get_Custom_PropSupportsSparseTextures() { return GetGraphicsCaps().hasSparseTextures; }
bool SystemInfo_Get_Custom_PropSupportsStencil() { return GetGraphicsCaps().hasStencil; }

// Zero, not one, when render textures are off, so a script can use the count itself as the test.
int SystemInfo_Get_Custom_PropSupportedRenderTargetCount() { return RenderTexturesUsable() ? GetGraphicsCaps().maxMRTs : 0; }

// Fixed answer, without a look at the capabilities.
bool SystemInfo_Get_Custom_PropSupportsVertexPrograms() { return true; }

// Compared unsigned: a negative format is refused like a too-large one.
bool SystemInfo_SupportsRenderTextureFormat(int format)
{
    // Formats 0 to 20 pass and 21 is the first refused. As unsigned, -1 becomes 4294967295, so one
    // comparison covers both ends. The check must stay ahead of the lookup below, where format is
    // the array index.
    if (static_cast<unsigned>(format) >= kRenderTextureFormatCount)
        RaiseArgumentException("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    // A valid format that the device lacks gives false, not an exception; with render textures
    // off, every valid format gives false.
    return RenderTexturesUsable() && GetGraphicsCaps().renderTextureFormatSupported[format];
}

// An int, not a bool, unlike the support answers above: the stored value is handed on as it is.
int SystemInfo_Get_Custom_PropNpotSupport() { return GetGraphicsCaps().npotSupport; }

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceUniqueIdentifier()
{
    // The identifier, name and model come from the shell's device settings, not from uname, so
    // they can describe a different device from the one the processor type names.
    return CreateScriptingString(GetDeviceUniqueIdentifier());
}

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceName() { return CreateScriptingString(GetDeviceName()); }
ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceModel() { return CreateScriptingString(GetDeviceModel()); }
// Fixed answers for the accelerometer and location service: true says nothing about whether a
// reading is available at the moment.
bool SystemInfo_Get_Custom_PropSupportsAccelerometer() { return true; }
bool SystemInfo_Get_Custom_PropSupportsLocationService() { return true; }
// The desktop stand-in has no motion manager.
bool SystemInfo_Get_Custom_PropSupportsGyroscope() { return false; }

bool SystemInfo_Get_Custom_PropSupportsVibration()
{
    // Tests for a prefix: rfind with position 0 can match only at the start, so "iPhone7,2" gives
    // true and "iPad4,1" false. The answer is worked out once, so a model that changes later is
    // not noticed.
    static const bool phone = std::string(GetDeviceModel()).rfind("iPhone", 0) == 0;
    return phone;
}
// A handheld device.
int SystemInfo_Get_Custom_PropDeviceType() { return 1; }
// The longest side of a texture, in pixels, as the capability record has it.
int SystemInfo_Get_Custom_PropMaxTextureSize() { return GetGraphicsCaps().maxTextureSize; }

// Ties each managed name to its function. The functions have internal linkage, so this table is
// how the runtime reaches them, and a new one needs a row here. Property getters carry the "get_"
// prefix that .NET gives them; SupportsRenderTextureFormat is an ordinary method and has none. The
// text must match the managed declaration exactly, as the C++ compiler cannot check it.
const InternalCallEntry kSystemInfoInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.SystemInfo::get_operatingSystem", SystemInfo_Get_Custom_PropOperatingSystem),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_processorType", SystemInfo_Get_Custom_PropProcessorType),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_processorCount", SystemInfo_Get_Custom_PropProcessorCount),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_systemMemorySize", SystemInfo_Get_Custom_PropSystemMemorySize),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_graphicsMemorySize", SystemInfo_Get_Custom_PropGraphicsMemorySize),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_graphicsDeviceName", SystemInfo_Get_Custom_PropGraphicsDeviceName),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_graphicsDeviceVendor", SystemInfo_Get_Custom_PropGraphicsDeviceVendor),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_graphicsDeviceVersion", SystemInfo_Get_Custom_PropGraphicsDeviceVersion),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_graphicsDeviceID", SystemInfo_Get_Custom_PropGraphicsDeviceID),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_graphicsDeviceVendorID", SystemInfo_Get_Custom_PropGraphicsDeviceVendorID),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_graphicsShaderLevel", SystemInfo_Get_Custom_PropGraphicsShaderLevel),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_graphicsPixelFillrate", SystemInfo_Get_Custom_PropGraphicsPixelFillrate),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_supportsRenderTextures", SystemInfo_Get_Custom_PropSupportsRenderTextures),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_supportsRenderToCubemap", SystemInfo_Get_Custom_PropSupportsRenderToCubemap),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_supportsImageEffects", SystemInfo_Get_Custom_PropSupportsImageEffects),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_supports3DTextures", SystemInfo_Get_Custom_PropSupports3DTextures),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_supportsComputeShaders", SystemInfo_Get_Custom_PropSupportsComputeShaders),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_supportsInstancing", SystemInfo_Get_Custom_PropSupportsInstancing),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_supportsSparseTextures", SystemInfo_Get_Custom_PropSupportsSparseTextures),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_supportsStencil", SystemInfo_Get_Custom_PropSupportsStencil),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_supportedRenderTargetCount", SystemInfo_Get_Custom_PropSupportedRenderTargetCount),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_supportsVertexPrograms", SystemInfo_Get_Custom_PropSupportsVertexPrograms),
    NORVA_BINDING("NorvaEngine.SystemInfo::SupportsRenderTextureFormat", SystemInfo_SupportsRenderTextureFormat),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_npotSupport", SystemInfo_Get_Custom_PropNpotSupport),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_deviceUniqueIdentifier", SystemInfo_Get_Custom_PropDeviceUniqueIdentifier),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_deviceName", SystemInfo_Get_Custom_PropDeviceName),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_deviceModel", SystemInfo_Get_Custom_PropDeviceModel),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_supportsAccelerometer", SystemInfo_Get_Custom_PropSupportsAccelerometer),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_supportsLocationService", SystemInfo_Get_Custom_PropSupportsLocationService),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_supportsGyroscope", SystemInfo_Get_Custom_PropSupportsGyroscope),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_supportsVibration", SystemInfo_Get_Custom_PropSupportsVibration),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_deviceType", SystemInfo_Get_Custom_PropDeviceType),
    NORVA_BINDING("NorvaEngine.SystemInfo::get_maxTextureSize", SystemInfo_Get_Custom_PropMaxTextureSize),
};

// Hands the table to the module registry under one name. Both objects are constants of static
// lifetime, so the description can go on referring to the table while the program runs.
const ModuleDescription kSystemInfoModule = {
    .name = "systeminfo",
    .internalCalls = kSystemInfoInternalCalls,
};
}

// Stands outside the unnamed namespace but in the same source file, since kSystemInfoModule cannot
// be seen from any other.
NORVA_REGISTER_MODULE(NorvaClassesSystemInfo, kSystemInfoModule)
