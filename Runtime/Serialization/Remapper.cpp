// Instance-ID bookkeeping for the objects of serialized files.
#include "Runtime/Serialization/Remapper.h"

#include <climits>
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
    // A map node of either map: tree links and colour plus a 12-byte entry.
    const int kRemapperNodeSize = 48;
    const int kRemapperPoolChunkSize = 16384;
}

Remapper::Remapper()
    : m_Pool(false, "Remapper pool", kRemapperNodeSize, kRemapperPoolChunkSize, kMemSerialization)
    , m_KeyToInstanceID(std::less<ObjectFileKey>(), KeyToInstanceIDMap::allocator_type(&m_Pool))
    , m_InstanceIDToKey(std::less<InstanceID>(), InstanceIDToKeyMap::allocator_type(&m_Pool))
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

    auto found = m_KeyToInstanceID.find(key);
    if (found != m_KeyToInstanceID.end())
        return found->second;

    m_HighestInstanceID += 2;
    InstanceID id = m_HighestInstanceID;
    m_KeyToInstanceID.emplace(key, id);
    m_InstanceIDToKey.emplace(id, key);
    return id;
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
    m_KeyToInstanceID.erase(found->second);
    m_InstanceIDToKey.erase(found);
}

void Remapper::RemoveFile(int32_t serializedFileIndex, std::vector<InstanceID>& outIDs)
{
    auto begin = m_KeyToInstanceID.lower_bound(ObjectFileKey{serializedFileIndex, INT32_MIN});
    auto end = m_KeyToInstanceID.upper_bound(ObjectFileKey{serializedFileIndex, INT32_MAX});
    for (auto i = begin; i != end; ++i)
    {
        if (i->first.serializedFileIndex != serializedFileIndex)
            AssertString("i->first.serializedFileIndex != serializedFileIndex");
        outIDs.push_back(i->second);
        m_InstanceIDToKey.erase(i->second);
    }
    m_KeyToInstanceID.erase(begin, end);
}

void Remapper::CollectExistingObjectsOfFile(int32_t serializedFileIndex, std::set<InstanceID>& outIDs) const
{
    auto begin = m_KeyToInstanceID.lower_bound(ObjectFileKey{serializedFileIndex, INT32_MIN});
    auto end = m_KeyToInstanceID.upper_bound(ObjectFileKey{serializedFileIndex, INT32_MAX});
    for (auto i = begin; i != end; ++i)
    {
        if (FindObjectByInstanceID(i->second) != nullptr)
            outIDs.insert(i->second);
    }
}

void Remapper::GetAllInstanceIDsOfFile(int32_t serializedFileIndex, std::vector<InstanceID>& outIDs) const
{
    auto begin = m_KeyToInstanceID.lower_bound(ObjectFileKey{serializedFileIndex, INT32_MIN});
    auto end = m_KeyToInstanceID.upper_bound(ObjectFileKey{serializedFileIndex, INT32_MAX});
    for (auto i = begin; i != end; ++i)
        outIDs.push_back(i->second);
}
