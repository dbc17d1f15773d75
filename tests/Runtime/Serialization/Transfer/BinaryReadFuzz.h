// The binary read visitor under arbitrary bytes: shared by the libFuzzer
// target and the bounded run in the tests.
#pragma once

#include <cstddef>
#include <cstdint>

// Sets up the classes and silences the console; call once per process.
void FuzzBinaryReadInitialize();
// Reads the bytes as an object through a byte-array source and through a
// block-array source with a small block size and a read window chosen by the input.
void FuzzBinaryReadOneInput(const uint8_t* data, size_t size);
