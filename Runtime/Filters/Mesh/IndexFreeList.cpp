// Handle free list on a growable int array (label DynamicArray, capacity doubling).
#include "Runtime/Filters/Mesh/IndexFreeList.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

IndexFreeList::IndexFreeList()
    : m_Data(nullptr)
    , m_Size(0)
    , m_Capacity(0)
    , m_Head(1)
{
    // One element holding 2 with the head at 1: index 0 is never handed out, and
    // the first allocation appends the link from 1 to 2.
    Append(2);
}

IndexFreeList::~IndexFreeList() { NORVA_FREE(kMemDynamicArray, m_Data); }

void IndexFreeList::Append(int value)
{
    if (m_Size == m_Capacity)
    {
        m_Capacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
        m_Data = static_cast<int*>(NORVA_REALLOC(kMemDynamicArray, m_Data, sizeof(int) * m_Capacity));
    }
    m_Data[m_Size++] = value;
}

int IndexFreeList::Allocate()
{
    if (m_Head == m_Size)
        Append(m_Head + 1);
    const int result = m_Head;
    m_Head = m_Data[result];
    return result;
}

void IndexFreeList::Free(int index)
{
    m_Data[index] = m_Head;
    m_Head = index;
}
