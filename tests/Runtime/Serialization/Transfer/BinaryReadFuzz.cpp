// The binary read visitor under arbitrary bytes.
#include "tests/Runtime/Serialization/Transfer/BinaryReadFuzz.h"

#include <algorithm>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialization/MemoryCacherReadBlocks.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Serialization/Transfer/SampleObjects.h"

namespace
{
// Feeds one input to the binary read path twice. The first two bytes pick the block size, flags
// and read window; the rest is the payload. The payload is read as a whole object from a flat
// array, then from small blocks as a nested structure, the same object and a blob, one after
// another on one reader. The initialiser has to run first, since it registers the classes and
// installs the silent hook.
int SilentConsole(LogType, const char*, va_list) { return 0; }

// Every shape again, nested: vectors of structures and of vectors.
struct Nested
{
    std::vector<Vector3Sample> points;
    std::vector<std::vector<std::string>> table;
    static const char* GetTypeString() { return "Nested"; }
    template<class T>
    void Transfer(T& transfer)
    {
        TRANSFER(points);
        TRANSFER(table);
    }
};
}

void FuzzBinaryReadInitialize()
{
    RegisterSampleClasses();
    SetConsolePrintHook(&SilentConsole);
}

void FuzzBinaryReadOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    // Gives a multiple of 4 from 4 to 64: a first byte of 6 makes blocks of 28.
    const uint32_t blockSize = 4u * (1u + data[0] % 16);
    const uint32_t flags = (data[1] & 1) ? static_cast<uint32_t>(kReadWriteFromSerializedFile) : 0u;
    std::vector<uint8_t> bytes(data + 2, data + size);

    SampleObject object(kMemBaseObject, kCreateObjectDefault);
    DeserializeObjectFromBytes(object, bytes, flags);

    // The same bytes cut into small blocks, read inside a window that may end early.
    size_t blockCount = bytes.size() / blockSize + 1;
    // One block more than the full ones, so an empty payload still has a block, and 10 bytes in
    // blocks of 4 split into 4, 4 and 2, the rest zero.
    std::vector<std::vector<uint8_t>> storage(blockCount, std::vector<uint8_t>(blockSize, 0));
    std::vector<uint8_t*> blocks(blockCount);
    for (size_t i = 0; i < blockCount; ++i)
    {
        size_t from = i * blockSize;
        size_t n = std::min<size_t>(blockSize, bytes.size() - std::min(bytes.size(), from));
        std::copy(bytes.begin() + from, bytes.begin() + from + n, storage[i].begin());
        blocks[i] = storage[i].data();
    }
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), blockSize);
    // The empty check keeps the remainder from dividing by zero.
    size_t windowStart = bytes.empty() ? 0 : data[1] % std::min<size_t>(bytes.size(), 8);
    // Up to 3 bytes are cut, but only when more than 3 follow the start, so the subtraction can't
    // wrap.
    size_t windowSize = bytes.size() - windowStart - (bytes.size() > windowStart + 3 ? data[0] % 4 : 0);

    BinaryReadTransfer transfer(flags);
    transfer.GetCachedReader().Attach(&source, windowStart, windowSize);
    Nested nested;
    transfer.Transfer(nested, "nested");
    object.TransferRead(transfer);
    uint32_t blobSize = 0;
    transfer.TransferTypelessData(blobSize, nullptr, "blob");
    transfer.TransferTypelessDataContents(blobSize, nullptr);
    transfer.GetCachedReader().Detach();
}
