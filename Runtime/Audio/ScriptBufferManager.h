// Pinned script float arrays that callbacks reuse: each use only sets the
// array's length, so no callback allocates on the script heap. The audio
// manager's pool keeps the script filters' array (DSP buffer length x the
// larger of the output and input channel counts); each script-made clip keeps
// its own reader array of 4096 floats.
#pragma once

#include <cstdint>
#include "Runtime/Core/Scripting/ScriptingTypes.h"

class PinnedScriptFloatArray
{
public:
    // Main thread; nothing is made without a script runtime.
    explicit PinnedScriptFloatArray(int capacity);
    ~PinnedScriptFloatArray();
    PinnedScriptFloatArray(const PinnedScriptFloatArray&) = delete;
    PinnedScriptFloatArray& operator=(const PinnedScriptFloatArray&) = delete;

    // The array with its length set (at most the capacity); null when there is none.
    ScriptingArrayPtr WithLength(int length);
    float* Data() const { return m_Data; }
    int GetCapacity() const { return m_Capacity; }

private:
    ScriptingArrayPtr m_Array = nullptr;
    ScriptingGCHandle m_Handle = 0;
    float* m_Data = nullptr;
    uintptr_t* m_LengthField = nullptr;
    int m_Capacity = 0;
};

class ScriptBufferManager
{
public:
    ScriptBufferManager(int pcmCapacity, int filterCapacity);

    PinnedScriptFloatArray& GetFilterArray() { return m_FilterArray; }
    int GetPCMCapacity() const { return m_PCMCapacity; }

private:
    int m_PCMCapacity;
    PinnedScriptFloatArray m_FilterArray;
};
