// The write cursor: block changes at boundaries, always holding the block of the next byte.
#include "Runtime/Serialization/CachedBlockWriter.h"

#include <algorithm>

// Copies bytes into the sink's locked block and moves to the next block as soon as one is full, so
// the cursor never rests at a block's end. Attach comes first, then the writes, then Finish, which
// passes the total size to the sink. The position is derived from the block index and the cursor's
// offset in the block.
CachedBlockWriter::CachedBlockWriter()
    : m_Cursor(nullptr)
    , m_Begin(nullptr)
    , m_End(nullptr)
    , m_Block(0)
    , m_Sink(nullptr)
{
}

void CachedBlockWriter::Attach(CacheWriterBase* sink)
{
    m_Sink = sink;
    m_Block = 0;
    m_Sink->LockBlock(m_Block, &m_Begin, &m_End);
    m_Cursor = m_Begin;
}

void CachedBlockWriter::Write(const void* source, size_t size)
{
    // Strictly less: a write that exactly fills the block must take the slow path, which locks the
    // next one.
    if (m_Cursor + size < m_End)
    {
        std::memcpy(m_Cursor, source, size);
        m_Cursor += size;
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    size_t blockSize = m_Sink->GetBlockSize();
    while (size > 0)
    {
        size_t piece = std::min(blockSize, size);
        WriteAcrossBlocks(in, piece);
        in += piece;
        size -= piece;
    }
}

void CachedBlockWriter::WriteAcrossBlocks(const void* source, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (true)
    {
        size_t piece = std::min(static_cast<size_t>(m_End - m_Cursor), size);
        std::memcpy(m_Cursor, in, piece);
        m_Cursor += piece;
        in += piece;
        size -= piece;
        // Tested before the size, so filling a block with the last byte still moves on. Four bytes
        // at offset 252 of a 256-byte block leave the cursor at the start of the next block.
        if (m_Cursor == m_End)
        {
            m_Sink->UnlockBlock(m_Block);
            ++m_Block;
            m_Sink->LockBlock(m_Block, &m_Begin, &m_End);
            m_Cursor = m_Begin;
        }
        if (size == 0)
            return;
    }
}

size_t CachedBlockWriter::GetPosition() const
{
    return static_cast<size_t>(m_Cursor - m_Begin) + m_Block * m_Sink->GetBlockSize();
}

bool CachedBlockWriter::Finish()
{
    // Taken before FinishWriting, which may free blocks.
    size_t position = GetPosition();
    m_Sink->UnlockBlock(m_Block);
    return m_Sink->FinishWriting(position);
}
