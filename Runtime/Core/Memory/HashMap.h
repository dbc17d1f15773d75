// DenseHashMap: open-addressing hash map with one flat bucket array of (key, value)
// pairs, an empty-key marker and a deleted-key (tombstone) marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

// Robert Jenkins' 32-bit integer hash, in wrapping 32-bit arithmetic.
struct DenseHashMapIntHash
{
    uint32_t operator()(int32_t key) const
    {
        uint32_t h = static_cast<uint32_t>(key);
        h = (h + 0x7ed55d16u) + (h << 12);
        h = (h ^ 0xc761c23cu) ^ (h >> 19);
        h = (h + 0x165667b1u) + (h << 5);
        h = (h + 0xd3a2646cu) ^ (h << 9);
        h = (h + 0xfd7046c5u) + (h << 3);
        h = (h ^ 0xb55a4f09u) ^ (h >> 16);
        return h;
    }
};

// For integer keys that mostly come in runs (instance IDs, path IDs): the keys
// of one aligned block of 64 fill neighbouring buckets, and the blocks are
// spread by a multiplicative hash of their number, so walking a run of keys
// walks memory in order instead of missing the cache at every key. Blocks are
// small so that two blocks landing on the same buckets make only short probes.
struct DenseHashMapRunHash
{
    uint32_t operator()(int64_t key) const
    {
        const uint64_t wide = static_cast<uint64_t>(key);
        const uint32_t k = static_cast<uint32_t>(wide ^ (wide >> 32));
        return k + (k >> 6) * 0x9e3779b1u;
    }
};

template<typename TKey, typename TValue>
struct DenseHashMapEntry
{
    TKey first;
    TValue second;
};

// Keys and values are plain data: buckets are raw memory that rebuilds copy bitwise.
// An empty key must be set before use and a deleted key before any erase; neither
// marker can be stored as a real key.
template<typename TKey, typename TValue, typename THash = DenseHashMapIntHash>
class DenseHashMap
{
    static_assert(std::is_trivially_copyable_v<TKey> && std::is_trivially_copyable_v<TValue>,
                  "DenseHashMap stores plain data only");

public:
    typedef DenseHashMapEntry<TKey, TValue> value_type;
    static constexpr size_t kMinBuckets = 32;

    // Walks occupied buckets in bucket order, skipping empty and deleted ones.
    class iterator
    {
    public:
        iterator() = default;
        value_type& operator*() const { return *m_Pos; }
        value_type* operator->() const { return m_Pos; }
        iterator& operator++()
        {
            ++m_Pos;
            SkipEmptyAndDeleted();
            return *this;
        }
        bool operator==(const iterator& o) const { return m_Pos == o.m_Pos; }
        bool operator!=(const iterator& o) const { return m_Pos != o.m_Pos; }

    private:
        friend class DenseHashMap;
        iterator(const DenseHashMap* map, value_type* pos, value_type* end, bool skip)
            : m_Map(map)
            , m_Pos(pos)
            , m_End(end)
        {
            if (skip)
                SkipEmptyAndDeleted();
        }
        void SkipEmptyAndDeleted()
        {
            while (m_Pos != m_End && (m_Map->IsEmptyBucket(*m_Pos) || m_Map->IsDeletedBucket(*m_Pos)))
                ++m_Pos;
        }

        const DenseHashMap* m_Map = nullptr;
        value_type* m_Pos = nullptr;
        value_type* m_End = nullptr;
    };

    // expectedSize is the least number of buckets wanted (a power of two, at least 32, results).
    explicit DenseHashMap(size_t expectedSize = 0)
    {
        m_BucketCount = MinBuckets(0, expectedSize);
        m_Buckets = AllocateBuckets(m_BucketCount);
        ResetThresholds();
    }

    ~DenseHashMap() { NORVA_FREE(kMemSTL, m_Buckets); }

    DenseHashMap(const DenseHashMap&) = delete;
    DenseHashMap& operator=(const DenseHashMap&) = delete;

    // Setting the empty key fills every bucket with it; it can be set once.
    void SetEmptyKey(const TKey& key, const TValue& value = TValue())
    {
        if (m_UseEmpty)
        {
            AssertString("DenseHashMap: the empty key can only be set once");
            return;
        }
        if (m_UseDeleted && m_DeletedKey == key)
        {
            AssertString("DenseHashMap: the empty key must differ from the deleted key");
            return;
        }
        m_UseEmpty = true;
        m_EmptyKey = key;
        m_EmptyValue = value;
        FillEmpty(m_Buckets, m_BucketCount);
    }

    void SetDeletedKey(const TKey& key, const TValue& value = TValue())
    {
        if (m_UseEmpty && m_EmptyKey == key)
        {
            AssertString("DenseHashMap: the deleted key must differ from the empty key");
            return;
        }
        // Buckets marked with the old key would otherwise read as live entries.
        if (m_TombstoneCount > 0)
            Rebuild(MinBuckets(Size(), m_BucketCount));
        m_UseDeleted = true;
        m_DeletedKey = key;
        m_DeletedValue = value;
    }

    iterator begin() { return iterator(this, m_Buckets, m_Buckets + UsableBuckets(), true); }
    iterator end() { return iterator(this, m_Buckets + UsableBuckets(), m_Buckets + UsableBuckets(), false); }

    iterator Find(const TKey& key)
    {
        if (!m_UseEmpty || IsReservedKey(key))
            return end();
        std::pair<size_t, size_t> pos = FindPosition(key);
        if (pos.first == kIllegalBucket)
            return end();
        return iterator(this, m_Buckets + pos.first, m_Buckets + m_BucketCount, false);
    }

    // Asks for the bucket a lookup of the key starts at: a hint for walks over many keys.
    void Prefetch(const TKey& key) const { __builtin_prefetch(m_Buckets + (THash()(key) & (m_BucketCount - 1))); }

    // An existing key keeps its value; the iterator points at the stored entry.
    // Reserved keys are refused (end, false) with an assertion.
    std::pair<iterator, bool> Insert(const TKey& key, const TValue& value)
    {
        if (!CheckInsertable(key))
            return std::make_pair(end(), false);
        ResizeDelta(1);
        return InsertNoResize(key, value);
    }

    // Inserts without the grow check; reuses the first tombstone on the probe path.
    std::pair<iterator, bool> InsertNoResize(const TKey& key, const TValue& value)
    {
        if (!CheckInsertable(key))
            return std::make_pair(end(), false);
        std::pair<size_t, size_t> pos = FindPosition(key);
        if (pos.first != kIllegalBucket)
            return std::make_pair(iterator(this, m_Buckets + pos.first, m_Buckets + m_BucketCount, false), false);
        value_type& bucket = m_Buckets[pos.second];
        if (IsDeletedBucket(bucket))
            --m_TombstoneCount;
        else
            ++m_OccupiedCount;
        bucket.first = key;
        bucket.second = value;
        return std::make_pair(iterator(this, &bucket, m_Buckets + m_BucketCount, false), true);
    }

    // Forgets every entry; the buckets stay until the next insert shrinks them.
    void Clear()
    {
        FillEmpty(m_Buckets, m_BucketCount);
        m_OccupiedCount = 0;
        m_TombstoneCount = 0;
        m_ConsiderShrink = true;
    }

    // 1 when the key was present, else 0.
    size_t Erase(const TKey& key)
    {
        if (!m_UseDeleted)
        {
            AssertString("DenseHashMap: erase needs a deleted key");
            return 0;
        }
        iterator it = Find(key);
        if (it == end())
            return 0;
        it->first = m_DeletedKey;
        it->second = m_DeletedValue;
        ++m_TombstoneCount;
        m_ConsiderShrink = true;
        return 1;
    }

    // The grow check before inserting delta more entries (shrinking first when erases happened).
    void ResizeDelta(size_t delta)
    {
        if (m_ConsiderShrink)
            MaybeShrink(delta);
        if (m_OccupiedCount + delta <= m_GrowThreshold)
            return;
        size_t needed = MinBuckets(m_OccupiedCount + delta, 0);
        if (needed <= m_BucketCount)
            return;
        // Tombstones are dropped by the rebuild, so they do not count towards the new size.
        Rebuild(MinBuckets(Size() + delta, 0));
    }

    size_t Size() const { return m_OccupiedCount - m_TombstoneCount; }
    bool Empty() const { return Size() == 0; }
    size_t GetBucketCount() const { return m_BucketCount; }
    size_t GetOccupiedCount() const { return m_OccupiedCount; }
    size_t GetTombstoneCount() const { return m_TombstoneCount; }

    // Smallest power of two s >= 32 with s >= minBuckets and entries < s * 0.5.
    static size_t MinBuckets(size_t entries, size_t minBuckets)
    {
        size_t s = kMinBuckets;
        while (s < minBuckets || entries >= static_cast<size_t>(s * kGrowFactor))
            s *= 2;
        return s;
    }

private:
    static constexpr size_t kIllegalBucket = ~static_cast<size_t>(0);
    static constexpr double kGrowFactor = 0.5;
    static constexpr double kShrinkFactor = 0.2;

    bool IsEmptyBucket(const value_type& b) const { return b.first == m_EmptyKey; }
    bool IsDeletedBucket(const value_type& b) const { return m_UseDeleted && m_TombstoneCount > 0 && b.first == m_DeletedKey; }
    bool IsReservedKey(const TKey& key) const
    {
        return (m_UseEmpty && key == m_EmptyKey) || (m_UseDeleted && key == m_DeletedKey);
    }
    // Before the empty key is set the buckets hold nothing meaningful.
    size_t UsableBuckets() const { return m_UseEmpty ? m_BucketCount : 0; }

    bool CheckInsertable(const TKey& key) const
    {
        if (!m_UseEmpty)
        {
            AssertString("DenseHashMap: insert before the empty key was set");
            return false;
        }
        if (IsReservedKey(key))
        {
            AssertString("DenseHashMap: the empty or deleted key can not be inserted");
            return false;
        }
        return true;
    }

    // (bucket holding the key or kIllegalBucket, bucket an insert would use).
    std::pair<size_t, size_t> FindPosition(const TKey& key) const
    {
        const size_t mask = m_BucketCount - 1;
        size_t bucket = THash()(key) & mask;
        size_t insertPos = kIllegalBucket;
        for (size_t probes = 1;; ++probes)
        {
            const value_type& b = m_Buckets[bucket];
            if (IsEmptyBucket(b))
                return std::make_pair(kIllegalBucket, insertPos == kIllegalBucket ? bucket : insertPos);
            if (IsDeletedBucket(b))
            {
                if (insertPos == kIllegalBucket)
                    insertPos = bucket;
            }
            else if (b.first == key)
                return std::make_pair(bucket, kIllegalBucket);
            bucket = (bucket + probes) & mask;
        }
    }

    // Never below what the coming delta entries need: a table emptied before a
    // load of the same size is kept instead of shrunk and grown back.
    void MaybeShrink(size_t delta)
    {
        const size_t live = Size();
        if (live < m_ShrinkThreshold && m_BucketCount > kMinBuckets)
        {
            size_t s = m_BucketCount / 2;
            while (s > kMinBuckets && live < s * kShrinkFactor)
                s /= 2;
            const size_t needed = MinBuckets(live + delta, 0);
            if (s < needed)
                s = needed;
            if (s < m_BucketCount)
                Rebuild(s);
        }
        m_ConsiderShrink = false;
    }

    // Re-inserts every live entry into a fresh table of newCount buckets; tombstones are dropped.
    void Rebuild(size_t newCount)
    {
        if (newCount == m_BucketCount)
        {
            RebuildInPlace();
            return;
        }
        value_type* oldBuckets = m_Buckets;
        const size_t oldCount = m_BucketCount;
        const bool hadTombstones = m_TombstoneCount > 0;

        m_Buckets = AllocateBuckets(newCount);
        m_BucketCount = newCount;
        FillEmpty(m_Buckets, m_BucketCount);
        const size_t mask = newCount - 1;
        size_t live = 0;
        for (size_t i = 0; i < oldCount; ++i)
        {
            const value_type& b = oldBuckets[i];
            if (b.first == m_EmptyKey || (hadTombstones && m_UseDeleted && b.first == m_DeletedKey))
                continue;
            size_t bucket = THash()(b.first) & mask;
            for (size_t probes = 1; !IsEmptyBucket(m_Buckets[bucket]); ++probes)
                bucket = (bucket + probes) & mask;
            m_Buckets[bucket] = b;
            ++live;
        }
        m_OccupiedCount = live;
        m_TombstoneCount = 0;
        ResetThresholds();
        NORVA_FREE(kMemSTL, oldBuckets);
    }

    // Drops the tombstones of a table that keeps its size: the live entries are set
    // aside and put back, so a large table is not allocated (and faulted in) anew.
    void RebuildInPlace()
    {
        const size_t live = Size();
        value_type* kept =
            live != 0 ? static_cast<value_type*>(NORVA_MALLOC_ALIGNED(kMemSTL, live * sizeof(value_type), 16)) : nullptr;
        size_t keptCount = 0;
        for (size_t i = 0; i < m_BucketCount && keptCount < live; ++i)
        {
            const value_type& b = m_Buckets[i];
            if (!IsEmptyBucket(b) && !IsDeletedBucket(b))
                kept[keptCount++] = b;
        }
        FillEmpty(m_Buckets, m_BucketCount);
        const size_t mask = m_BucketCount - 1;
        for (size_t i = 0; i < keptCount; ++i)
        {
            size_t bucket = THash()(kept[i].first) & mask;
            for (size_t probes = 1; !IsEmptyBucket(m_Buckets[bucket]); ++probes)
                bucket = (bucket + probes) & mask;
            m_Buckets[bucket] = kept[i];
        }
        m_OccupiedCount = keptCount;
        m_TombstoneCount = 0;
        ResetThresholds();
        if (kept != nullptr)
            NORVA_FREE(kMemSTL, kept);
    }

    void FillEmpty(value_type* buckets, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            buckets[i].first = m_EmptyKey;
            buckets[i].second = m_EmptyValue;
        }
    }

    void ResetThresholds()
    {
        m_ShrinkThreshold = static_cast<size_t>(m_BucketCount * kShrinkFactor);
        m_GrowThreshold = static_cast<size_t>(m_BucketCount * kGrowFactor);
        m_ConsiderShrink = false;
    }

    static value_type* AllocateBuckets(size_t count)
    {
        return static_cast<value_type*>(NORVA_MALLOC_ALIGNED(kMemSTL, count * sizeof(value_type), 16));
    }

    size_t m_TombstoneCount = 0;
    bool m_UseDeleted = false;
    bool m_UseEmpty = false;
    TKey m_DeletedKey{};
    TValue m_DeletedValue{};
    TKey m_EmptyKey{};
    TValue m_EmptyValue{};
    value_type* m_Buckets = nullptr;
    size_t m_BucketCount = 0;
    size_t m_OccupiedCount = 0;
    size_t m_ShrinkThreshold = 0;
    size_t m_GrowThreshold = 0;
    bool m_ConsiderShrink = false;
};
