// Any text as shader source: shared by the libFuzzer target and the seeded
// mutation run of every build.
#pragma once

#include <cstddef>
#include <cstdint>

// The engine on a recording device (whose GLES programs always build), the log
// silenced; once per process.
void FuzzTintscriptInitialize();
// Parses and builds the text for the GLES 2 and the GLES 3 renderer, then
// destroys what was made. True when the text parsed.
bool FuzzTintscriptOneInput(const uint8_t* data, size_t size);
