// Positions by (index, size, style) key in one open-addressed array, for the
// lookups every text character makes: a probe compares three integers, and
// every key can be stored (an empty slot has position -1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An entry's lookup key: (index, size, style).
struct CharacterKey
{
    int32_t index, size, style;
    bool operator==(const CharacterKey& o) const { return index == o.index && size == o.size && style == o.style; }
};
struct CharacterKeyHash
{
    uint32_t operator()(const CharacterKey& key) const
    {
        uint32_t h = uint32_t(key.index) * 0x9e3779b1u + uint32_t(key.size) * 0x85ebca77u + uint32_t(key.style) * 0xc2b2ae3du;
        h ^= h >> 15;
        h *= 0x2c1b3c6du;
        return h ^ (h >> 12);
    }
};

class CharacterPositionTable
{
public:
    // The key's position, or -1.
    int32_t Find(const CharacterKey& key) const
    {
        if (m_Count == 0)
            return -1;
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = CharacterKeyHash()(key) & mask;; i = (i + 1) & mask)
        {
            const Slot& slot = m_Slots[i];
            if (slot.position < 0)
                return -1;
            if (slot.key == key)
                return slot.position;
        }
    }
    // A key already present keeps its position.
    void Insert(const CharacterKey& key, int32_t position)
    {
        if (2 * (m_Count + 1) > m_Slots.size())
            Grow();
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = CharacterKeyHash()(key) & mask;; i = (i + 1) & mask)
        {
            Slot& slot = m_Slots[i];
            if (slot.position < 0)
            {
                slot.key = key;
                slot.position = position;
                ++m_Count;
                return;
            }
            if (slot.key == key)
                return;
        }
    }
    // Forgets every key; the slots stay for the next fill.
    void Clear()
    {
        if (m_Count == 0)
            return;
        for (Slot& slot : m_Slots)
            slot.position = -1;
        m_Count = 0;
    }
    size_t Size() const { return m_Count; }

private:
    struct Slot
    {
        CharacterKey key = {0, 0, 0};
        int32_t position = -1;
    };
    void Grow()
    {
        std::vector<Slot> old;
        old.swap(m_Slots);
        m_Slots.assign(old.empty() ? 64 : 2 * old.size(), Slot());
        const size_t mask = m_Slots.size() - 1;
        for (const Slot& from : old)
        {
            if (from.position < 0)
                continue;
            size_t i = CharacterKeyHash()(from.key) & mask;
            while (m_Slots[i].position >= 0)
                i = (i + 1) & mask;
            m_Slots[i] = from;
        }
    }

    std::vector<Slot> m_Slots; // a power of two, at most half full
    size_t m_Count = 0;
};
