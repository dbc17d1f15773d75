// The names of the animation graph's pins and well-known values (such as the
// gravity weight), each with its ID: the CRC-32 of the name, the same ID that
// value-array constants give their values.
#pragma once

#include <cstdint>

namespace kinemo
{
struct PinName
{
    uint32_t m_ID = 0;
    const char* m_Name = nullptr;
};

const uint32_t kPinNameCount = 103;
// The pins the runtime looks up by index.
const uint32_t kGravityWeightPin = 43;

// The table, built on the first call; safe from any thread.
const PinName* GetPinNameTable();
// The ID of an entry; 0 for an index past the table.
uint32_t PinNameID(uint32_t index);
}
