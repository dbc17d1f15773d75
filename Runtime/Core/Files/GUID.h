// Globally unique identifiers: 16 bytes kept as four 32-bit words.
#pragma once

#include <cstdint>
#include <string>

struct NorvaGUID
{
    uint32_t data[4];
};

// A random (version 4) UUID; the words hold its bytes in the order generated.
NorvaGUID CreateGUID();
// 32 lower-case hex digits: per word, its nibbles from the lowest to the highest.
std::string GUIDToString(const NorvaGUID& guid);
std::string GUIDToString(const uint32_t data[4]);
