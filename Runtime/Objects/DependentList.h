// Lists of dependents kept by shared assets: a DependentList holds links
// (embedded in dependent objects) and links to other lists, each removable
// from either side in constant time.
#pragma once

#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Memory/MemLabel.h"

class Object;
class DependentList;
class MessageDescriptor;

// Embedded by a dependent object to sit in one list.
struct DependentLink
{
    explicit DependentLink(Object* owner_ = nullptr)
        : owner(owner_)
    {
    }
    ~DependentLink() { Unlink(); }
    DependentLink(const DependentLink&) = delete;
    DependentLink& operator=(const DependentLink&) = delete;

    // Removes the link from its list, if any.
    void Unlink();

    Object* owner; // first field, as in DependentList
    DependentList* list = nullptr;
    int index = -1;
};

// backIndex -1: the target is a DependentLink; otherwise the target is a
// DependentList and backIndex is the partner entry's position in it.
struct DependentEntry
{
    void* target;
    int32_t backIndex;
};

class DependentList
{
public:
    explicit DependentList(Object* owner_ = nullptr, MemLabelId label = kMemDefault)
        : owner(owner_)
        , m_Label(label)
    {
    }
    ~DependentList() { Clear(); }
    DependentList(const DependentList&) = delete;
    DependentList& operator=(const DependentList&) = delete;

    // Moves the link here from any list it is in.
    void AddLink(DependentLink& link);
    // Links the two lists both ways.
    void AddList(DependentList& other);
    // Swap-remove; repairs the back reference of the moved entry.
    void RemoveAt(int index);
    // Detaches every link and partner entry, then releases the entries.
    void Clear();
    void Reserve(size_t count);
    // Delivers the message to the owner of every target, from the last entry down;
    // entries removed by a receiver are not visited.
    void SendMessage(const MessageDescriptor& message);

    size_t size() const { return m_Size; }
    const DependentEntry& operator[](size_t i) const { return m_Entries[i]; }

    Object* owner; // first field, as in DependentLink

private:
    void Append(void* target, int32_t backIndex);

    DependentEntry* m_Entries = nullptr;
    MemLabelId m_Label;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};
