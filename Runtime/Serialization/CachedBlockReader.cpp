// The read cursor: block locking at boundaries, range checks against the source
// and the window, and resource-image access.
#include "Runtime/Serialization/CachedBlockReader.h"

#include <algorithm>
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Stands in for a block that the source could not give (past its end), so the
// cursor arithmetic never starts from null.
uint8_t gNoBlockData[4];

// Clamps to the largest size_t instead of wrapping, so a huge size gives an end that fails the
// range checks rather than a small one that passes.
size_t AddSaturated(size_t a, size_t b) { return a > static_cast<size_t>(-1) - b ? static_cast<size_t>(-1) : a + b; }
}

// Starts detached: with no source and kNoBlock, the destructor has nothing to unlock. Attach must
// run before any seek or read.
CachedBlockReader::CachedBlockReader()
    : m_Cursor(nullptr)
    , m_Begin(nullptr)
    , m_End(nullptr)
    , m_Source(nullptr)
    , m_Block(kNoBlock)
    , m_BlockSize(0)
    , m_BlockShift(-1)
    , m_WindowStart(0)
    , m_WindowEnd(0)
    , m_OutOfBounds(false)
    , m_ActiveResourceImage(nullptr)
{
}

// Releases the block only if Detach has not done so already. A reader that is still attached calls
// its source here, so the source must outlive it.
CachedBlockReader::~CachedBlockReader()
{
    if (m_Source != nullptr && m_Block != kNoBlock)
        UnlockCurrentBlock();
}

// Loads m_Block and sets the pointers for the fast paths. It relies on m_Source, m_BlockSize and
// m_WindowEnd being set, and leaves the cursor to the caller.
void CachedBlockReader::LockCurrentBlock()
{
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    m_Source->LockBlock(m_Block, &begin, &end);
    if (begin == nullptr)
        begin = end = gNoBlockData;
    // Never hand out bytes past the window: the next byte after it takes the slow, checked path.
    size_t blockStart = m_Block * m_BlockSize;
    // With 256-byte blocks and a window ending at 300, block 1 starts at 256 and exposes at most
    // 44 bytes. m_Begin stays at the block start, since GetPosition counts from there.
    if (m_WindowEnd <= blockStart)
        end = begin;
    else if (static_cast<size_t>(end - begin) > m_WindowEnd - blockStart)
        end = begin + (m_WindowEnd - blockStart);
    m_Begin = begin;
    m_End = end;
}

void CachedBlockReader::UnlockCurrentBlock() { m_Source->UnlockBlock(m_Block); }

// Does not release a block held from an earlier Attach, so call Detach first. The block size and
// window must be set before the lock, which uses both. A very large size saturates the window end,
// leaving the source length as the effective limit.
void CachedBlockReader::Attach(CacheReaderBase* source, size_t position, size_t size)
{
    m_Source = source;
    m_BlockSize = source->GetBlockSize();
    // Block sizes are powers of two in practice: a shift instead of a division per seek.
    m_BlockShift = m_BlockSize != 0 && (m_BlockSize & (m_BlockSize - 1)) == 0 ? __builtin_ctzll(m_BlockSize) : -1;
    m_Block = BlockOf(position);
    m_WindowStart = position;
    m_WindowEnd = AddSaturated(position, size);
    m_OutOfBounds = false;
    LockCurrentBlock();
    m_Cursor = m_Begin + (position - m_Block * m_BlockSize);
    // Flags a start position beyond the source at once, after the flag has been cleared above.
    CheckReadRange(position, 0);
}

size_t CachedBlockReader::Detach()
{
    size_t position = GetPosition();
    // Catches a cursor that Align moved past the window, as Align itself checks nothing.
    CheckReadRange(position, 0);
    UnlockCurrentBlock();
    m_Block = kNoBlock;
    return position;
}

void CachedBlockReader::ReportOutOfRange(size_t end, const char* relation, size_t limit)
{
    std::string name = m_Source->GetSourceName();
    LogCorruptedFile(
        FormatString("The file '%s' is corrupted! Remove it and launch norva again!\n[Position out of bounds! %zu %s %zu]",
                     name.c_str(), end, relation, limit),
        __LINE__);
    m_OutOfBounds = true;
}

// An end equal to a limit is valid, so a cursor may rest just after the last byte. One call can
// log more than one report, for instance when both the source and the window are exceeded.
void CachedBlockReader::CheckReadRange(size_t position, size_t size)
{
    // Tested once: a failed check sets the flag and the later checks still run.
    if (m_OutOfBounds)
        return;
    size_t end = AddSaturated(position, size);
    if (end > m_Source->GetSourceLength())
        ReportOutOfRange(end, ">", m_Source->GetSourceLength());
    if (end > m_WindowEnd)
        ReportOutOfRange(end, ">", m_WindowEnd);
    if (position < m_WindowStart)
        ReportOutOfRange(end, "<", m_WindowStart);
}

size_t CachedBlockReader::GetBytesLeftInWindow() const
{
    size_t position = GetPosition();
    return position < m_WindowEnd ? m_WindowEnd - position : 0;
}

// On a failed check the cursor and the locked block stay as they were. Once the flag is set, no
// seek has an effect until the next Attach.
void CachedBlockReader::Seek(size_t position)
{
    CheckReadRange(position, 0);
    if (m_OutOfBounds)
        return;
    size_t block = BlockOf(position);
    if (block != m_Block)
    {
        UnlockCurrentBlock();
        m_Block = block;
        LockCurrentBlock();
    }
    m_Cursor = m_Begin + (position - m_Block * m_BlockSize);
}

// Serves small reads from the current block. Larger ones are split into a head up to the block
// boundary, whole blocks copied directly, and a tail. With 256-byte blocks, 700 bytes at position
// 200 become 56, 512 and 132. A failed range check zeroes the whole destination and leaves the
// cursor in place.
void CachedBlockReader::Read(void* destination, size_t size)
{
    // The signed comparison matters: Align can leave the cursor past m_End, and the negative
    // difference then selects the slow path.
    if (m_End - m_Cursor >= static_cast<ptrdiff_t>(size))
    {
        std::memcpy(destination, m_Cursor, size);
        m_Cursor += size;
        return;
    }

    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t position = GetPosition();
    CheckReadRange(position, size);
    if (m_OutOfBounds)
    {
        std::memset(out, 0, size);
        return;
    }

    size_t inBlock = position % m_BlockSize;
    if (inBlock != 0)
    {
        size_t head = std::min(m_BlockSize - inBlock, size);
        ReadAcrossBlocks(out, head);
        out += head;
        size -= head;
        position += head;
    }

    // Whole blocks go straight from the source into the destination.
    size_t wholeBlocks = (std::min(m_Source->GetSourceLength(), position + size) - position) / m_BlockSize;
    if (wholeBlocks >= 1)
    {
        size_t bytes = wholeBlocks * m_BlockSize;
        m_Source->ReadRange(out, position, bytes);
        // Only the cursor moves, so it may now lie far beyond m_End while the old block stays
        // locked. GetPosition is still right, and the next slow read seeks to the proper block.
        m_Cursor += bytes;
        out += bytes;
        size -= bytes;
    }

    // Less than one block is left at this point.
    while (size > 0)
    {
        size_t piece = std::min(m_BlockSize, size);
        ReadAcrossBlocks(out, piece);
        out += piece;
        size -= piece;
    }
}

// Copies block by block, seeking at each boundary. A 4-byte value at position 254 with 256-byte
// blocks takes 2 bytes from block 0, seeks to 256, then takes 2 from block 1 and ends at 258.
void CachedBlockReader::ReadAcrossBlocks(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t position = GetPosition();
    CheckReadRange(position, size);
    if (m_OutOfBounds)
    {
        std::memset(out, 0, size);
        return;
    }
    // The cursor may sit at or past the end of the locked block, so bring in the block that really
    // holds this position.
    Seek(position);
    while (size > 0)
    {
        size_t available = m_End > m_Cursor ? static_cast<size_t>(m_End - m_Cursor) : 0;
        size_t piece = std::min(available, size);
        std::memcpy(out, m_Cursor, piece);
        out += piece;
        size -= piece;
        position += piece;
        // Only the last piece advances the cursor here; after the others, Seek places it from
        // position.
        if (size == 0)
        {
            m_Cursor += piece;
            break;
        }
        Seek(position);
        if (m_End == m_Cursor)
        {
            // The source gave a short block inside the checked range: no bytes to give.
            std::memset(out, 0, size);
            // Set without a log entry. Returning also ends a loop that could otherwise copy empty
            // pieces forever.
            m_OutOfBounds = true;
            return;
        }
    }
}

// Moves without touching the source while the target is in the block or exactly at its end. Past
// that, Seek checks the range and changes block: skipping 20 from offset 250 of a 256-byte block
// lands at offset 14 of the next.
void CachedBlockReader::Skip(size_t size)
{
    m_Cursor += size;
    if (m_Cursor > m_End)
        Seek(GetPosition());
}

const void* CachedBlockReader::FetchResourceImageData(size_t offset, size_t size)
{
    std::string name = m_Source != nullptr ? m_Source->GetSourceName() : std::string();
    if (m_ActiveResourceImage == nullptr)
    {
        ErrorString(std::string("Resource image for '") + name + "' couldn't be loaded!");
        return nullptr;
    }
    // Offsets come from the file: the range must lie inside the image's bytes.
    size_t imageSize = m_ActiveResourceImage->GetData() != nullptr ? m_ActiveResourceImage->GetSize() : 0;
    // Subtracting instead of adding avoids overflow in offset + size. For a 100-byte image, offset
    // 90 with size 20 fails because only 10 bytes remain. An image without data counts as size 0.
    if (offset > imageSize || size > imageSize - offset)
    {
        ErrorString(FormatString("Resource image for '%s' is out of range! [Requested %zu bytes at offset %zu, image size %zu]",
                                 name.c_str(), size, offset, imageSize));
        return nullptr;
    }
    // Points into the image's own bytes; no copy is made, so the pointer depends on the image
    // keeping them.
    return static_cast<const uint8_t*>(m_ActiveResourceImage->GetData()) + offset;
}

// Describes the range without checking it against the image. The path is empty when no image is
// active.
void CachedBlockReader::GetResourceImageStreamInfo(size_t offset, size_t size, StreamingInfo& out) const
{
    out.offset = offset;
    out.size = size;
    out.path = m_ActiveResourceImage != nullptr ? m_ActiveResourceImage->GetPath() : std::string();
}
