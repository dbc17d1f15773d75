// Per-thread spares for scratch storage used again and again: ThreadSpares keeps a
// list of T per thread, and ReusedVector is a scratch vector whose storage comes from
// and goes back to that list, so that a walk run many times allocates only while the
// spares grow. Nested users each get their own. While a thread exits (its list gone),
// users get fresh storage and free it again.
#pragma once

#include <utility>
#include <vector>

template<class T>
class ThreadSpares
{
public:
    // The thread's list, or null once it has been destroyed.
    static std::vector<T>* Get()
    {
        static thread_local bool gone = false;
        struct List
        {
            std::vector<T> items;
            bool* gone;
            ~List() { *gone = true; }
        };
        static thread_local List list{{}, &gone};
        return gone ? nullptr : &list.items;
    }
    // Moves a spare into item; false when there is none.
    static bool Take(T& item)
    {
        std::vector<T>* spares = Get();
        if (spares == nullptr || spares->empty())
            return false;
        item = std::move(spares->back());
        spares->pop_back();
        return true;
    }
    // Keeps item for a later Take; false (item untouched) once the list is gone.
    static bool Give(T& item)
    {
        std::vector<T>* spares = Get();
        if (spares == nullptr)
            return false;
        spares->push_back(std::move(item));
        return true;
    }
};

template<class T>
class ReusedVector
{
public:
    ReusedVector() { ThreadSpares<std::vector<T>>::Take(m_Items); }
    ~ReusedVector()
    {
        m_Items.clear();
        // Only storage worth keeping goes back.
        if (m_Items.capacity() != 0)
            ThreadSpares<std::vector<T>>::Give(m_Items);
    }
    ReusedVector(const ReusedVector&) = delete;
    ReusedVector& operator=(const ReusedVector&) = delete;

    std::vector<T>& operator*() { return m_Items; }
    std::vector<T>* operator->() { return &m_Items; }

private:
    std::vector<T> m_Items;
};
