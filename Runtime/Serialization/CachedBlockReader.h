// The read cursor over a block-cached source: plain pointer arithmetic inside
// the current block, the source is called only at block boundaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Serialization/CacheReaderBase.h"
#include "Runtime/Serialization/ResourceImage.h"

class CachedBlockReader
{
public:
    enum : size_t
    {
        kNoBlock = static_cast<size_t>(-1)
    };

    CachedBlockReader();
    ~CachedBlockReader();
    CachedBlockReader(const CachedBlockReader&) = delete;
    CachedBlockReader& operator=(const CachedBlockReader&) = delete;

    // Binds the reader to the window [position, position + size) of the source.
    void Attach(CacheReaderBase* source, size_t position, size_t size);
    // Returns the absolute position reached and releases the block.
    size_t Detach();

    void Seek(size_t position);
    void Read(void* destination, size_t size);
    void Skip(size_t size);
    void ReadAcrossBlocks(void* destination, size_t size);
    // Reports a range outside the source or the window once, then every later slow read gives zeros.
    void CheckReadRange(size_t position, size_t size);

    // A fixed-size value: inline when it lies in the current block.
    template<class T>
    void ReadValue(T& value)
    {
        if (m_Cursor + sizeof(T) <= m_End)
        {
            std::memcpy(&value, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            ReadAcrossBlocks(&value, sizeof(T));
    }

    // Absolute position of the cursor.
    size_t GetPosition() const { return static_cast<size_t>(m_Cursor - m_Begin) + m_Block * m_BlockSize; }
    // Bytes the current block still holds for the cursor (0 when past it).
    size_t GetBytesLeftInBlock() const { return m_End > m_Cursor ? static_cast<size_t>(m_End - m_Cursor) : 0; }
    // Bytes between the cursor and the end of the window (0 when past it).
    size_t GetBytesLeftInWindow() const;
    // Next 4-byte boundary counted from the block start (blocks are multiples of 4).
    void Align() { m_Cursor = m_Begin + ((static_cast<size_t>(m_Cursor - m_Begin) + 3) & ~static_cast<size_t>(3)); }

    bool IsOutOfRange() const { return m_OutOfBounds; }
    CacheReaderBase* GetSource() const { return m_Source; }

    // Resource images of the file being read; a class selects the active one around a field.
    void SetResourceImageSet(const ResourceImageSet& images) { m_ResourceImages = images; }
    void SetActiveResourceImage(ResourceImageKind kind) { m_ActiveResourceImage = m_ResourceImages.images[kind]; }
    void ClearActiveResourceImage() { m_ActiveResourceImage = nullptr; }
    ResourceImage* GetActiveResourceImage() const { return m_ActiveResourceImage; }
    // The bytes [offset, offset + size) of the active image; null with an error when
    // there is no active image or the range does not lie inside it.
    const void* FetchResourceImageData(size_t offset, size_t size);
    void GetResourceImageStreamInfo(size_t offset, size_t size, StreamingInfo& out) const;

private:
    size_t BlockOf(size_t position) const { return m_BlockShift >= 0 ? position >> m_BlockShift : position / m_BlockSize; }
    void LockCurrentBlock();
    void UnlockCurrentBlock();
    void ReportOutOfRange(size_t end, const char* relation, size_t limit);

    uint8_t* m_Cursor;
    uint8_t* m_Begin;
    uint8_t* m_End;
    CacheReaderBase* m_Source;
    size_t m_Block;
    size_t m_BlockSize;
    int m_BlockShift; // log2 of the block size, or -1 when it is no power of two
    size_t m_WindowStart;
    size_t m_WindowEnd;
    bool m_OutOfBounds;
    ResourceImage* m_ActiveResourceImage;
    ResourceImageSet m_ResourceImages;
};
