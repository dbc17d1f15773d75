// Building, resolving, presenting and destroying the OpenGL ES half of the
// display surface record, and the extension flags that decide how.
#pragma once

#include <cstdint>
#include <vector>
#include "Classes/Norva/DisplaySurface.h"

class GLESContext;

// Set once by InitRenderingGLES (or, anti-aliasing only, by the Metal twin).
extern bool g_DiscardSupported;
extern bool g_AntiAliasingSupported;
extern bool g_PackedDepthStencilSupported;

void InitRenderingGLES();
// A context sharing share's objects (same API), or the newest allowed one; null when none.
GLESContext* CreateSharedContextGLES(GLESContext* share);
void MakeContextCurrentGLES(GLESContext* context);

void CreateSystemSurfaceGLES(NorvaDisplaySurfaceGLES* surface);
void DestroySystemSurfaceGLES(NorvaDisplaySurfaceGLES* surface);
void CreateTargetSurfaceGLES(NorvaDisplaySurfaceGLES* surface);
void DestroyTargetSurfaceGLES(NorvaDisplaySurfaceGLES* surface);
void CreateDepthSurfaceGLES(NorvaDisplaySurfaceGLES* surface);
void DestroyDepthSurfaceGLES(NorvaDisplaySurfaceGLES* surface);
void CreateEngineBuffersGLES(NorvaDisplaySurfaceGLES* surface);
void DestroyEngineBuffersGLES(NorvaDisplaySurfaceGLES* surface);
void PreparePresentGLES(NorvaDisplaySurfaceGLES* surface);
void PresentGLES(NorvaDisplaySurfaceGLES* surface);
void PrepareMainDisplayGLES(NorvaDisplaySurfaceGLES* surface);
GLESContext* GetMainContextGLES();

// The framebuffer the engine draws into: multisampled, else target, else system.
unsigned GetRenderingFramebufferGLES(const NorvaDisplaySurfaceGLES* surface);
// Reads the screen surface's pixels (RGBA, bottom row first); false when there is none.
bool ReadSystemSurfaceGLES(NorvaDisplaySurfaceGLES* surface, std::vector<uint8_t>& rgba);
