// Test support: little-endian reads of a serialized binary form, written from
// the format's description rather than through the engine's readers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct LittleEndianReader
{
    const std::vector<uint8_t>& bytes;
    size_t at = 0;

    template<class T>
    T Read()
    {
        T value{};
        EXPECT_LE(at + sizeof(T), bytes.size());
        if (at + sizeof(T) <= bytes.size())
            std::memcpy(&value, bytes.data() + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    // A 32-bit length, the characters, then alignment to 4 bytes.
    std::string ReadString()
    {
        const int32_t length = Read<int32_t>();
        std::string text;
        if (length > 0 && at + size_t(length) <= bytes.size())
            text.assign(reinterpret_cast<const char*>(bytes.data() + at), size_t(length));
        at += size_t(length);
        Align();
        return text;
    }
    void Align() { at = (at + 3) & ~size_t(3); }
};
