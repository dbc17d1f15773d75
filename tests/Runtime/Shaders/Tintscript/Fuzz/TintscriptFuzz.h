// Any text as shader source: shared by the libFuzzer target and the seeded
// mutation run of every build.
#pragma once

#include <cstddef>
#include <cstdint>

// Silences the log; once per process.
void FuzzTintscriptInitialize();
// Parses the text for the GLES 2 and the GLES 3 renderer. True when it parsed.
bool FuzzTintscriptOneInput(const uint8_t* data, size_t size);
