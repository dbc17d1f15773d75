// DenseHashMap: hashing, sizing, insert/find/erase, tombstones, growth, shrinking and iteration.
#include <gtest/gtest.h>
#include <cstdint>
#include <map>
#include <random>
#include <vector>
#include "Runtime/Core/Memory/HashMap.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Exercises a hash table that keeps its entries in one bucket array and marks empty and erased
// buckets with two reserved keys. The tests insert and erase known keys, then compare the bucket,
// occupied, tombstone and live counts with worked-out values. Erasing only leaves a tombstone;
// growing, shrinking and dropping tombstones happen on a later Insert or ResizeDelta, so counts
// are read on both sides of those calls. Both reserved keys must be set before a map can store and
// erase, which MakeInstanceIDStyle does for most tests.
typedef DenseHashMap<int, void*> IntPointerMap;

// Makes a recognisable value from a number. The pointers are only compared, never dereferenced,
// and Ptr(0) is null.
void* Ptr(intptr_t v) { return reinterpret_cast<void*>(v); }

// Maps as the instance-ID map makes them: empty key -1, deleted key -2, null values.
void MakeInstanceIDStyle(IntPointerMap& map)
{
    map.SetEmptyKey(-1, nullptr);
    map.SetDeletedKey(-2, nullptr);
}

// Copies the map by iterating it. The result is ordered by key, so it compares equal whatever the
// bucket order, and a key met twice fails here instead of merging silently.
std::map<int, void*> Contents(IntPointerMap& map)
{
    std::map<int, void*> out;
    for (auto& entry : map)
        EXPECT_TRUE(out.emplace(entry.first, entry.second).second) << "key seen twice: " << entry.first;
    return out;
}
}

TEST(DenseHashMap, JenkinsHashValues)
{
    struct Case
    {
        int32_t key;
        uint32_t hash;
    };
    // Computed independently of this code, in unbounded integers masked to 32 bits.
    const Case cases[] = {
        {0, 0x6b4ed927u},  {1, 0xb48681b6u},      {-1, 0xfe64c182u},
        {-2, 0x7e1dcac2u}, {123456, 0xedbe1deau}, {2147483647, 0xeb5744b1u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DenseHashMapIntHash()(c.key), c.hash) << c.key;
}

TEST(DenseHashMap, SizingForEntriesAndMinimum)
{
    struct Case
    {
        size_t entries;
        size_t minimum;
        size_t buckets;
    };
    const Case cases[] = {
        {0, 0, 32},  {15, 0, 32},   {16, 0, 64}, // entries must stay below half the buckets
        {17, 0, 64}, {100, 0, 256}, {0, 33, 64}, {0, 131072, 131072}, {70000, 131072, 262144},
    };
    // The minimum rounds up to a power of two, so 33 gives 64. The entries can push the result
    // past it: 70000 is not below 65536, half of 131072, so 262144 is needed.
    for (const Case& c : cases)
        EXPECT_EQ(IntPointerMap::MinBuckets(c.entries, c.minimum), c.buckets) << c.entries << ", " << c.minimum;

    IntPointerMap textures;
    EXPECT_EQ(textures.GetBucketCount(), 32u);
    // The argument is a minimum bucket count, not a number of entries; 131072 entries would need
    // 524288 buckets.
    IntPointerMap instanceIDs(131072);
    EXPECT_EQ(instanceIDs.GetBucketCount(), 131072u);
}

TEST(DenseHashMap, InsertFindAndExistingKeysKeepTheirValue)
{
    IntPointerMap map;
    MakeInstanceIDStyle(map);
    EXPECT_TRUE(map.Empty());
    EXPECT_EQ(map.Find(7), map.end());

    auto first = map.Insert(7, Ptr(70));
    EXPECT_TRUE(first.second);
    EXPECT_EQ(first.first->first, 7);
    EXPECT_EQ(first.first->second, Ptr(70));

    // Inserting a present key returns the existing entry and ignores the new value, so callers
    // must look at the flag to know whether theirs was stored.
    auto again = map.Insert(7, Ptr(71));
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first, first.first);
    EXPECT_EQ(map.Find(7)->second, Ptr(70));
    EXPECT_EQ(map.Size(), 1u);

    // Negative and extreme keys are ordinary keys.
    for (int key : {-3, 0, INT32_MIN, INT32_MAX})
        EXPECT_TRUE(map.Insert(key, Ptr(key)).second) << key;
    for (int key : {-3, 0, INT32_MIN, INT32_MAX})
        EXPECT_EQ(map.Find(key)->second, Ptr(key)) << key;
    EXPECT_EQ(map.Size(), 5u);

    // The stored value can be changed through the iterator.
    map.Find(0)->second = Ptr(5);
    EXPECT_EQ(map.Find(0)->second, Ptr(5));
}

TEST(DenseHashMap, EraseLeavesATombstoneThatReinsertReuses)
{
    IntPointerMap map;
    MakeInstanceIDStyle(map);
    for (int key = 0; key < 10; ++key)
        map.Insert(key, Ptr(key + 1));

    EXPECT_EQ(map.Erase(4), 1u);
    EXPECT_EQ(map.Erase(4), 0u);
    EXPECT_EQ(map.Erase(99), 0u);
    EXPECT_EQ(map.Find(4), map.end());
    EXPECT_EQ(map.Size(), 9u);
    // Occupied buckets are live entries plus tombstones, 9 + 1, so an erase does not lower this
    // count. The grow check works on it.
    EXPECT_EQ(map.GetOccupiedCount(), 10u);
    EXPECT_EQ(map.GetTombstoneCount(), 1u);

    // The new entry goes into the tombstone, so the occupied count stays at 10 while the tombstone
    // count drops to zero.
    EXPECT_TRUE(map.Insert(4, Ptr(40)).second);
    EXPECT_EQ(map.GetOccupiedCount(), 10u);
    EXPECT_EQ(map.GetTombstoneCount(), 0u);
    EXPECT_EQ(map.Find(4)->second, Ptr(40));
    EXPECT_EQ(map.GetBucketCount(), 32u);
}

TEST(DenseHashMap, LookupsStepOverTombstonesOnTheProbePath)
{
    // Keys that share a start bucket in 32 buckets probe past each other.
    IntPointerMap map;
    MakeInstanceIDStyle(map);
    std::vector<int> colliding;
    for (int key = 0; colliding.size() < 3; ++key)
    {
        // The mask 31 gives the start bucket in a table of 32, so all three keys start at bucket
        // 5. This holds only while the table keeps 32 buckets, which three entries do not change.
        if ((DenseHashMapIntHash()(key) & 31u) == 5u)
            colliding.push_back(key);
    }
    for (int key : colliding)
        map.Insert(key, Ptr(key + 1));

    // The first key went into the empty start bucket, so its tombstone now heads the path of the
    // other two. A lookup that stopped at it would lose both.
    map.Erase(colliding[0]);
    EXPECT_EQ(map.Find(colliding[1])->second, Ptr(colliding[1] + 1));
    EXPECT_EQ(map.Find(colliding[2])->second, Ptr(colliding[2] + 1));
    // Inserting a key already present further along finds it rather than filling the tombstone.
    EXPECT_FALSE(map.Insert(colliding[2], Ptr(0)).second);
    EXPECT_EQ(map.GetTombstoneCount(), 1u);
    // A new key takes the first tombstone on its path.
    EXPECT_TRUE(map.Insert(colliding[0], Ptr(100)).second);
    EXPECT_EQ(map.GetTombstoneCount(), 0u);
    EXPECT_EQ(map.GetOccupiedCount(), 3u);
}

TEST(DenseHashMap, GrowsPastHalfFullAndKeepsEveryEntry)
{
    IntPointerMap map;
    MakeInstanceIDStyle(map);
    for (int key = 0; key < 16; ++key)
        map.Insert(key * 7, Ptr(key));
    // Sixteen entries fill exactly half of 32 buckets and are still accepted; the seventeenth
    // takes the table to 64.
    EXPECT_EQ(map.GetBucketCount(), 32u);
    map.Insert(1000, Ptr(1000));
    EXPECT_EQ(map.GetBucketCount(), 64u);

    // The fixed seed makes every run insert the same keys.
    std::mt19937 random(1234);
    std::map<int, void*> expected;
    for (auto& entry : map)
        expected[entry.first] = entry.second;
    // The loop counts distinct keys: a repeated random key is refused by the map and leaves the
    // expected contents alone, so both stay equal.
    while (expected.size() < 20000)
    {
        int key = static_cast<int>(random());
        // The reserved keys would be refused with a logged assert, so they are skipped.
        if (key == -1 || key == -2)
            continue;
        void* value = Ptr(static_cast<intptr_t>(expected.size()));
        if (map.Insert(key, value).second)
            expected[key] = value;
    }
    EXPECT_EQ(map.Size(), expected.size());
    // 20000 entries are more than 16384, half of 32768, so the table has to reach 65536.
    EXPECT_EQ(map.GetBucketCount(), 65536u);
    for (const auto& entry : expected)
        ASSERT_EQ(map.Find(entry.first)->second, entry.second) << entry.first;
    EXPECT_EQ(Contents(map), expected);
}

TEST(DenseHashMap, TombstonesAreDroppedWithoutGrowingWhenFewLiveEntries)
{
    IntPointerMap map;
    MakeInstanceIDStyle(map);
    for (int key = 0; key < 16; ++key)
        map.Insert(key, Ptr(key));
    for (int key = 0; key < 10; ++key)
        map.Erase(key);
    // Six live entries and ten tombstones: erasing has made no room by this count, so the next
    // insert has to resize or rebuild.
    EXPECT_EQ(map.GetOccupiedCount(), 16u);

    // 17 occupied would need 64 buckets, but 7 live entries fit in 32: rebuilt at 32.
    map.Insert(100, Ptr(100));
    EXPECT_EQ(map.GetBucketCount(), 32u);
    EXPECT_EQ(map.GetTombstoneCount(), 0u);
    EXPECT_EQ(map.GetOccupiedCount(), 7u);
    EXPECT_EQ(map.Size(), 7u);
    for (int key = 10; key < 16; ++key)
        EXPECT_NE(map.Find(key), map.end()) << key;
}

TEST(DenseHashMap, ShrinksOnTheInsertAfterErasuresButNeverBelow32)
{
    struct Case
    {
        int erased;
        size_t bucketsAfter;
    };
    const Case cases[] = {
        {990, 32},   // 10 live: halved down to the floor
        {700, 1024}, // 300 live: one halving is enough
        {500, 2048}, // 500 live is not below floor(2048 x 0.2) = 409: no shrink
    };
    for (const Case& c : cases)
    {
        IntPointerMap map;
        MakeInstanceIDStyle(map);
        for (int key = 0; key < 1000; ++key)
            map.Insert(key, Ptr(key));
        // 1000 entries exceed 512, half of 1024, hence 2048.
        ASSERT_EQ(map.GetBucketCount(), 2048u);
        for (int key = 0; key < c.erased; ++key)
            map.Erase(key);
        EXPECT_EQ(map.GetBucketCount(), 2048u) << "erase alone never shrinks";

        // This insert makes the shrink decision. With 300 survivors 1024 is the smallest table
        // that fits, because 512 buckets would allow no more than 256 entries.
        map.Insert(5000, Ptr(5000));
        EXPECT_EQ(map.GetBucketCount(), c.bucketsAfter) << c.erased;
        EXPECT_EQ(map.Size(), static_cast<size_t>(1000 - c.erased + 1));
        for (int key = c.erased; key < 1000; ++key)
            ASSERT_NE(map.Find(key), map.end()) << key;
        EXPECT_EQ(map.Find(5000)->second, Ptr(5000));
    }

    // Erasing everything and inserting again goes back to the smallest table.
    IntPointerMap map;
    MakeInstanceIDStyle(map);
    for (int key = 0; key < 5000; ++key)
        map.Insert(key, Ptr(key));
    for (int key = 0; key < 5000; ++key)
        map.Erase(key);
    // The table holds 5000 tombstones and no live entry here, so one insert drops them all and
    // goes straight to the floor.
    map.Insert(1, Ptr(1));
    EXPECT_EQ(map.GetBucketCount(), 32u);
    EXPECT_EQ(map.Size(), 1u);
}

TEST(DenseHashMap, EmptiedTableKeepsItsSizeForAnEqualBatch)
{
    // A load after unloading as many objects: the grow check asks for the size the
    // table has, so it keeps its buckets, drops the tombstones and keeps the survivors.
    struct Case
    {
        const char* name;
        bool clear;   // Clear instead of erasing every loaded key
        size_t batch; // entries announced by ResizeDelta
        size_t bucketsAfter;
    };
    const Case cases[] = {
        {"erased, same batch", false, 4000, 8192},
        {"cleared, same batch", true, 4000, 8192},
        {"erased, small batch", false, 100, 256},
    };
    for (const Case& c : cases)
    {
        IntPointerMap map;
        MakeInstanceIDStyle(map);
        // Five even keys from -100 to -108, outside the range of the batch. They survive the
        // erasing loop but not Clear.
        for (int key = -100; key > -110; key -= 2)
            map.Insert(key, Ptr(-key));
        for (int key = 1; key <= 4000; ++key)
            map.Insert(key, Ptr(key));
        ASSERT_EQ(map.GetBucketCount(), 8192u);
        if (c.clear)
            map.Clear();
        else
        {
            for (int key = 1; key <= 4000; ++key)
                map.Erase(key);
        }
        // Sizing uses live entries plus the announced batch: 5 + 4000 = 4005 is below 4096, so
        // 8192 buckets stay, while 5 + 100 = 105 needs only 256.
        map.ResizeDelta(c.batch);
        EXPECT_EQ(map.GetBucketCount(), c.bucketsAfter) << c.name;
        EXPECT_EQ(map.GetTombstoneCount(), 0u) << c.name;
        const size_t survivors = c.clear ? 0u : 5u;
        EXPECT_EQ(map.Size(), survivors) << c.name;
        // InsertNoResize relies on the room ResizeDelta made, and the bucket count is checked
        // again afterwards. The values are key + 1 where the first load used key, so a stale entry
        // would show.
        for (int key = 1; key <= static_cast<int>(c.batch); ++key)
            ASSERT_TRUE(map.InsertNoResize(key, Ptr(key + 1)).second) << c.name << " " << key;
        EXPECT_EQ(map.GetBucketCount(), c.bucketsAfter) << c.name;
        EXPECT_EQ(Contents(map).size(), survivors + c.batch) << c.name;
        for (int key = -100; key > -110 && !c.clear; key -= 2)
            EXPECT_EQ(map.Find(key)->second, Ptr(-key)) << c.name;
        EXPECT_EQ(map.Find(static_cast<int>(c.batch))->second, Ptr(static_cast<int>(c.batch) + 1)) << c.name;
    }
}

TEST(DenseHashMap, ReservedKeysCanNotBeStored)
{
    LogCapture logs;
    IntPointerMap map;
    MakeInstanceIDStyle(map);
    map.Insert(1, Ptr(1));

    for (int key : {-1, -2})
    {
        auto result = map.Insert(key, Ptr(9));
        EXPECT_FALSE(result.second) << key;
        EXPECT_EQ(result.first, map.end()) << key;
        // Empty buckets are marked with -1 and tombstones with -2, so a lookup that merely
        // compared keys could return a bucket without an entry.
        EXPECT_EQ(map.Find(key), map.end()) << key;
        EXPECT_EQ(map.Erase(key), 0u) << key;
    }
    EXPECT_EQ(map.Size(), 1u);
    EXPECT_EQ(Contents(map), (std::map<int, void*>{{1, Ptr(1)}}));
    // One assert for each refused Insert; Find and Erase on a reserved key log nothing.
    ASSERT_EQ(logs.Count(), 2u);
    EXPECT_EQ(logs.Entries()[0].type, kLogTypeAssert);
}

TEST(DenseHashMap, MisuseBeforeTheMarkersAreSetIsRefused)
{
    LogCapture logs;
    IntPointerMap map;
    EXPECT_FALSE(map.Insert(1, Ptr(1)).second); // no empty key yet
    EXPECT_EQ(map.Find(1), map.end());
    EXPECT_EQ(map.begin(), map.end());
    map.SetEmptyKey(-1);
    EXPECT_TRUE(map.Insert(1, Ptr(1)).second);
    EXPECT_EQ(map.Erase(1), 0u); // no deleted key yet
    EXPECT_EQ(map.Size(), 1u);
    map.SetEmptyKey(-5);   // only once
    map.SetDeletedKey(-1); // must differ from the empty key
    // The four are the early Insert, the early Erase, the second SetEmptyKey and the clashing
    // SetDeletedKey. Find and begin on the unprepared map are silent.
    EXPECT_EQ(logs.Count(), 4u);
    map.SetDeletedKey(-2);
    EXPECT_EQ(map.Erase(1), 1u);
}

TEST(DenseHashMap, IterationSkipsEmptyBucketsAndTombstones)
{
    IntPointerMap map;
    MakeInstanceIDStyle(map);
    EXPECT_EQ(map.begin(), map.end());

    std::map<int, void*> expected;
    for (int key = 0; key < 12; ++key)
    {
        map.Insert(key * 3, Ptr(key));
        expected[key * 3] = Ptr(key);
    }
    for (int key = 0; key < 12; key += 2)
    {
        map.Erase(key * 3);
        expected.erase(key * 3);
    }
    EXPECT_EQ(map.GetTombstoneCount(), 6u);
    for (auto& entry : map)
    {
        EXPECT_NE(entry.first, -1);
        EXPECT_NE(entry.first, -2);
    }
    EXPECT_EQ(Contents(map), expected);
}

TEST(DenseHashMap, ChangingTheDeletedKeyKeepsErasedEntriesErased)
{
    IntPointerMap map;
    MakeInstanceIDStyle(map);
    map.Insert(1, Ptr(1));
    map.Insert(2, Ptr(2));
    map.Erase(1);
    // The bucket of key 1 is still marked with -2. If it kept that mark after the change, it would
    // no longer count as erased and would turn up as an entry with key -2, so the tombstones have
    // to go first.
    map.SetDeletedKey(-3, nullptr);
    EXPECT_EQ(map.GetTombstoneCount(), 0u);
    EXPECT_EQ(Contents(map), (std::map<int, void*>{{2, Ptr(2)}}));
    EXPECT_EQ(map.Erase(2), 1u);
    EXPECT_TRUE(map.Empty());
}

TEST(DenseHashMap, ClearForgetsEveryEntryAndTheMapStaysUsable)
{
    IntPointerMap map;
    MakeInstanceIDStyle(map);
    for (int i = 0; i < 1000; ++i)
        map.Insert(i * 2, Ptr(i + 1));
    // Leaves a tombstone, so that Clear has one to reset as well as live entries.
    map.Erase(10);
    map.Clear();
    EXPECT_EQ(map.Size(), 0u);
    EXPECT_EQ(map.GetTombstoneCount(), 0u);
    EXPECT_TRUE(map.begin() == map.end());
    EXPECT_TRUE(map.Find(4) == map.end());
    // The next insert may shrink the table; every entry is still found.
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(map.Insert(i * 2, Ptr(i + 7)).second);
    EXPECT_EQ(map.Size(), 40u);
    // These keys were all stored before Clear with i + 1; finding i + 7 shows that no old value
    // came back.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(map.Find(i * 2)->second, Ptr(i + 7));
}

TEST(DenseHashMap, RunHashKeepsRunsTogetherAndFindsEveryShapeOfKeys)
{
    DenseHashMapRunHash hash;
    // Inside an aligned block of 64 keys, neighbours land in neighbouring buckets.
    EXPECT_EQ(hash(129) - hash(128), 1u);
    // 128 starts a block of 64 that ends at 191, so 190 is still inside it, 62 buckets on.
    EXPECT_EQ(hash(190) - hash(128), 62u);

    // Runs with steps, keys at block boundaries, large and negative keys.
    typedef DenseHashMap<int64_t, int, DenseHashMapRunHash> RunMap;
    RunMap map;
    // The reserved keys sit at the bottom of the 64-bit range because -1 is an ordinary key in
    // this test.
    map.SetEmptyKey(INT64_MIN);
    map.SetDeletedKey(INT64_MIN + 1);
    std::vector<int64_t> keys;
    for (int64_t i = 0; i < 5000; ++i)
    {
        keys.push_back(10000 + 2 * i);
        keys.push_back(i << 12);
        keys.push_back(-1 - 3 * i);
    }
    keys.push_back(INT32_MIN);
    keys.push_back(INT32_MAX);
    for (size_t i = 0; i < keys.size(); ++i)
        map.Insert(keys[i], static_cast<int>(i));
    // Each value is the key's index in the list. Some keys occur twice: 12288 is 3 << 12 at index
    // 10 and 10000 + 2 x 1144 at index 3432. The map keeps index 10, so the check compares keys
    // through the stored index instead of expecting i.
    for (size_t i = 0; i < keys.size(); ++i)
    {
        auto found = map.Find(keys[i]);
        ASSERT_TRUE(found != map.end()) << keys[i];
        // A key inserted twice keeps its first value.
        EXPECT_EQ(keys[found->second], keys[i]);
    }
}
