// The recording layer under the GLES devices' GL calls: a running count that
// state tests read to see whether an operation reached GL, and the most recent
// draw, buffer, attribute and uniform calls with their arguments.
#pragma once

#include <cstdint>
#include <vector>

uint64_t GetGLESCallCount();
void CountGLESCall();

// One recorded call: the GL function's name and its first arguments as integers
// (pointers and buffer offsets by value, floats truncated).
struct GLESCallRecord
{
    enum
    {
        kMaxArguments = 6
    };
    const char* name;
    int argumentCount;
    int64_t arguments[kMaxArguments];
};

void RecordGLESCall(const char* name, const int64_t* arguments, int count);
// The recorded calls, oldest first; the layer keeps the last 4096.
std::vector<GLESCallRecord> GetRecentGLESCalls();
void ClearRecentGLESCalls();
