// The Metal side of the display surfaces. This platform has no Metal device:
// the probe looks for the system's device entry and finds none.
#pragma once

// True when a Metal device could be created (never on this platform's default build).
bool ProbeMetalDevice();
// The graphics-ready step for Metal: only the anti-aliasing flag.
void InitRenderingMTL();
