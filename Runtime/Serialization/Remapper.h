// Remapper: gives every (serialized file index, path ID) pair of every open file
// its instance ID and translates instance IDs back. Used under the persistent
// manager's loading lock; it has no lock of its own.
#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialization/internal/PoolNodeAllocator.h"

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

    size_t GetMappedCount() const { return m_InstanceIDToKey.size(); }

private:
    // Path ID to instance ID for one file; one table per file index.
    typedef std::unordered_map<int32_t, InstanceID, std::hash<int32_t>, std::equal_to<int32_t>,
                               PoolNodeAllocator<std::pair<const int32_t, InstanceID>>> PathIDToInstanceIDMap;
    typedef std::unordered_map<InstanceID, ObjectFileKey, std::hash<InstanceID>, std::equal_to<InstanceID>,
                               PoolNodeAllocator<std::pair<const InstanceID, ObjectFileKey>>> InstanceIDToKeyMap;

    // The file's table, or null when the file has none.
    const PathIDToInstanceIDMap* FileMap(int32_t serializedFileIndex) const;
    // The file's (path ID, instance ID) pairs in path-ID order.
    void SortedEntriesOfFile(int32_t serializedFileIndex, std::vector<std::pair<int32_t, InstanceID>>& out) const;

    // The nodes of all tables; declared first so it outlives them.
    MemoryPool m_Pool;
    std::vector<PathIDToInstanceIDMap> m_KeyToInstanceID;
    InstanceIDToKeyMap m_InstanceIDToKey;
    InstanceID m_HighestInstanceID;
    InstanceID m_PreallocatedFirst;
    InstanceID m_PreallocatedLast;
    int32_t m_PreallocatedFileIndex;
};
