// How values sit in the device command stream: each at a 4-byte boundary (or
// its own alignment when that is larger, as for records holding pointers), a
// single byte or a byte block of variable length at the next byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Core/Threads/StreamRingBuffer.h"

namespace CommandStream
{
template<class T>
constexpr size_t AlignmentOf()
{
    return alignof(T) < 4 ? 4 : alignof(T);
}

template<class T>
inline void Write(StreamRingBuffer& stream, const T& value)
{
    if (void* p = stream.GetWriteDataPointer(sizeof(T), AlignmentOf<T>()))
        std::memcpy(p, &value, sizeof(T));
}

inline void WriteByte(StreamRingBuffer& stream, uint8_t value)
{
    if (void* p = stream.GetWriteDataPointer(1, 1))
        std::memcpy(p, &value, 1);
}

// Room for count values of T; null only when the stream refused (reported).
template<class T>
inline T* Reserve(StreamRingBuffer& stream, size_t count = 1)
{
    return static_cast<T*>(stream.GetWriteDataPointer(sizeof(T) * count, AlignmentOf<T>()));
}

// A block at the next byte.
inline uint8_t* ReserveBytes(StreamRingBuffer& stream, size_t size)
{
    return static_cast<uint8_t*>(stream.GetWriteDataPointer(size, 1));
}

inline void WriteBytes(StreamRingBuffer& stream, const void* data, size_t size)
{
    if (size == 0)
        return;
    if (uint8_t* p = ReserveBytes(stream, size))
        std::memcpy(p, data, size);
}

// The reading side: values in place (valid until the reader commits) or copied.
// A read the stream cannot serve marks the reader failed and answers zeros, so
// a command never works on bytes that are not its own.
class Reader
{
public:
    explicit Reader(StreamRingBuffer& stream)
        : m_Stream(stream)
    {
    }

    template<class T>
    T Read()
    {
        T value{};
        if (const void* p = Take(sizeof(T), AlignmentOf<T>()))
            std::memcpy(&value, p, sizeof(T));
        return value;
    }
    uint8_t ReadByte()
    {
        uint8_t value = 0;
        if (const void* p = Take(1, 1))
            value = *static_cast<const uint8_t*>(p);
        return value;
    }
    // count values of T in place; null after a failure.
    template<class T>
    const T* ReadInPlace(size_t count = 1)
    {
        return static_cast<const T*>(Take(sizeof(T) * count, AlignmentOf<T>()));
    }
    const uint8_t* ReadBytes(size_t size) { return static_cast<const uint8_t*>(Take(size, 1)); }

    bool Failed() const { return m_Failed; }
    void Fail() { m_Failed = true; }
    StreamRingBuffer& GetStream() { return m_Stream; }

private:
    const void* Take(size_t size, size_t alignment)
    {
        if (m_Failed)
            return nullptr;
        const void* p = m_Stream.GetReadDataPointer(size, alignment);
        if (p == nullptr && size != 0)
            m_Failed = true;
        return p;
    }

    StreamRingBuffer& m_Stream;
    bool m_Failed = false;
};
}
