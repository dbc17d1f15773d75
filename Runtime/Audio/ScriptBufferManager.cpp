// Pinned float arrays for the mixer's script callbacks. The length field sits
// just before the first element in the runtime's array layout; it is located
// once from a fresh array and checked against the length the runtime reports.
#include "Runtime/Audio/ScriptBufferManager.h"

#include <cstring>
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"

PinnedScriptFloatArray::PinnedScriptFloatArray(int capacity)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || capacity <= 0 || manager->GetCommonClasses().floatSingle == nullptr)
        return;
    m_Array = CreateScriptingArray(manager->GetCommonClasses().floatSingle, sizeof(float), capacity);
    if (m_Array == nullptr)
        return;
    m_Handle = ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(m_Array), true);
    m_Data = static_cast<float*>(GetScriptingArrayElementAddressSized(m_Array, 0, sizeof(float)));
    std::memset(m_Data, 0, sizeof(float) * size_t(capacity));
    m_LengthField = reinterpret_cast<uintptr_t*>(m_Data) - 1;
    if (*m_LengthField != uintptr_t(capacity) || GetScriptingArrayLength(m_Array) != capacity)
        m_LengthField = nullptr;
    m_Capacity = capacity;
}

PinnedScriptFloatArray::~PinnedScriptFloatArray()
{
    if (m_LengthField != nullptr)
        *m_LengthField = uintptr_t(m_Capacity);
    if (m_Handle != 0)
        ScriptingGCHandleFree(m_Handle);
}

ScriptingArrayPtr PinnedScriptFloatArray::WithLength(int length)
{
    if (m_Array == nullptr || length < 0 || length > m_Capacity)
        return nullptr;
    if (m_LengthField == nullptr)
        return length == m_Capacity ? m_Array : nullptr;
    *m_LengthField = uintptr_t(length);
    return m_Array;
}

ScriptBufferManager::ScriptBufferManager(int pcmCapacity, int filterCapacity)
    : m_PCMCapacity(pcmCapacity)
    , m_FilterArray(filterCapacity)
{
}
