// Remapper: gives every (serialized file index, path ID) pair of every open file
// its instance ID and translates instance IDs back. Used under the persistent
// manager's loading lock; it has no lock of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>
#include "Runtime/Core/Memory/HashMap.h"
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/Objects/Object.h"

struct ObjectFileKey
{
    int32_t serializedFileIndex;   // the persistent manager's file index; -1 = none
    int32_t localIdentifierInFile; // the object's path ID inside that file

    bool operator<(const ObjectFileKey& other) const
    {
        if (serializedFileIndex != other.serializedFileIndex)
            return serializedFileIndex < other.serializedFileIndex;
        return localIdentifierInFile < other.localIdentifierInFile;
    }
    bool operator==(const ObjectFileKey& other) const
    {
        return serializedFileIndex == other.serializedFileIndex && localIdentifierInFile == other.localIdentifierInFile;
    }
};

class Remapper
{
public:
    Remapper();
    ~Remapper();
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // File index -1 gives 0. Inside the preallocated range's file the ID follows from the
    // path ID without a map entry; otherwise a new key gets the highest ID + 2.
    InstanceID GetOrCreateInstanceID(const ObjectFileKey& key);
    // Room for count more IDs of the file, so that a large file grows its tables once.
    void Reserve(int32_t serializedFileIndex, size_t count);
    // False (and key (-1, 0)) when the ID belongs to no file.
    bool LookupInstanceID(InstanceID id, ObjectFileKey& key) const;
    // Forgets one ID; a key that comes back later gets a fresh ID.
    void Remove(InstanceID id);
    // Forgets every ID of the file, appending them to outIDs.
    void RemoveFile(int32_t serializedFileIndex, std::vector<InstanceID>& outIDs);
    // IDs of the file's objects that are live in the instance-ID map; nothing is loaded.
    void CollectExistingObjectsOfFile(int32_t serializedFileIndex, std::set<InstanceID>& outIDs) const;
    // IDs of the file that the map knows (live or not), in path-ID order.
    void GetAllInstanceIDsOfFile(int32_t serializedFileIndex, std::vector<InstanceID>& outIDs) const;

    InstanceID GetHighestInstanceID() const { return m_HighestInstanceID; }
    void SetHighestInstanceID(InstanceID id) { m_HighestInstanceID = id; }

    // IDs first, first + 2, ... last stand for path IDs 0, 1, ... of the file; fileIndex -1 clears it.
    void SetPreallocatedRange(InstanceID first, InstanceID last, int32_t serializedFileIndex);
    void ClearPreallocatedRange() { SetPreallocatedRange(0, 0, -1); }
    bool IsInPreallocatedRange(InstanceID id) const
    {
        return m_PreallocatedFileIndex != -1 && id >= m_PreallocatedFirst && id <= m_PreallocatedLast;
    }

    size_t GetMappedCount() const { return m_InstanceIDToKey.Size(); }

private:
    // Keys that run densely from 0 (path IDs 1, 2, 3, ... of a file; even instance IDs
    // handed out one after another) sit in vector slots; the rest, negative or far
    // apart, in a hash table keyed by the 32-bit key widened to 64 bits, so that the
    // table's two reserved markers are never a key. TPolicy gives the slot of a key
    // (-1 for none), the key of a slot and the value that marks an empty slot.
    template<typename TValue, typename TPolicy>
    class RunTable
    {
    public:
        RunTable();
        // The value, or the empty one when the key is absent.
        TValue Find(int32_t key) const
        {
            const int64_t slot = TPolicy::SlotOf(key);
            if (slot >= 0 && size_t(slot) < m_Dense.size())
                return m_Dense[size_t(slot)];
            return FindSparse(key);
        }
        // A key already present keeps its value; the value is not the empty one.
        void Insert(int32_t key, const TValue& value);
        void Erase(int32_t key);
        // Room for count more keys whose slots run below slotEnd.
        void Reserve(size_t slotEnd, size_t count);
        size_t Size() const { return m_DenseCount + m_Sparse.Size(); }
        // (key, value) of every entry, in no set order.
        void AppendEntries(std::vector<std::pair<int32_t, TValue>>& out) const;

    private:
        typedef DenseHashMap<int64_t, TValue, DenseHashMapRunHash> SparseMap;
        TValue FindSparse(int32_t key) const;
        // Makes the vector cover slots below size, moving their entries out of the hash table.
        void GrowDense(size_t size);

        std::vector<TValue, LabelAllocator<TValue, kMemSTL>> m_Dense;
        size_t m_DenseCount;
        mutable SparseMap m_Sparse;
    };

    struct PathIDSlots
    {
        static int64_t SlotOf(int32_t pathID) { return pathID; }
        static int32_t KeyOf(size_t slot) { return int32_t(slot); }
        static InstanceID Empty() { return 0; }
        static bool IsEmpty(InstanceID id) { return id == 0; }
    };
    struct InstanceIDSlots
    {
        static int64_t SlotOf(InstanceID id) { return id >= 0 && (id & 1) == 0 ? id / 2 : -1; }
        static InstanceID KeyOf(size_t slot) { return InstanceID(slot * 2); }
        static ObjectFileKey Empty() { return ObjectFileKey{-1, 0}; }
        static bool IsEmpty(const ObjectFileKey& key) { return key.serializedFileIndex == -1; }
    };
    typedef RunTable<InstanceID, PathIDSlots> PathIDTable;
    typedef RunTable<ObjectFileKey, InstanceIDSlots> InstanceIDToKeyMap;

    // The file's table, made when missing; serializedFileIndex is not negative.
    PathIDTable* FileMapForWriting(int32_t serializedFileIndex);
    // The file's table, or null when the file has none.
    PathIDTable* FileMap(int32_t serializedFileIndex) const;
    // The file's (path ID, instance ID) pairs in path-ID order.
    void SortedEntriesOfFile(int32_t serializedFileIndex, std::vector<std::pair<int32_t, InstanceID>>& out) const;

    // One table per file index (null until the file gets an ID).
    std::vector<std::unique_ptr<PathIDTable>> m_KeyToInstanceID;
    InstanceIDToKeyMap m_InstanceIDToKey;
    InstanceID m_HighestInstanceID;
    InstanceID m_PreallocatedFirst;
    InstanceID m_PreallocatedLast;
    int32_t m_PreallocatedFileIndex;
};
