// The recording layer under the GLES devices' GL calls: a running count that
// state tests read to see whether an operation reached GL.
#pragma once

#include <cstdint>

uint64_t GetGLESCallCount();
void CountGLESCall();
