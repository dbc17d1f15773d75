// A sink over owned 256-byte blocks.
#include "Runtime/Serialization/BlockMemoryCacheWriter.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

// Keeps written data in separately allocated blocks that grow on demand and are freed with the
// object. Growing the list moves only the pointers, so a locked block's address stays valid.
BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label)
    : m_Size(0)
    , m_LockCount(0)
    , m_Label(label)
{
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (uint8_t* block : m_Blocks)
        NORVA_FREE(m_Label, block);
}

int BlockMemoryCacheWriter::LockBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    while (m_Blocks.size() < block + 1)
        m_Blocks.push_back(static_cast<uint8_t*>(NORVA_MALLOC(m_Label, kBlockSize)));
    *begin = m_Blocks[block];
    *end = *begin + kBlockSize;
    return ++m_LockCount;
}

bool BlockMemoryCacheWriter::FinishWriting(size_t finalSize)
{
    m_Size = finalSize;
    // The extra block matches the writer, which holds the block of the next byte: 256 bytes keep 2
    // blocks, and so do 300.
    size_t keep = finalSize / kBlockSize + 1;
    while (m_Blocks.size() > keep)
    {
        NORVA_FREE(m_Label, m_Blocks.back());
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < keep)
        m_Blocks.push_back(static_cast<uint8_t*>(NORVA_MALLOC(m_Label, kBlockSize)));
    return true;
}
