// The children of a transform in sibling order: one reference word per child,
// always in memory the transform owns (label "DynamicArray").
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/LazyObjectRef.h"

// Counts the edits that can unsettle a subtree (child lists, caches filled, flags cleared,
// pending changes, listeners); a subtree found settled at the current count needs no walk.
// Subtrees are marked and compared on the main thread; an edit elsewhere (a transform read by
// the loading thread) only needs to move the count, so a plain relaxed store does, without a
// locked add on every edit.
extern std::atomic<uint64_t> g_TransformEditCount;
inline uint64_t TransformEditCount() { return g_TransformEditCount.load(std::memory_order_relaxed); }
inline void NoteTransformEdit() { g_TransformEditCount.store(TransformEditCount() + 1, std::memory_order_relaxed); }
// Counts the edits of the hierarchy itself (child lists, parent links, transforms made,
// destroyed or read anew), each also a transform edit; poses and caches do not move it.
extern std::atomic<uint64_t> g_TransformHierarchyEditCount;
inline void NoteHierarchyEdit()
{
    NoteTransformEdit();
    g_TransformHierarchyEditCount.store(g_TransformHierarchyEditCount.load(std::memory_order_relaxed) + 1,
                                        std::memory_order_relaxed);
}

class TransformChildList
{
public:
    TransformChildList()
        : m_Data(nullptr)
        , m_Size(0)
        , m_Capacity(0)
    {
    }
    ~TransformChildList() { ClearDealloc(); }
    TransformChildList(const TransformChildList&) = delete;
    TransformChildList& operator=(const TransformChildList&) = delete;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity; }
    LazyObjectRef& operator[](size_t index) { return m_Data[index]; }
    const LazyObjectRef& operator[](size_t index) const { return m_Data[index]; }
    LazyObjectRef* begin() { return m_Data; }
    LazyObjectRef* end() { return m_Data + m_Size; }

    // Doubles the storage when full (first capacity 1).
    void push_back(const LazyObjectRef& entry)
    {
        if (m_Size == m_Capacity)
            Reserve(m_Capacity == 0 ? 1 : m_Capacity * 2);
        m_Data[m_Size++] = entry;
        NoteHierarchyEdit();
    }
    void pop_back()
    {
        m_Size--;
        NoteHierarchyEdit();
    }

    void insert(size_t index, const LazyObjectRef& entry)
    {
        if (m_Size == m_Capacity)
            Reserve(m_Capacity == 0 ? 1 : m_Capacity * 2);
        std::memmove(m_Data + index + 1, m_Data + index, (m_Size - index) * sizeof(LazyObjectRef));
        m_Data[index] = entry;
        m_Size++;
        NoteHierarchyEdit();
    }

    // Keeps the order of the others.
    void erase(size_t index)
    {
        std::memmove(m_Data + index, m_Data + index + 1, (m_Size - index - 1) * sizeof(LazyObjectRef));
        m_Size--;
        NoteHierarchyEdit();
    }

    // count null entries; the caller fills them.
    void resize_initialized(size_t count)
    {
        if (count > m_Capacity)
            Reserve(count);
        for (size_t i = m_Size; i < count; i++)
            m_Data[i] = LazyObjectRef();
        m_Size = static_cast<uint32_t>(count);
        NoteHierarchyEdit();
    }

    void ClearDealloc()
    {
        NORVA_FREE(kMemDynamicArray, m_Data);
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
        NoteHierarchyEdit();
    }

private:
    void Reserve(size_t capacity)
    {
        m_Data = static_cast<LazyObjectRef*>(NORVA_REALLOC(kMemDynamicArray, m_Data, capacity * sizeof(LazyObjectRef)));
        m_Capacity = static_cast<uint32_t>(capacity);
    }

    LazyObjectRef* m_Data;
    uint32_t m_Size;
    uint32_t m_Capacity;
};
