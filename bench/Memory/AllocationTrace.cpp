// Decoding of the gzip-compressed varint allocation trace.
#include "bench/Memory/AllocationTrace.h"

#include <algorithm>
#include <zlib.h>

namespace
{
// Turns a compressed trace into replayable steps. The whole file is unpacked into memory first and
// its header checked; then each event is read as two varints, the second being a size or an age.
// The running allocation count numbers the blocks, and ages are resolved against it, so events
// must be decoded in file order.
bool ReadVarint(const std::vector<uint8_t>& bytes, size_t& at, uint64_t& value)
{
    value = 0;
    for (int shift = 0; shift < 64; shift += 7)
    {
        if (at >= bytes.size())
            return false;
        const uint8_t byte = bytes[at++];
        // Low groups come first: bytes 0xAC 0x02 give 44 + (2 << 7) = 300.
        value |= uint64_t(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}
}

bool AllocationTrace::Load(const std::string& path, std::string& error)
{
    // Clearing first lets one object load again. A failure midway leaves the steps decoded so far,
    // so callers must go by the result.
    steps.clear();
    allocationCount = 0;
    threadCount = 0;
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        error = "cannot open " + path;
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[1 << 16];
    int n;
    while ((n = gzread(file, buffer, sizeof(buffer))) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    // gzread returns 0 at the end of the data and a negative number on an error.
    const bool readOk = n == 0;
    gzclose(file);
    if (!readOk || bytes.size() < 8 || bytes[0] != 'N' || bytes[1] != 'V' || bytes[2] != 'A' || bytes[3] != 'T' || bytes[4] != 1)
    {
        error = path + " is not an allocation trace of format 1";
        return false;
    }
    std::vector<uint8_t> freed;
    for (size_t at = 8; at < bytes.size();)
    {
        uint64_t head = 0;
        uint64_t value = 0;
        if (!ReadVarint(bytes, at, head) || !ReadVarint(bytes, at, value) || (head >> 1) > 255)
        {
            error = path + " ends inside an event";
            return false;
        }
        // The lowest bit marks a free and the rest is the thread: a head of 5 is a free on thread
        // 2.
        Step step{0, uint8_t(head & 1), uint8_t(head >> 1)};
        if (step.isFree)
        {
            // The age counts back from the next allocation's number.
            if (value == 0 || value > allocationCount || freed[allocationCount - value])
            {
                error = path + " frees an allocation it never made";
                return false;
            }
            // After ten allocations, an age of 1 means number 9 and an age of 10 means number 0.
            step.value = uint32_t(allocationCount - value);
            freed[step.value] = 1;
        }
        else
        {
            if (value > UINT32_MAX || allocationCount == UINT32_MAX)
            {
                error = path + " holds an allocation too large to replay";
                return false;
            }
            step.value = uint32_t(value);
            ++allocationCount;
            freed.push_back(0);
        }
        // This is the highest thread number plus one, so numbers that never occur count too.
        threadCount = std::max<uint32_t>(threadCount, uint32_t(step.thread) + 1);
        steps.push_back(step);
    }
    return true;
}
