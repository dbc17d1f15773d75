// Any bytes as a text for the UI kit's markup reader and text layout, run
// in the real engine with the kit's assembly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Starts the script fixture world with the kit and its test scripts (once;
// a null folder uses the world already started).
void FuzzUIKitMarkupInitialize(const char* fixturesDir, const char* pluginsDll, const char* testScriptsDll);
// The bytes as a text: each byte one character, except that 0xFF takes the
// two following bytes as one 16-bit code. What the layout's checks found
// broken, or an empty string.
std::string FuzzUIKitMarkupOneInput(const uint8_t* data, size_t size);
