// The input manager's serialized read under arbitrary bytes: shared by the
// libFuzzer target and the bounded run in the tests.
#pragma once

#include <cstddef>
#include <cstdint>

// Sets up the object system with the input manager class and silences the console.
void FuzzInputManagerInitialize();
// Reads the bytes into a real input manager, runs a frame over the axes read, and
// writes them back.
void FuzzInputManagerOneInput(const uint8_t* data, size_t size);
