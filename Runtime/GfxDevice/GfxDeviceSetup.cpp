// Process-wide device pointers and device creation by renderer type.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include "Runtime/Core/Files/CommandLine.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
GfxDevice* s_GfxDevice = nullptr;
GfxDevice* s_RealGfxDevice = nullptr;
std::thread::id s_RenderThread;
int s_ThreadingMode = kGfxThreadingModeNotSet;
int s_RenderingInterface = 0;

// Property resolution reads the builtin values of the current device, else the
// real one. Values are resolved on the calling thread, and behind a threaded
// client the real device's block belongs to the render worker: the client keeps
// its own copy of what the calling thread may read.
void PublishBuiltinPropertyValues()
{
    GfxDevice* device = s_GfxDevice ? s_GfxDevice : s_RealGfxDevice;
    Tintscript::SetBuiltinPropertyValues(device ? &device->GetBuiltinPropertyValues() : nullptr);
}

// The process's heap policy, the engine's choice for a GL driver that allocates
// per draw: Mesa's llvmpipe mallocs and frees its vertex and clip storage in
// every draw call, and glibc's adaptive defaults trim the freed heap top back to
// the kernel, so each frame page-faults megabytes in again. The policy fixes the
// thresholds where glibc's own adaptation tops out: blocks up to 32 MB come from
// the heap, and up to 64 MB free at its top stays mapped for reuse.
void SetHeapPolicyForPerDrawDrivers()
{
#if defined(__GLIBC__)
    static bool s_Set = false;
    if (s_Set)
        return;
    s_Set = true;
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

int s_DeviceFront = kGfxDeviceFrontDirect;
int s_DeviceFrontRan = kGfxDeviceFrontDirect;

// The front asked for, when a client factory is there to make it.
GfxDevice* CreateFrontedGfxDevice(int renderer)
{
    const GfxDeviceClientFactory factory = GfxDeviceClientFactorySlot().Table();
    s_DeviceFrontRan = factory != nullptr ? s_DeviceFront : kGfxDeviceFrontDirect;
    if (s_DeviceFrontRan == kGfxDeviceFrontDirect)
        return CreateRealGfxDevice(renderer);
    // Bit 0 the worker thread; without bit 2 the factory builds the client.
    return factory(renderer, s_DeviceFrontRan == kGfxDeviceFrontThreadedClient ? 1u : 0u, 0, nullptr);
}
}

NORVA_DEFINE_HOOK_SLOT(GfxDeviceClientFactorySlot, GfxDeviceClientFactory, "GfxDeviceClientFactory", "appshell")

void SetGfxDeviceFront(int front) { s_DeviceFront = front; }
int GetGfxDeviceFront() { return s_DeviceFront; }

const char* GetGfxDeviceFrontName()
{
    return s_DeviceFrontRan == kGfxDeviceFrontThreadedClient ? "threaded client"
           : s_DeviceFrontRan == kGfxDeviceFrontClient       ? "client"
                                                             : "direct";
}

NORVA_DEFINE_HOOK_SLOT(RealGfxDeviceFactoriesSlot, RealGfxDeviceFactories, "RealGfxDeviceFactories", "gles")

GfxDevice& GetGfxDevice()
{
    if (s_GfxDevice == nullptr)
        AssertString("GetGfxDevice called before graphics start-up");
    return *s_GfxDevice;
}

GfxDevice& GetGfxDeviceRaw() { return *s_GfxDevice; }
void SetGfxDevice(GfxDevice* device)
{
    s_GfxDevice = device;
    PublishBuiltinPropertyValues();
}
bool IsGfxDevice() { return s_GfxDevice != nullptr; }
GfxDevice& GetRealGfxDevice() { return s_RealGfxDevice ? *s_RealGfxDevice : *s_GfxDevice; }

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealGfxDevice = device;
    PublishBuiltinPropertyValues();
    SetRenderThread();
}

void SetRenderThread() { s_RenderThread = std::this_thread::get_id(); }
bool IsRenderThread() { return s_RenderThread == std::this_thread::get_id(); }

void DestroyRealGfxDevice()
{
    if (s_RealGfxDevice == nullptr)
        return;
    delete s_RealGfxDevice;
    s_RealGfxDevice = nullptr;
    PublishBuiltinPropertyValues();
}

void SetGfxThreadingMode(int mode) { s_ThreadingMode = mode; }
int GetGfxThreadingMode() { return s_ThreadingMode; }
void SetChosenRenderingInterface(int code) { s_RenderingInterface = code; }
int GetChosenRenderingInterface() { return s_RenderingInterface; }

int GetRendererForRenderingInterface(int code)
{
    switch (code)
    {
    case 2:
        return kGfxRendererOpenGLES20;
    case 3:
        return kGfxRendererOpenGLES30;
    case 4:
        return kGfxRendererMetal;
    default:
        return kGfxRendererNull;
    }
}

void RegisterRealGfxDeviceFactory(int renderer, RealGfxDeviceFactory factory)
{
    RealGfxDeviceFactories factories = RealGfxDeviceFactoriesSlot().Table();
    // The renderer's own entry, else the first empty one.
    RealGfxDeviceFactories::Entry* target = nullptr;
    for (RealGfxDeviceFactories::Entry& entry : factories.entries)
        if (entry.factory != nullptr && entry.renderer == renderer)
            target = &entry;
    for (RealGfxDeviceFactories::Entry& entry : factories.entries)
        if (target == nullptr && entry.factory == nullptr)
            target = &entry;
    if (target == nullptr)
    {
        ErrorString("Too many graphics device kinds registered");
        return;
    }
    target->renderer = renderer;
    target->factory = factory;
    bool any = false;
    for (const RealGfxDeviceFactories::Entry& entry : factories.entries)
        any = any || entry.factory != nullptr;
    if (any)
        RealGfxDeviceFactoriesSlot().Fill(factories);
    else
        RealGfxDeviceFactoriesSlot().Clear();
}

GfxDevice* CreateRealGfxDevice(int renderer)
{
    for (const RealGfxDeviceFactories::Entry& entry : RealGfxDeviceFactoriesSlot().Table().entries)
        if (entry.factory != nullptr && entry.renderer == renderer)
            return entry.factory();
    return nullptr;
}

int GetGfxDeviceCreationFlags(int processorCount, bool batchMode, bool automated, int threadingMode)
{
    const bool threaded = threadingMode == kGfxThreadingModeThreaded ||
                          (processorCount > 1 && !batchMode && !automated && threadingMode != kGfxThreadingModeNonThreadedClient);
    return (threaded ? 1 : 0) | 4;
}

bool InitializeGfxDevice()
{
    SetHeapPolicyForPerDrawDrivers();
    SetGfxThreadingMode(kGfxThreadingModeNotSet);
    // Bit 2 asks for the real device directly: no client or render worker is built.
    const int flags =
        GetGfxDeviceCreationFlags(GetProcessorCount(), HasARGV("batchmode"), HasARGV("automated"), GetGfxThreadingMode());
    (void)flags;
    SetGfxDevice(CreateFrontedGfxDevice(GetRendererForRenderingInterface(GetChosenRenderingInterface())));
    if (IsGfxDevice())
        GetGraphicsCaps().UpdateDeferredLightingSupport(GetPhysicalMemoryMB());
    return IsGfxDevice();
}

void CleanupGfxDevice()
{
    if (s_RealGfxDevice == s_GfxDevice)
        s_RealGfxDevice = nullptr;
    // A client in front of the real device goes first: it stops whoever still
    // drives the real device, which it then destroys itself.
    delete s_GfxDevice;
    s_GfxDevice = nullptr;
    DestroyRealGfxDevice();
    PublishBuiltinPropertyValues();
}
