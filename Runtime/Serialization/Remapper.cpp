// Instance-ID bookkeeping for the objects of serialized files.
#include "Runtime/Serialization/Remapper.h"

#include <algorithm>
#include <climits>
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
    // A table node of either kind: a link plus an entry of at most 12 bytes.
    const int kRemapperNodeSize = 32;
    const int kRemapperPoolChunkSize = 16384;
}

Remapper::Remapper()
    : m_Pool(false, "Remapper pool", kRemapperNodeSize, kRemapperPoolChunkSize, kMemSerialization)
    , m_InstanceIDToKey(0, std::hash<InstanceID>(), std::equal_to<InstanceID>(), InstanceIDToKeyMap::allocator_type(&m_Pool))
    , m_HighestInstanceID(0)
    , m_PreallocatedFirst(0)
    , m_PreallocatedLast(0)
    , m_PreallocatedFileIndex(-1)
{
}

Remapper::~Remapper() = default;

void Remapper::SetPreallocatedRange(InstanceID first, InstanceID last, int32_t serializedFileIndex)
{
    m_PreallocatedFirst = first;
    m_PreallocatedLast = last;
    m_PreallocatedFileIndex = serializedFileIndex;
}

InstanceID Remapper::GetOrCreateInstanceID(const ObjectFileKey& key)
{
    if (key.serializedFileIndex == -1)
        return 0;

    // Only path IDs inside the range take the computed ID: anything else would land on
    // IDs the map hands out later and give two keys one ID.
    if (m_PreallocatedFileIndex != -1 && key.serializedFileIndex == m_PreallocatedFileIndex && key.localIdentifierInFile >= 0)
    {
        int64_t id = int64_t(m_PreallocatedFirst) + 2 * int64_t(key.localIdentifierInFile);
        if (id <= m_PreallocatedLast)
            return static_cast<InstanceID>(id);
    }

    if (key.serializedFileIndex < 0)
        return 0;
    while (m_KeyToInstanceID.size() <= size_t(key.serializedFileIndex))
        m_KeyToInstanceID.emplace_back(0, std::hash<int32_t>(), std::equal_to<int32_t>(), PathIDToInstanceIDMap::allocator_type(&m_Pool));
    PathIDToInstanceIDMap& fileMap = m_KeyToInstanceID[key.serializedFileIndex];
    auto found = fileMap.find(key.localIdentifierInFile);
    if (found != fileMap.end())
        return found->second;

    m_HighestInstanceID += 2;
    InstanceID id = m_HighestInstanceID;
    fileMap.emplace(key.localIdentifierInFile, id);
    m_InstanceIDToKey.emplace(id, key);
    return id;
}

const Remapper::PathIDToInstanceIDMap* Remapper::FileMap(int32_t serializedFileIndex) const
{
    if (serializedFileIndex < 0 || size_t(serializedFileIndex) >= m_KeyToInstanceID.size())
        return nullptr;
    return &m_KeyToInstanceID[serializedFileIndex];
}

void Remapper::SortedEntriesOfFile(int32_t serializedFileIndex, std::vector<std::pair<int32_t, InstanceID>>& out) const
{
    out.clear();
    if (const PathIDToInstanceIDMap* fileMap = FileMap(serializedFileIndex))
        out.assign(fileMap->begin(), fileMap->end());
    std::sort(out.begin(), out.end());
}

bool Remapper::LookupInstanceID(InstanceID id, ObjectFileKey& key) const
{
    if (IsInPreallocatedRange(id))
    {
        key.serializedFileIndex = m_PreallocatedFileIndex;
        key.localIdentifierInFile = (id - m_PreallocatedFirst) / 2;
        return true;
    }
    auto found = m_InstanceIDToKey.find(id);
    if (found == m_InstanceIDToKey.end())
    {
        key.serializedFileIndex = -1;
        key.localIdentifierInFile = 0;
        return false;
    }
    key = found->second;
    return true;
}

void Remapper::Remove(InstanceID id)
{
    auto found = m_InstanceIDToKey.find(id);
    if (found == m_InstanceIDToKey.end())
        return;
    if (size_t(found->second.serializedFileIndex) < m_KeyToInstanceID.size())
        m_KeyToInstanceID[found->second.serializedFileIndex].erase(found->second.localIdentifierInFile);
    m_InstanceIDToKey.erase(found);
}

void Remapper::RemoveFile(int32_t serializedFileIndex, std::vector<InstanceID>& outIDs)
{
    std::vector<std::pair<int32_t, InstanceID>> entries;
    SortedEntriesOfFile(serializedFileIndex, entries);
    for (const auto& entry : entries)
    {
        outIDs.push_back(entry.second);
        m_InstanceIDToKey.erase(entry.second);
    }
    if (!entries.empty())
        m_KeyToInstanceID[serializedFileIndex].clear();
}

void Remapper::CollectExistingObjectsOfFile(int32_t serializedFileIndex, std::set<InstanceID>& outIDs) const
{
    if (const PathIDToInstanceIDMap* fileMap = FileMap(serializedFileIndex))
    {
        for (const auto& entry : *fileMap)
        {
            if (FindObjectByInstanceID(entry.second) != nullptr)
                outIDs.insert(entry.second);
        }
    }
}

void Remapper::GetAllInstanceIDsOfFile(int32_t serializedFileIndex, std::vector<InstanceID>& outIDs) const
{
    std::vector<std::pair<int32_t, InstanceID>> entries;
    SortedEntriesOfFile(serializedFileIndex, entries);
    for (const auto& entry : entries)
        outIDs.push_back(entry.second);
}
