// Test support for fuzz entries that reach deep records by changing a valid
// stored form rather than by building one from nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Patches over the bytes: three input bytes each, a little-endian offset into
// them (modulo their length) and the byte to put there; two bytes left over
// cut them at that offset.
inline std::vector<uint8_t> PatchedBytes(std::vector<uint8_t> bytes, const uint8_t* data, size_t size)
{
    size_t at = 0;
    for (; at + 3 <= size && !bytes.empty(); at += 3)
        bytes[(size_t(data[at]) | size_t(data[at + 1]) << 8) % bytes.size()] = data[at + 2];
    if (size - at == 2)
        bytes.resize(std::min(bytes.size(), size_t(data[at]) | size_t(data[at + 1]) << 8));
    return bytes;
}
