// The shell's own GL work on the main thread (surface upkeep before a frame,
// the screenshot): behind the threaded client the render worker holds the
// display's context, so the main thread takes the device over for the scope (the
// worker finishes what it was given first). On the real device itself, or the
// client without a worker thread, it costs nothing.
#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

class MainThreadGraphics
{
public:
    MainThreadGraphics()
        : m_Device(IsGfxDevice() && &GetGfxDevice() != &GetRealGfxDevice() ? &GetGfxDevice() : nullptr)
    {
        if (m_Device != nullptr)
            m_Device->AcquireThreadOwnership();
    }
    ~MainThreadGraphics()
    {
        if (m_Device != nullptr)
            m_Device->ReleaseThreadOwnership();
    }
    MainThreadGraphics(const MainThreadGraphics&) = delete;
    MainThreadGraphics& operator=(const MainThreadGraphics&) = delete;

private:
    GfxDevice* m_Device;
};
