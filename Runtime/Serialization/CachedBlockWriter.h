// The write cursor over a block-cached sink; the sink is called only at block boundaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Serialization/CacheReaderBase.h"

class CachedBlockWriter
{
public:
    CachedBlockWriter();
    CachedBlockWriter(const CachedBlockWriter&) = delete;
    CachedBlockWriter& operator=(const CachedBlockWriter&) = delete;

    // Block 0 locked, cursor at its start.
    void Attach(CacheWriterBase* sink);
    void Write(const void* source, size_t size);
    void WriteAcrossBlocks(const void* source, size_t size);
    // Unlocks the current block and finishes the sink at the current position.
    bool Finish();

    // A fixed-size value: inline when it ends strictly before the block end.
    template<class T>
    void WriteValue(const T& value)
    {
        if (m_Cursor + sizeof(T) < m_End)
        {
            std::memcpy(m_Cursor, &value, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            WriteAcrossBlocks(&value, sizeof(T));
    }

    size_t GetPosition() const;
    CacheWriterBase* GetSink() const { return m_Sink; }

private:
    uint8_t* m_Cursor;
    uint8_t* m_Begin;
    uint8_t* m_End;
    size_t m_Block;
    CacheWriterBase* m_Sink;
};
