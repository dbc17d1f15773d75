// Two-Level Segregated Fit allocator over one memory block. Block sizes keep two
// flag bits: the block is free, the previous physical block is free.
#include "Runtime/Core/Memory/TLSF.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
// The word size sets the granule: 4 bytes on 32-bit hosts, 8 on 64-bit ones.
const int kAlignSizeLog2 = sizeof(void*) == 8 ? 3 : 2;
const size_t kAlignSize = size_t(1) << kAlignSizeLog2;
const int kSlIndexCountLog2 = 5;
const int kSlIndexCount = 1 << kSlIndexCountLog2;
const int kFlIndexMax = 30;
const int kFlIndexShift = kSlIndexCountLog2 + kAlignSizeLog2;
// On 64-bit hosts the shift is 8, which gives 30 - 8 + 1 = 23 first-level classes; class 0 takes
// every size below 256.
const int kFlIndexCount = kFlIndexMax - kFlIndexShift + 1;
const size_t kSmallBlockSize = size_t(1) << kFlIndexShift;

// Neighbouring headers overlap: prevPhysBlock occupies the last word of the previous block's
// payload, and the two links occupy the first two words of this block's own payload. Writing one
// of them at the wrong time lands in caller data.
struct BlockHeader
{
    BlockHeader* prevPhysBlock; // valid only while the previous block is free
    size_t size;                // payload bytes | flag bits
    BlockHeader* nextFree;      // free-list links, valid only while free
    BlockHeader* prevFree;
};

// Payload sizes are multiples of 4 or 8, which leaves the two low bits of the size word for these
// flags.
const size_t kFreeBit = 1;
const size_t kPrevFreeBit = 2;
// The caller sees only the size word; the back pointer lives in the previous block.
const size_t kBlockHeaderOverhead = sizeof(size_t);
const size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
// A free block must have room for its two links and for the next block's back pointer: 32 - 8 = 24
// bytes on 64-bit hosts.
const size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
const size_t kBlockSizeMax = size_t(1) << kFlIndexMax;
const size_t kPoolOverhead = 2 * kBlockHeaderOverhead;

// A slBitmap bit is set exactly while its list has blocks, and a flBitmap bit exactly while that
// class's slBitmap word is non-zero. The search relies on both, so every list change must keep
// them in step.
struct Control
{
    BlockHeader blockNull; // empty lists point here
    unsigned int flBitmap;
    unsigned int slBitmap[kFlIndexCount];
    BlockHeader* blocks[kFlIndexCount][kSlIndexCount];
};

static_assert(sizeof(Control) % kAlignSize == 0, "the first block must start aligned");

const size_t kPoolSizeMin = kBlockSizeMin + kPoolOverhead + sizeof(Control);
const size_t kPoolSizeMax = kBlockSizeMax + kPoolOverhead + sizeof(Control);

// The result is undefined for zero, so the word must be known to have a bit set.
inline int Ffs(unsigned int word) { return __builtin_ctz(word); }
// Index of the highest set bit: 9 for 1000. Zero is undefined here too.
inline int Fls(size_t size) { return int(sizeof(size_t) * 8 - 1) - __builtin_clzl(size); }

inline size_t BlockSize(const BlockHeader* block) { return block->size & ~(kFreeBit | kPrevFreeBit); }
inline void SetSize(BlockHeader* block, size_t size) { block->size = size | (block->size & (kFreeBit | kPrevFreeBit)); }
// Only the end sentinel, of size 0, is smaller than one granule.
inline bool IsLast(const BlockHeader* block) { return BlockSize(block) < kAlignSize; }
inline bool IsFree(const BlockHeader* block) { return (block->size & kFreeBit) != 0; }
inline void SetFree(BlockHeader* block) { block->size |= kFreeBit; }
inline void SetUsed(BlockHeader* block) { block->size &= ~kFreeBit; }
inline bool IsPrevFree(const BlockHeader* block) { return (block->size & kPrevFreeBit) != 0; }
inline void SetPrevFree(BlockHeader* block) { block->size |= kPrevFreeBit; }
inline void SetPrevUsed(BlockHeader* block) { block->size &= ~kPrevFreeBit; }

inline BlockHeader* FromPtr(const void* ptr)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) - kBlockStartOffset);
}
inline void* ToPtr(BlockHeader* block) { return reinterpret_cast<char*>(block) + kBlockStartOffset; }
inline BlockHeader* OffsetToBlock(void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(static_cast<char*>(ptr) + offset);
}
// The block's prevPhysBlock falls on the last word of Control, which is a list head. Its
// previous-free bit must therefore stay clear, or MergePrev would follow that word as a back
// pointer.
inline BlockHeader* FirstBlock(void* pool) { return OffsetToBlock(pool, ptrdiff_t(sizeof(Control) - kBlockHeaderOverhead)); }

// The next header starts one word before this payload ends, which puts its size word right behind
// the payload. Not for the sentinel, which has no next block.
inline BlockHeader* BlockNext(BlockHeader* block)
{
    return OffsetToBlock(ToPtr(block), ptrdiff_t(BlockSize(block) - kBlockHeaderOverhead));
}

// Overwrites the last word of the block's payload, so that word must no longer hold caller data.
inline BlockHeader* LinkNext(BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    next->prevPhysBlock = block;
    return next;
}

inline void MarkAsFree(BlockHeader* block)
{
    BlockHeader* next = LinkNext(block);
    SetPrevFree(next);
    SetFree(block);
}

inline void MarkAsUsed(BlockHeader* block)
{
    // The back pointer in the next block is left stale; the cleared bit is what keeps it from
    // being read.
    SetPrevUsed(BlockNext(block));
    SetUsed(block);
}

inline size_t AdjustRequestSize(size_t size)
{
    // Zero is the failure answer. Testing the range first also keeps the rounding below from
    // overflowing. On 64-bit hosts a request of 1 becomes 24 and one of 100 becomes 104.
    if (size == 0 || size >= kBlockSizeMax)
        return 0;
    size_t aligned = (size + kAlignSize - 1) & ~(kAlignSize - 1);
    return std::max(aligned, kBlockSizeMin);
}

// A pool may hold one block of exactly the largest size; it joins the top list.
inline void MappingInsert(size_t size, int& fl, int& sl)
{
    // Small lists are one granule apart, so each holds a single size: on 64-bit hosts 40 maps to
    // fl 0, sl 40 / 8 = 5.
    if (size < kSmallBlockSize)
    {
        fl = 0;
        sl = int(size / (kSmallBlockSize / kSlIndexCount));
        return;
    }
    int top = Fls(size);
    // Each class spans one power of two, cut into 32 equal lists. On 64-bit hosts 1000 has top bit
    // 9, so fl = 9 - 7 = 2, and sl = (1000 >> 4) ^ 32 = 30, the list for 992 to 1007.
    fl = top - (kFlIndexShift - 1);
    sl = int((size >> (top - kSlIndexCountLog2)) ^ (size_t(1) << kSlIndexCountLog2));
    if (fl >= kFlIndexCount)
    {
        fl = kFlIndexCount - 1;
        sl = kSlIndexCount - 1;
    }
}

// Rounds up to the next list boundary so that every block of the found list fits.
inline bool MappingSearch(size_t size, int& fl, int& sl)
{
    // A request of 1000 becomes 1015 and maps to sl 31, whose blocks have 1008 bytes or more. List
    // 30 could hold a block of 992, too small. Skipping it may pass over a block that would fit,
    // but saves walking the list.
    if (size >= (size_t(1) << kSlIndexCountLog2))
        size += (size_t(1) << (Fls(size) - kSlIndexCountLog2)) - 1;
    // Rounding can push a request just under the maximum up to this limit; it then fails even if
    // the pool holds one block of the largest size.
    if (size >= kBlockSizeMax)
        return false;
    MappingInsert(size, fl, sl);
    return true;
}

// Looks first in the wanted class at sl and above, then takes the smallest non-empty list of a
// higher class. The fl and sl of the list found go back to the caller, who needs them to unlink
// the block.
BlockHeader* SearchSuitableBlock(Control* control, int& fl, int& sl)
{
    unsigned int slMap = control->slBitmap[fl] & (~0u << sl);
    if (slMap == 0)
    {
        // Shifting a 32-bit word by 32 would be undefined, hence the test.
        unsigned int flMap = fl + 1 < 32 ? control->flBitmap & (~0u << (fl + 1)) : 0;
        if (flMap == 0)
            return nullptr;
        fl = Ffs(flMap);
        // A set flBitmap bit guarantees a non-zero word here, so Ffs gets a valid argument.
        slMap = control->slBitmap[fl];
    }
    sl = Ffs(slMap);
    return control->blocks[fl][sl];
}

// Here fl and sl must name the list the block is on. At either end of a list the neighbour is
// blockNull, which absorbs the link writes without a null test.
void RemoveFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[fl][sl] == block)
    {
        control->blocks[fl][sl] = next;
        if (next == &control->blockNull)
        {
            control->slBitmap[fl] &= ~(1u << sl);
            if (control->slBitmap[fl] == 0)
                control->flBitmap &= ~(1u << fl);
        }
    }
}

// The new block becomes the head, so the most recently freed block of a list is reused first.
void InsertFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* current = control->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = &control->blockNull;
    current->prevFree = block;
    control->blocks[fl][sl] = block;
    control->flBitmap |= 1u << fl;
    control->slBitmap[fl] |= 1u << sl;
}

// Finds the list from the current size, so it must run before that size changes.
void BlockRemove(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), fl, sl);
    RemoveFreeBlock(control, block, fl, sl);
}

void BlockInsert(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), fl, sl);
    InsertFreeBlock(control, block, fl, sl);
}

// The remainder needs its own size word plus a minimal payload: 8 + 24 = 32 bytes beyond the
// request on 64-bit hosts.
inline bool CanSplit(const BlockHeader* block, size_t size) { return BlockSize(block) >= sizeof(BlockHeader) + size; }

// Cutting 104 bytes off a block of 1000 leaves a remainder of 1000 - 112 = 888 on 64-bit hosts.
// The remainder is marked free but is not on any list yet; the caller inserts it.
BlockHeader* Split(BlockHeader* block, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(ToPtr(block), ptrdiff_t(size - kBlockHeaderOverhead));
    size_t remainSize = BlockSize(block) - (size + kBlockHeaderOverhead);
    remaining->size = remainSize;
    SetSize(block, size);
    MarkAsFree(remaining);
    return remaining;
}

BlockHeader* Absorb(BlockHeader* prev, BlockHeader* block)
{
    // Adding a multiple of the granule leaves prev's flag bits as they were. The absorbed block's
    // size word becomes payload.
    prev->size += BlockSize(block) + kBlockHeaderOverhead;
    LinkNext(prev);
    return prev;
}

BlockHeader* MergePrev(Control* control, BlockHeader* block)
{
    if (IsPrevFree(block))
    {
        // The back pointer is valid only because the flag was just tested.
        BlockHeader* prev = block->prevPhysBlock;
        BlockRemove(control, prev);
        block = Absorb(prev, block);
    }
    return block;
}

BlockHeader* MergeNext(Control* control, BlockHeader* block)
{
    // At the end of the pool this is the sentinel, which is never free, so merging stops there.
    BlockHeader* next = BlockNext(block);
    if (IsFree(next))
    {
        BlockRemove(control, next);
        block = Absorb(block, next);
    }
    return block;
}

// The block was just taken off a free list; give back what the request does not need.
void TrimFree(Control* control, BlockHeader* block, size_t size)
{
    if (CanSplit(block, size))
    {
        BlockHeader* remaining = Split(block, size);
        LinkNext(block);
        // The front part still counts as free at this point; MarkAsUsed in PrepareUsed clears the
        // bit again.
        SetPrevFree(remaining);
        BlockInsert(control, remaining);
    }
}

// Gives back the tail of a block that stays in use. Unlike in TrimFree, the block behind it may be
// free, so the remainder is merged with it before insertion.
void TrimUsed(Control* control, BlockHeader* block, size_t size)
{
    if (CanSplit(block, size))
    {
        BlockHeader* remaining = Split(block, size);
        SetPrevUsed(remaining);
        remaining = MergeNext(control, remaining);
        BlockInsert(control, remaining);
    }
}

// Expects a block already taken off its list; a null block passes through as a failed allocation.
void* PrepareUsed(Control* control, BlockHeader* block, size_t size)
{
    if (block == nullptr)
        return nullptr;
    TrimFree(control, block, size);
    MarkAsUsed(block);
    return ToPtr(block);
}

void DefaultWalker(void* ptr, size_t size, int used, void*)
{
    printf("\t%p %s size: %x (%p)\n", ptr, used ? "used" : "free", static_cast<unsigned int>(size),
           static_cast<void*>(FromPtr(ptr)));
}

// State carried from block to block during the walk: whether the last block was free, and the
// errors counted as negative numbers.
struct Integrity
{
    bool prevFree = false;
    int status = 0;
};

void IntegrityWalker(void* ptr, size_t size, int, void* user)
{
    Integrity* integrity = static_cast<Integrity*>(user);
    BlockHeader* block = FromPtr(ptr);
    if (IsPrevFree(block) != integrity->prevFree)
        --integrity->status;
    if (size != BlockSize(block))
        --integrity->status;
    integrity->prevFree = IsFree(block);
}
}

tlsf_pool tlsf_create(void* mem, size_t size)
{
    size_t rounded = size & ~(kAlignSize - 1);
    if (rounded < kPoolSizeMin || rounded > kPoolSizeMax)
    {
        printf("tlsf_create: Pool size must be between %u and %u bytes.\n", static_cast<unsigned int>(kPoolSizeMin),
               static_cast<unsigned int>(kPoolSizeMax));
        return nullptr;
    }

    Control* control = static_cast<Control*>(mem);
    control->blockNull.nextFree = &control->blockNull;
    control->blockNull.prevFree = &control->blockNull;
    control->flBitmap = 0;
    for (int fl = 0; fl < kFlIndexCount; ++fl)
    {
        control->slBitmap[fl] = 0;
        for (int sl = 0; sl < kSlIndexCount; ++sl)
            control->blocks[fl][sl] = &control->blockNull;
    }

    BlockHeader* block = FirstBlock(mem);
    // On 64-bit hosts Control takes 6016 bytes, so a pool of 1048576 starts as one free block of
    // 1048576 - 16 - 6016 = 1042544.
    block->size = rounded - kPoolOverhead - sizeof(Control);
    SetFree(block);
    SetPrevUsed(block);
    BlockInsert(control, block);

    // The sentinel's size word fills the last word of the rounded pool. Being used and of size 0,
    // it stops both merging and heap walks.
    BlockHeader* sentinel = LinkNext(block);
    sentinel->size = 0;
    SetUsed(sentinel);
    SetPrevFree(sentinel);
    return mem;
}

void tlsf_destroy(tlsf_pool) {}

void* tlsf_malloc(tlsf_pool pool, size_t size)
{
    Control* control = static_cast<Control*>(pool);
    size_t adjusted = AdjustRequestSize(size);
    int fl, sl;
    if (adjusted == 0 || !MappingSearch(adjusted, fl, sl))
        return nullptr;
    BlockHeader* block = SearchSuitableBlock(control, fl, sl);
    if (block == nullptr || !CanSplit(block, adjusted))
    {
        // The block is too small to split, so it is handed out whole and TrimFree inside
        // PrepareUsed changes nothing.
        if (block != nullptr)
            RemoveFreeBlock(control, block, fl, sl);
        return PrepareUsed(control, block, adjusted);
    }
    // Carving a large block mostly leaves a remainder of the same list: it
    // then takes the block's place at the list's head, bitmaps untouched.
    BlockHeader* next = block->nextFree;
    BlockHeader* prev = block->prevFree;
    // Split leaves the block's own links intact: a request has at least 24 bytes on 64-bit hosts,
    // the links use the first 16, and the remainder's header begins in the last 8.
    BlockHeader* remaining = Split(block, adjusted);
    LinkNext(block);
    SetPrevFree(remaining);
    int remainingFl, remainingSl;
    MappingInsert(BlockSize(remaining), remainingFl, remainingSl);
    if (remainingFl == fl && remainingSl == sl)
    {
        remaining->nextFree = next;
        remaining->prevFree = prev;
        next->prevFree = remaining;
        prev->nextFree = remaining;
        control->blocks[fl][sl] = remaining;
    }
    else
    {
        // The list indexes from the search are used because the block's size has already shrunk
        // and would map to another list.
        RemoveFreeBlock(control, block, fl, sl);
        InsertFreeBlock(control, remaining, remainingFl, remainingSl);
    }
    MarkAsUsed(block);
    return ToPtr(block);
}

void tlsf_free(tlsf_pool pool, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* control = static_cast<Control*>(pool);
    BlockHeader* block = FromPtr(ptr);
    // Marking comes first so that the following block gets its flag and back pointer even when
    // nothing merges. After both merges no two free blocks are neighbours, which tlsf_check
    // verifies.
    MarkAsFree(block);
    block = MergePrev(control, block);
    block = MergeNext(control, block);
    BlockInsert(control, block);
}

void* tlsf_realloc(tlsf_pool pool, void* ptr, size_t size)
{
    Control* control = static_cast<Control*>(pool);
    if (ptr != nullptr && size == 0)
    {
        tlsf_free(pool, ptr);
        return nullptr;
    }
    if (ptr == nullptr)
        return tlsf_malloc(pool, size);

    BlockHeader* block = FromPtr(ptr);
    BlockHeader* next = BlockNext(block);
    size_t currentSize = BlockSize(block);
    // Growing in place also gains the neighbour's size word: 104 bytes with a free neighbour of
    // 200 can reach 312 on 64-bit hosts. The sum counts only if that neighbour is free.
    size_t combined = currentSize + BlockSize(next) + kBlockHeaderOverhead;
    size_t adjusted = AdjustRequestSize(size);
    // A request the pool can never hold must not be taken for a shrink.
    if (adjusted == 0)
        return nullptr;

    if (adjusted > currentSize && (!IsFree(next) || adjusted > combined))
    {
        // The old block is released only after the copy, so a failed allocation leaves the
        // caller's data untouched.
        void* moved = tlsf_malloc(pool, size);
        if (moved != nullptr)
        {
            memcpy(moved, ptr, std::min(currentSize, size));
            tlsf_free(pool, ptr);
        }
        return moved;
    }

    if (adjusted > currentSize)
    {
        MergeNext(control, block);
        // The block behind the absorbed neighbour still has its previous-free bit set and must
        // learn that a used block now precedes it.
        MarkAsUsed(block);
    }
    // Serves shrinking as well as growth that took in more than was needed.
    TrimUsed(control, block, adjusted);
    return ptr;
}

int tlsf_check(tlsf_pool pool)
{
    Control* control = static_cast<Control*>(pool);
    int status = 0;
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        for (int j = 0; j < kSlIndexCount; ++j)
        {
            const bool flMap = (control->flBitmap & (1u << i)) != 0;
            const unsigned int slList = control->slBitmap[i];
            const bool slMap = (slList & (1u << j)) != 0;
            BlockHeader* block = control->blocks[i][j];

            if (!flMap && slMap)
                --status;
            if (!slMap)
            {
                if (block != &control->blockNull)
                    --status;
                continue;
            }
            if (slList == 0)
                --status;
            if (block == &control->blockNull)
                --status;

            for (; block != &control->blockNull; block = block->nextFree)
            {
                if (!IsFree(block))
                    --status;
                // A free block beside another free one, on either side, means a merge was missed.
                if (IsPrevFree(block))
                    --status;
                if (IsFree(BlockNext(block)))
                    --status;
                if (!IsPrevFree(BlockNext(block)))
                    --status;
                if (BlockSize(block) < kBlockSizeMin)
                    --status;
                int fl, sl;
                // A block filed under the wrong list could be handed out for a request it cannot
                // hold.
                MappingInsert(BlockSize(block), fl, sl);
                if (fl != i || sl != j)
                    --status;
            }
        }
    }

    // The lists show free blocks only; this walk in address order also checks the flags of used
    // ones. It starts with prevFree false because nothing precedes the first block.
    Integrity integrity;
    tlsf_walk_heap(pool, IntegrityWalker, &integrity);
    return status + integrity.status;
}

void tlsf_walk_heap(tlsf_pool pool, tlsf_walker walker, void* user)
{
    if (walker == nullptr)
        walker = DefaultWalker;
    // The step to the next block reads this block's size after the walker returns, so a walker
    // must not allocate, free or resize blocks of this pool.
    for (BlockHeader* block = FirstBlock(pool); !IsLast(block); block = BlockNext(block))
        walker(ToPtr(block), BlockSize(block), !IsFree(block), user);
}

// tlsf_block_size (inline in the header) reads the size word just below the payload.
static_assert(kBlockStartOffset - offsetof(BlockHeader, size) == sizeof(size_t) && (kFreeBit | kPrevFreeBit) == 3,
              "the header's block size reader matches the block layout");
size_t tlsf_pool_size_min() { return kPoolSizeMin; }
size_t tlsf_pool_size_max() { return kPoolSizeMax; }
size_t tlsf_block_size_min() { return kBlockSizeMin; }
size_t tlsf_block_size_max() { return kBlockSizeMax; }
size_t tlsf_control_size() { return sizeof(Control); }
size_t tlsf_pool_overhead() { return kPoolOverhead; }
