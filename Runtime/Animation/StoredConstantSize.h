// Assets that store a Kinemo constant store its block size first and reserve
// one block of it before the constant is read; a size beyond the bytes still
// to read cannot be a real constant and reserves nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include "Runtime/Animation/Kinemo/KinemoAllocators.h"
#include "Runtime/Animation/Kinemo/KinemoTransfer.h"

class BinaryReadTransfer;

// Bytes left for the reader (the window and the source both bound it).
size_t BytesLeftToRead(BinaryReadTransfer& transfer);

// The constant field of such an asset, read or written in the owner's blocks:
// a missing constant is first made there by makeDefault (after the bounded
// reservation when reading), then completed by ensureRecords; without memory
// for it the stream is still consumed on a scratch. True when the walk found
// the stored records malformed.
template<class Constant, class TransferFunction, class MakeDefault, class EnsureRecords>
bool TransferOwnedConstant(TransferFunction& transfer, Constant*& constant, uint32_t& size,
                           kinemo::memory::ChainedAllocator& allocator, const char* name, MakeDefault makeDefault,
                           EnsureRecords ensureRecords)
{
    if (constant == nullptr)
    {
        if constexpr (TransferFunction::IsReading())
        {
            // The reservation only gathers the constant in one block.
            if (size > BytesLeftToRead(transfer))
                size = 0;
        }
        if (size != 0)
            allocator.Reserve(size);
        constant = makeDefault(allocator);
    }
    kinemo::TransferAllocatorScope scope(allocator);
    if (constant != nullptr)
    {
        ensureRecords(*constant, allocator);
        transfer.Transfer(*constant, name);
    }
    else
    {
        Constant scratch;
        transfer.Transfer(scratch, name);
    }
    return scope.IsMalformed();
}
