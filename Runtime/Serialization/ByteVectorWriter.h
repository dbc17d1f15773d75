// A write offset over a growable byte vector (streams of the legacy multiplayer layer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ByteVectorWriter
{
public:
    explicit ByteVectorWriter(std::vector<uint8_t>& bytes, size_t offset = 0)
        : m_Bytes(&bytes)
        , m_Offset(offset)
    {
    }

    // 32-bit length then the bytes, no terminator and no alignment; grows the
    // vector (zero-filled) to exactly what is needed when it is too short.
    void WriteString(const std::string& text);

    size_t GetOffset() const { return m_Offset; }

private:
    std::vector<uint8_t>* m_Bytes;
    size_t m_Offset;
};
