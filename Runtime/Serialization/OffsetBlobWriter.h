// The offset blob writer: builds one contiguous block in which pointers are stored
// as distances from the pointer field to its target, so the block can be copied
// byte for byte. A data type's transfer function pushes each structure, writes its
// values and offset-pointer fields, then pops the structure again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>
#include "Runtime/Serialization/TransferBase.h"

class OffsetBlobWriter : public TransferBase
{
public:
    enum : uint32_t
    {
        kNoTargetPosition = 0xFFFFF
    };

    // One open structure: where it starts in the array and how much of it is written.
    struct Context
    {
        size_t start;
        size_t written;
        const void* source;
        size_t size;
    };

    // Where an offset pointer and its target lie; all kNoTargetPosition without a target.
    struct OffsetPtrResult
    {
        size_t fieldPosition;
        size_t targetPosition;
        size_t lengthBeforeTarget;
    };

    // The output array belongs to the caller. Target platform -2: none.
    OffsetBlobWriter(std::vector<uint8_t>& output, uint32_t flags, int targetPlatform);

    // Opens a structure of size bytes at the array's end rounded up to alignment (a power of two).
    void PushData(size_t size, const void* source, size_t alignment);
    // Closes the innermost structure.
    void PopData() { m_Context.pop_back(); }

    // Writes the current structure's next field as an offset pointer; a target, when there
    // is one, is expected to be pushed next with the same alignment.
    void WriteOffsetPtr(bool hasTarget, OffsetPtrResult* out, size_t alignment);
    // 4 bytes (low), or 8 (low, high) with 64-bit offsets; byte-swapped with the swap flag.
    void WriteOffset(size_t position, uint32_t low, uint32_t high);
    // With sharing on: when an earlier run of bytes at a multiple of step equals the target
    // just written, the pointer is pointed there and the duplicate is dropped.
    void ShareIdenticalTarget(const OffsetPtrResult& result, size_t step);

    // A fixed-size value at the current structure's cursor.
    template<class T>
    void TransferBasicData(T& data)
    {
        WriteValueBytes(&data, sizeof(T));
    }
    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    bool HasNoTarget() const { return m_TargetPlatform == -2; }
    bool Uses64BitOffsets() const { return m_Use64BitOffsets; }
    bool IsSwapping() const { return m_Swap; }
    bool HasPendingTarget() const { return m_PendingTarget; }
    void SetShareIdenticalData(bool share) { m_ShareIdenticalData = share; }
    bool GetShareIdenticalData() const { return m_ShareIdenticalData; }

    const Context& GetTopContext() const { return m_Context.back(); }
    size_t GetContextDepth() const { return m_Context.size(); }
    std::vector<uint8_t>& GetOutput() { return m_Output; }

private:
    void WriteValueBytes(const void* data, size_t size);

    uint32_t m_Reserved;
    std::vector<uint8_t>& m_Output;
    int m_TargetPlatform;
    bool m_PendingTarget;
    bool m_ShareIdenticalData;
    bool m_Use64BitOffsets;
    bool m_Swap;
    std::deque<Context> m_Context;
};
