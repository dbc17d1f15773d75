// The header that the heap allocators place just below each caller pointer:
// (size << 1) | padded, preceded by the pad byte count when padded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace AllocationHeader
{
typedef size_t Word;
const size_t kWordSize = sizeof(Word);
// Header plus worst-case pad for the default alignment of 16.
const size_t kBookkeepingBytes = 16 + kWordSize - 1;

// Raw bytes needed for (size, align); false when that cannot be represented.
inline bool RawSize(size_t size, size_t align, size_t& raw)
{
    if (size > SIZE_MAX - align - (kWordSize - 1))
        return false;
    raw = size + align + kWordSize - 1;
    return true;
}

// Bytes skipped at the raw start so that the caller's pointer is aligned.
inline size_t Pad(const void* raw, size_t align) { return (0 - reinterpret_cast<uintptr_t>(raw) - kWordSize) & (align - 1); }

inline Word& HeaderWord(const void* ptr) { return *reinterpret_cast<Word*>(reinterpret_cast<uintptr_t>(ptr) - kWordSize); }

// Writes the header into the raw block and returns the caller's pointer.
// No branch on the pad, whose presence follows the block's address and so is
// no better than a coin toss: with no pad, the pad word's store lands where
// the header goes next.
inline void* Write(void* raw, size_t size, size_t align)
{
    const size_t pad = Pad(raw, align);
    char* header = static_cast<char*>(raw) + pad;
    const bool padded = pad != 0;
    *reinterpret_cast<Word*>(header - (padded ? kWordSize : 0)) = pad;
    *reinterpret_cast<Word*>(header) = (static_cast<Word>(size) << 1) | Word(padded);
    return header + kWordSize;
}

inline size_t GetSize(const void* ptr) { return HeaderWord(ptr) >> 1; }

inline size_t GetPad(const void* ptr)
{
    if ((HeaderWord(ptr) & 1) == 0)
        return 0;
    return *reinterpret_cast<const Word*>(reinterpret_cast<uintptr_t>(ptr) - 2 * kWordSize);
}

inline void* GetRaw(const void* ptr)
{
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(ptr) - kWordSize - GetPad(ptr));
}
}
