// Building, binding, presenting and destroying the Metal half of the display
// surface record: the layer's drawable taken per frame, a scaled target and a
// multisampled one, depth and stencil, and the frame's command buffer.
#pragma once

#include <cstdint>
#include "Classes/Norva/DisplaySurface.h"

class MetalDevice;

// Looks up the system's device entry in the process and keeps the device it
// gives; false (nothing kept) when there is none, as on this platform's build.
bool ProbeMetalDevice();
// The device the probe kept (null without one); forgotten with ForgetMetalDevice.
MetalDevice* GetMetalDevice();
void ForgetMetalDevice();

// The graphics-ready step for Metal: only the anti-aliasing flag.
void InitRenderingMTL();

void CreateSystemSurfaceMTL(NorvaDisplaySurfaceMTL* surface);
void DestroySystemSurfaceMTL(NorvaDisplaySurfaceMTL* surface);
void CreateTargetSurfaceMTL(NorvaDisplaySurfaceMTL* surface);
void DestroyTargetSurfaceMTL(NorvaDisplaySurfaceMTL* surface);
void CreateDepthSurfaceMTL(NorvaDisplaySurfaceMTL* surface);
void DestroyDepthSurfaceMTL(NorvaDisplaySurfaceMTL* surface);
void CreateEngineBuffersMTL(NorvaDisplaySurfaceMTL* surface);
void DestroyEngineBuffersMTL(NorvaDisplaySurfaceMTL* surface);
// Per display with a surface, before and after the player loop.
void StartFrameRenderingMTL(NorvaDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(NorvaDisplaySurfaceMTL* surface);
// The main display's frame: begins it before the player loop, commits it after.
void PrepareMainDisplayMTL(NorvaDisplaySurfaceMTL* surface);
void TeardownMainDisplayMTL(NorvaDisplaySurfaceMTL* surface);
void PreparePresentMTL(NorvaDisplaySurfaceMTL* surface);
void PresentMTL(NorvaDisplaySurfaceMTL* surface);
// The frame counter the main display advanced last.
uint32_t GetMetalFrameCounter();
