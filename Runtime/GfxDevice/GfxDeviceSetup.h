// The current graphics device, the real device behind a threaded client, and
// device creation by renderer type at graphics start-up.
#pragma once

#include <cstdint>
#include "Runtime/Core/Modules/HookSlot.h"

class GfxDevice;

GfxDevice& GetGfxDevice();
GfxDevice& GetGfxDeviceRaw();
void SetGfxDevice(GfxDevice* device);
bool IsGfxDevice();
// The real device when one is set, else the current device.
GfxDevice& GetRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
bool IsRenderThread();
void SetRenderThread();
void DestroyRealGfxDevice();

enum GfxThreadingMode
{
    kGfxThreadingModeNotSet = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeNonThreadedClient = 2,
};
void SetGfxThreadingMode(int mode);
int GetGfxThreadingMode();

// Rendering interface chosen by the application layer: 2 GLES 2, 3 GLES 3, 4 Metal.
void SetChosenRenderingInterface(int code);
int GetChosenRenderingInterface();
// Renderer type of a rendering interface code; 4 (none) for anything unknown.
int GetRendererForRenderingInterface(int code);

// The constructor of each renderer type, from the device module ("gles"),
// which fills the slot as it starts.
typedef GfxDevice* (*RealGfxDeviceFactory)();
struct RealGfxDeviceFactories
{
    struct Entry
    {
        int renderer = 0;
        RealGfxDeviceFactory factory = nullptr;
    };
    Entry entries[8];
};
HookSlot<RealGfxDeviceFactories>& RealGfxDeviceFactoriesSlot(); // "gles"
// Enters (or replaces, or with null removes) the renderer's constructor in the slot.
void RegisterRealGfxDeviceFactory(int renderer, RealGfxDeviceFactory factory);
GfxDevice* CreateRealGfxDevice(int renderer);

// Creation flags the start-up step asks for: bit 0 threaded wish, bit 2 real device.
int GetGfxDeviceCreationFlags(int processorCount, bool batchMode, bool automated, int threadingMode);

// The client device factory (renderer, creation flags, stream size, stream
// memory), which the application shell provides; start-up asks it only for a
// client in front of the real device.
typedef GfxDevice* (*GfxDeviceClientFactory)(int renderer, uint32_t flags, uint32_t streamSize, void* streamMemory);
HookSlot<GfxDeviceClientFactory>& GfxDeviceClientFactorySlot(); // "appshell"

// What start-up puts in front of the real device. Start-up creates the real
// device directly; tests and comparisons ask for a client in front of it.
enum GfxDeviceFront
{
    kGfxDeviceFrontDirect = 0,         // the real device itself (the default)
    kGfxDeviceFrontThreadedClient = 1, // the client, its render worker driving the real device
    kGfxDeviceFrontClient = 2,         // the client replaying on the calling thread
};
void SetGfxDeviceFront(int front);
int GetGfxDeviceFront();
// What ran: "direct", "threaded client" or "client" (the front, or direct
// when no client could be made).
const char* GetGfxDeviceFrontName();

// Chooses the renderer, creates the device and makes it current; false without one.
bool InitializeGfxDevice();
// Destroys the current device (and the real one behind it).
void CleanupGfxDevice();
