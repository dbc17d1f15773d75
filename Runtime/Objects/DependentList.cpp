// Dependent lists and links: swap-remove keeps every edit constant-time.
#include "Runtime/Objects/DependentList.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/MessageHandler.h"

namespace
{
// Both records start with the owner pointer.
Object* OwnerOf(void* target) { return *static_cast<Object**>(target); }
}

// Does nothing on a link that is in no list, so it may be called repeatedly.
void DependentLink::Unlink()
{
    if (list == nullptr)
        return;
    list->RemoveAt(index);
    list = nullptr;
    index = -1;
}

void DependentList::Reserve(size_t count)
{
    if (count <= m_Capacity)
        return;
    DependentEntry* grown = static_cast<DependentEntry*>(NORVA_MALLOC(m_Label, count * sizeof(DependentEntry)));
    for (size_t i = 0; i < m_Size; i++)
        grown[i] = m_Entries[i];
    if (m_Entries != nullptr)
        NORVA_FREE(m_Label, m_Entries);
    m_Entries = grown;
    m_Capacity = count;
}

void DependentList::Append(void* target, int32_t backIndex)
{
    // Capacity doubles from 1 (1, 2, 4, 8), which keeps appends constant-time on average.
    if (m_Size == m_Capacity)
        Reserve(m_Capacity == 0 ? 1 : m_Capacity * 2);
    m_Entries[m_Size].target = target;
    m_Entries[m_Size].backIndex = backIndex;
    m_Size++;
}

void DependentList::AddLink(DependentLink& link)
{
    // Leaves the old list first, which may be this one; m_Size is read only afterwards, so the
    // index is right.
    link.Unlink();
    link.list = this;
    link.index = (int)m_Size;
    Append(&link, -1);
}

void DependentList::AddList(DependentList& other)
{
    // Both sizes are read before either append, as each is the slot its new entry will take. With
    // sizes 3 and 5, this entry 3 stores 5 and the other's entry 5 stores 3.
    const int32_t c = (int32_t)m_Size;
    const int32_t d = (int32_t)other.m_Size;
    Append(&other, d);
    other.Append(this, c);
}

// Edits this side only; the caller deals with the removed entry's counterpart. The index must be
// that of an existing entry.
void DependentList::RemoveAt(int index)
{
    const size_t last = m_Size - 1;
    if ((size_t)index != last)
    {
        m_Entries[index] = m_Entries[last];
        DependentEntry& moved = m_Entries[index];
        // The moved entry's counterpart still holds the old position. Removing 1 of 5 entries at
        // index 1 moves entry 4 there, so its link or partner entry must now say 1.
        if (moved.backIndex == -1)
            static_cast<DependentLink*>(moved.target)->index = index;
        else
            static_cast<DependentList*>(moved.target)->m_Entries[moved.backIndex].backIndex = index;
    }
    m_Size--;
}

void DependentList::Clear()
{
    for (size_t i = 0; i < m_Size; i++)
    {
        DependentEntry& entry = m_Entries[i];
        if (entry.backIndex == -1)
        {
            DependentLink* link = static_cast<DependentLink*>(entry.target);
            link->list = nullptr;
            link->index = -1;
        }
        else
        {
            // This can move another entry of that list that points back here, and RemoveAt then
            // updates its backIndex in m_Entries; hence each backIndex is read only on its turn.
            static_cast<DependentList*>(entry.target)->RemoveAt(entry.backIndex);
        }
    }
    if (m_Entries != nullptr)
        NORVA_FREE(m_Label, m_Entries);
    m_Entries = nullptr;
    m_Size = 0;
    m_Capacity = 0;
}

void DependentList::SendMessage(const MessageDescriptor& message)
{
    // Receivers commonly unlink themselves: walk down and re-read the count after each delivery.
    for (int i = (int)m_Size - 1; i >= 0;)
    {
        MessageArgs args;
        SendMessageToObject(OwnerOf(m_Entries[i].target), message, args);
        const int next = i - 1;
        const int count = (int)m_Size;
        // If a delivery at index 4 shrinks the list to 2 entries, next is 3 but the walk goes on
        // at 1; an emptied list gives -1 and ends it.
        i = next < count - 1 ? next : count - 1;
    }
}
