// Instance-ID bookkeeping for the objects of serialized files.
#include "Runtime/Serialization/Remapper.h"

#include <algorithm>
#include <climits>
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
    // Below any 32-bit ID widened to 64 bits.
    const int64_t kEmptyKey = INT64_MIN;
    const int64_t kDeletedKey = INT64_MIN + 1;
}

template<typename TMap>
std::unique_ptr<TMap> Remapper::NewTable()
{
    std::unique_ptr<TMap> table(new TMap());
    table->SetEmptyKey(kEmptyKey);
    table->SetDeletedKey(kDeletedKey);
    return table;
}

Remapper::Remapper()
    : m_InstanceIDToKey(NewTable<InstanceIDToKeyMap>())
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

void Remapper::Reserve(int32_t serializedFileIndex, size_t count)
{
    if (serializedFileIndex < 0)
        return;
    FileMapForWriting(serializedFileIndex)->ResizeDelta(count);
    m_InstanceIDToKey->ResizeDelta(count);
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
    PathIDToInstanceIDMap* fileMap = FileMapForWriting(key.serializedFileIndex);
    auto found = fileMap->Find(key.localIdentifierInFile);
    if (found != fileMap->end())
        return found->second;

    m_HighestInstanceID += 2;
    InstanceID id = m_HighestInstanceID;
    fileMap->Insert(key.localIdentifierInFile, id);
    m_InstanceIDToKey->Insert(id, key);
    return id;
}

Remapper::PathIDToInstanceIDMap* Remapper::FileMapForWriting(int32_t serializedFileIndex)
{
    if (m_KeyToInstanceID.size() <= size_t(serializedFileIndex))
        m_KeyToInstanceID.resize(size_t(serializedFileIndex) + 1);
    std::unique_ptr<PathIDToInstanceIDMap>& fileMap = m_KeyToInstanceID[serializedFileIndex];
    if (!fileMap)
        fileMap = NewTable<PathIDToInstanceIDMap>();
    return fileMap.get();
}

Remapper::PathIDToInstanceIDMap* Remapper::FileMap(int32_t serializedFileIndex) const
{
    if (serializedFileIndex < 0 || size_t(serializedFileIndex) >= m_KeyToInstanceID.size())
        return nullptr;
    return m_KeyToInstanceID[serializedFileIndex].get();
}

void Remapper::SortedEntriesOfFile(int32_t serializedFileIndex, std::vector<std::pair<int32_t, InstanceID>>& out) const
{
    out.clear();
    if (PathIDToInstanceIDMap* fileMap = FileMap(serializedFileIndex))
    {
        out.reserve(fileMap->Size());
        for (const auto& entry : *fileMap)
            out.emplace_back(static_cast<int32_t>(entry.first), entry.second);
    }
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
    auto found = m_InstanceIDToKey->Find(id);
    if (found == m_InstanceIDToKey->end())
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
    auto found = m_InstanceIDToKey->Find(id);
    if (found == m_InstanceIDToKey->end())
        return;
    const ObjectFileKey key = found->second;
    if (PathIDToInstanceIDMap* fileMap = FileMap(key.serializedFileIndex))
        fileMap->Erase(key.localIdentifierInFile);
    m_InstanceIDToKey->Erase(id);
}

void Remapper::RemoveFile(int32_t serializedFileIndex, std::vector<InstanceID>& outIDs)
{
    std::vector<std::pair<int32_t, InstanceID>> entries;
    SortedEntriesOfFile(serializedFileIndex, entries);
    for (const auto& entry : entries)
    {
        outIDs.push_back(entry.second);
        m_InstanceIDToKey->Erase(entry.second);
    }
    if (!entries.empty())
        m_KeyToInstanceID[serializedFileIndex].reset();
}

void Remapper::CollectExistingObjectsOfFile(int32_t serializedFileIndex, std::set<InstanceID>& outIDs) const
{
    if (PathIDToInstanceIDMap* fileMap = FileMap(serializedFileIndex))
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
