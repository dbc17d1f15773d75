// A list of objects that carry their own link: appended at the tail, walked
// from the head, unlinked in constant time, with no allocation.
#pragma once

template<class T>
struct IntrusiveListLink
{
    T* prev = nullptr;
    T* next = nullptr;
    bool linked = false;
};

template<class T, IntrusiveListLink<T> T::*Link>
class IntrusiveList
{
public:
    T* GetHead() const { return m_Head; }
    static T* GetNext(const T& item) { return (item.*Link).next; }
    static bool IsLinked(const T& item) { return (item.*Link).linked; }

    // Appending an item that is linked already does nothing.
    void PushBack(T& item)
    {
        IntrusiveListLink<T>& link = item.*Link;
        if (link.linked)
            return;
        link.prev = m_Tail;
        link.next = nullptr;
        link.linked = true;
        if (m_Tail != nullptr)
            (m_Tail->*Link).next = &item;
        else
            m_Head = &item;
        m_Tail = &item;
    }
    void Remove(T& item)
    {
        IntrusiveListLink<T>& link = item.*Link;
        if (!link.linked)
            return;
        if (link.prev != nullptr)
            (link.prev->*Link).next = link.next;
        else
            m_Head = link.next;
        if (link.next != nullptr)
            (link.next->*Link).prev = link.prev;
        else
            m_Tail = link.prev;
        link = IntrusiveListLink<T>();
    }
    void Clear()
    {
        while (m_Head != nullptr)
            Remove(*m_Head);
    }

private:
    T* m_Head = nullptr;
    T* m_Tail = nullptr;
};
