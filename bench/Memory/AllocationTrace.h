// Reads an allocation trace (the format is described in
// Runtime/Core/Memory/internal/AllocationTraceRecorder.h) into a list of
// steps the benchmarks replay.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AllocationTrace
{
    // An allocation of `value` bytes, or the free of allocation number `value`.
    struct Step
    {
        uint32_t value;
        uint8_t isFree;
        uint8_t thread;
    };
    std::vector<Step> steps;
    uint32_t allocationCount = 0;
    uint32_t threadCount = 0;

    // False with a message when the file cannot be read or is not a whole trace.
    bool Load(const std::string& path, std::string& error);
};
