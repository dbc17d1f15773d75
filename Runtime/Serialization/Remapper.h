// Remapper: gives every (serialized file index, path ID) pair of every open file
// its instance ID and translates instance IDs back. Used under the persistent
// manager's loading lock; it has no lock of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>
#include "Runtime/Core/Memory/HashMap.h"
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

    size_t GetMappedCount() const { return m_InstanceIDToKey->Size(); }

private:
    // Flat tables keyed by the 32-bit IDs widened to 64 bits, so that the two
    // reserved markers can never be an ID read from a file.
    typedef DenseHashMap<int64_t, InstanceID, DenseHashMapRunHash> PathIDToInstanceIDMap;
    typedef DenseHashMap<int64_t, ObjectFileKey, DenseHashMapRunHash> InstanceIDToKeyMap;

    template<typename TMap>
    static std::unique_ptr<TMap> NewTable();
    // The file's table, made when missing; serializedFileIndex is not negative.
    PathIDToInstanceIDMap* FileMapForWriting(int32_t serializedFileIndex);
    // The file's table, or null when the file has none.
    PathIDToInstanceIDMap* FileMap(int32_t serializedFileIndex) const;
    // The file's (path ID, instance ID) pairs in path-ID order.
    void SortedEntriesOfFile(int32_t serializedFileIndex, std::vector<std::pair<int32_t, InstanceID>>& out) const;

    // Path ID to instance ID, one table per file index (null until the file gets an ID).
    std::vector<std::unique_ptr<PathIDToInstanceIDMap>> m_KeyToInstanceID;
    std::unique_ptr<InstanceIDToKeyMap> m_InstanceIDToKey;
    InstanceID m_HighestInstanceID;
    InstanceID m_PreallocatedFirst;
    InstanceID m_PreallocatedLast;
    int32_t m_PreallocatedFileIndex;
};
