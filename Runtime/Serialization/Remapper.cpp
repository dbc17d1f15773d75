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

template<typename TValue, typename TPolicy>
Remapper::RunTable<TValue, TPolicy>::RunTable()
    : m_DenseCount(0)
{
    m_Sparse.SetEmptyKey(kEmptyKey);
    m_Sparse.SetDeletedKey(kDeletedKey);
}

template<typename TValue, typename TPolicy>
TValue Remapper::RunTable<TValue, TPolicy>::FindSparse(int32_t key) const
{
    auto found = m_Sparse.Find(key);
    return found != m_Sparse.end() ? found->second : TPolicy::Empty();
}

// Keeps the rule that Find, Insert and Erase depend on: a key whose slot lies inside the vector is
// never in the hash table. Without the move, such an entry could no longer be found.
template<typename TValue, typename TPolicy>
void Remapper::RunTable<TValue, TPolicy>::GrowDense(size_t size)
{
    const size_t oldSize = m_Dense.size();
    m_Dense.resize(size, TPolicy::Empty());
    if (m_Sparse.Empty())
        return;
    // The moved keys are erased after the loop, so the hash table does not change while it is
    // being iterated.
    std::vector<int32_t> moved;
    for (const auto& entry : m_Sparse)
    {
        const int64_t slot = TPolicy::SlotOf(int32_t(entry.first));
        // Keys without a slot give -1 and fail the first test, so they stay in the hash table.
        if (slot >= int64_t(oldSize) && slot < int64_t(size))
        {
            m_Dense[size_t(slot)] = entry.second;
            ++m_DenseCount;
            moved.push_back(int32_t(entry.first));
        }
    }
    for (int32_t key : moved)
        m_Sparse.Erase(key);
}

template<typename TValue, typename TPolicy>
void Remapper::RunTable<TValue, TPolicy>::Insert(int32_t key, const TValue& value)
{
    const int64_t slot = TPolicy::SlotOf(key);
    if (slot >= 0 && size_t(slot) >= m_Dense.size())
    {
        // Dense while at most about half the slots stay empty: a few stray far keys
        // must not make a huge vector.
        const size_t limit = 2 * (Size() + 1) + 1024;
        // In an empty table the limit is 2 * (0 + 1) + 1024 = 1026: key slot 1 grows the vector to
        // 64 slots, while slot 5000 goes to the hash table. Growth at least doubles the vector up
        // to the limit, so a dense run does not resize it on each insert.
        if (size_t(slot) < limit)
            GrowDense(std::max(size_t(slot) + 1, std::min(limit, std::max<size_t>(2 * m_Dense.size(), 64))));
    }
    if (slot >= 0 && size_t(slot) < m_Dense.size())
    {
        // A key already present keeps its value, as in the hash table.
        if (TPolicy::IsEmpty(m_Dense[size_t(slot)]))
        {
            // An empty value stored here would be counted yet read as absent, which is why callers
            // must not pass one.
            m_Dense[size_t(slot)] = value;
            ++m_DenseCount;
        }
        return;
    }
    m_Sparse.Insert(key, value);
}

template<typename TValue, typename TPolicy>
void Remapper::RunTable<TValue, TPolicy>::Erase(int32_t key)
{
    const int64_t slot = TPolicy::SlotOf(key);
    if (slot >= 0 && size_t(slot) < m_Dense.size())
    {
        if (!TPolicy::IsEmpty(m_Dense[size_t(slot)]))
        {
            // Only the slot is emptied; the vector keeps its size, so the key still belongs to the
            // dense part if it returns.
            m_Dense[size_t(slot)] = TPolicy::Empty();
            --m_DenseCount;
        }
        return;
    }
    m_Sparse.Erase(key);
}

template<typename TValue, typename TPolicy>
void Remapper::RunTable<TValue, TPolicy>::Reserve(size_t slotEnd, size_t count)
{
    if (slotEnd <= m_Dense.size())
        return;
    // The same density rule as in Insert, with the coming keys counted as present: 5000 keys with
    // slotEnd 5001 on an empty table stay below 11026 and get vector slots. A sparser request only
    // makes room in the hash table.
    if (slotEnd <= 2 * (Size() + count + 1) + 1024)
        GrowDense(slotEnd);
    else
        m_Sparse.ResizeDelta(count);
}

// Dense entries come out in slot order, but hash table entries follow in hash order, so a caller
// that needs key order has to sort.
template<typename TValue, typename TPolicy>
void Remapper::RunTable<TValue, TPolicy>::AppendEntries(std::vector<std::pair<int32_t, TValue>>& out) const
{
    out.reserve(out.size() + Size());
    for (size_t i = 0; i < m_Dense.size(); ++i)
    {
        if (!TPolicy::IsEmpty(m_Dense[i]))
            out.emplace_back(TPolicy::KeyOf(i), m_Dense[i]);
    }
    for (const auto& entry : m_Sparse)
        out.emplace_back(int32_t(entry.first), entry.second);
}

// Starting at 0 makes 2 the first ID handed out, leaving 0 free to mean no object. File index -1
// means no preallocated range is set.
Remapper::Remapper()
    : m_HighestInstanceID(0)
    , m_PreallocatedFirst(0)
    , m_PreallocatedLast(0)
    , m_PreallocatedFileIndex(-1)
{
}

Remapper::~Remapper() = default;

// There is one range at a time. Its IDs have no map entries, so once it is cleared or replaced
// they can no longer be translated back through it.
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
    // Path IDs usually run 1 .. count; new IDs follow the highest one.
    FileMapForWriting(serializedFileIndex)->Reserve(count + 1, count);
    // Even IDs use slot id / 2. With highest ID 100 and count 10, the new IDs 102 to 120 take
    // slots 51 to 60, so the end is 61. A negative highest ID would turn into a huge size_t.
    if (m_HighestInstanceID >= 0)
        m_InstanceIDToKey.Reserve(size_t(m_HighestInstanceID) / 2 + count + 1, count);
}

InstanceID Remapper::GetOrCreateInstanceID(const ObjectFileKey& key)
{
    if (key.serializedFileIndex == -1)
        return 0;

    // Only path IDs inside the range take the computed ID: anything else would land on
    // IDs the map hands out later and give two keys one ID.
    if (m_PreallocatedFileIndex != -1 && key.serializedFileIndex == m_PreallocatedFileIndex && key.localIdentifierInFile >= 0)
    {
        // Computed in 64 bits so that a large path ID cannot overflow. With first 1000 and last
        // 1010, path ID 5 gives 1010 and is accepted; path ID 6 gives 1012 and goes on to the map.
        int64_t id = int64_t(m_PreallocatedFirst) + 2 * int64_t(key.localIdentifierInFile);
        if (id <= m_PreallocatedLast)
            return static_cast<InstanceID>(id);
    }

    if (key.serializedFileIndex < 0)
        return 0;
    PathIDTable* fileMap = FileMapForWriting(key.serializedFileIndex);
    // 0 is the table's empty value, so it means the key has no ID yet.
    if (InstanceID found = fileMap->Find(key.localIdentifierInFile))
        return found;

    // The step of 2 keeps IDs even when the counter is even, as the vector slots and the tag bit
    // of on-demand references require. Remove does not lower the counter, so a forgotten ID is not
    // handed out again by it.
    m_HighestInstanceID += 2;
    InstanceID id = m_HighestInstanceID;
    // Both directions are recorded together; Remove and RemoveFile take the pair out together as
    // well.
    fileMap->Insert(key.localIdentifierInFile, id);
    m_InstanceIDToKey.Insert(id, key);
    return id;
}

Remapper::PathIDTable* Remapper::FileMapForWriting(int32_t serializedFileIndex)
{
    // Lower file indices without IDs just get null entries. The tables are held by pointer, so
    // growing this vector does not move them.
    if (m_KeyToInstanceID.size() <= size_t(serializedFileIndex))
        m_KeyToInstanceID.resize(size_t(serializedFileIndex) + 1);
    std::unique_ptr<PathIDTable>& fileMap = m_KeyToInstanceID[serializedFileIndex];
    if (!fileMap)
        fileMap.reset(new PathIDTable());
    return fileMap.get();
}

Remapper::PathIDTable* Remapper::FileMap(int32_t serializedFileIndex) const
{
    if (serializedFileIndex < 0 || size_t(serializedFileIndex) >= m_KeyToInstanceID.size())
        return nullptr;
    return m_KeyToInstanceID[serializedFileIndex].get();
}

void Remapper::SortedEntriesOfFile(int32_t serializedFileIndex, std::vector<std::pair<int32_t, InstanceID>>& out) const
{
    out.clear();
    if (PathIDTable* fileMap = FileMap(serializedFileIndex))
        fileMap->AppendEntries(out);
    // Path IDs are unique within a file, so comparing the pairs orders them by path ID alone.
    std::sort(out.begin(), out.end());
}

bool Remapper::LookupInstanceID(InstanceID id, ObjectFileKey& key) const
{
    // The range comes first because its IDs are computed, not stored: with first 1000, ID 1004
    // gives path ID 2.
    if (IsInPreallocatedRange(id))
    {
        key.serializedFileIndex = m_PreallocatedFileIndex;
        key.localIdentifierInFile = (id - m_PreallocatedFirst) / 2;
        return true;
    }
    key = m_InstanceIDToKey.Find(id);
    return key.serializedFileIndex != -1;
}

void Remapper::Remove(InstanceID id)
{
    // The key is needed to reach the file's table, so it is read before the entry is erased. IDs
    // computed from the preallocated range have no entry and end here.
    const ObjectFileKey key = m_InstanceIDToKey.Find(id);
    if (key.serializedFileIndex == -1)
        return;
    if (PathIDTable* fileMap = FileMap(key.serializedFileIndex))
        fileMap->Erase(key.localIdentifierInFile);
    m_InstanceIDToKey.Erase(id);
}

void Remapper::RemoveFile(int32_t serializedFileIndex, std::vector<InstanceID>& outIDs)
{
    std::vector<std::pair<int32_t, InstanceID>> entries;
    SortedEntriesOfFile(serializedFileIndex, entries);
    for (const auto& entry : entries)
    {
        outIDs.push_back(entry.second);
        m_InstanceIDToKey.Erase(entry.second);
    }
    // With no entries the index may be negative or past the end of the vector, so it must not be
    // used.
    if (!entries.empty())
        m_KeyToInstanceID[serializedFileIndex].reset();
}

// Covers mapped IDs only, not those computed from the preallocated range. No sort is needed, as
// the set orders them itself.
void Remapper::CollectExistingObjectsOfFile(int32_t serializedFileIndex, std::set<InstanceID>& outIDs) const
{
    if (PathIDTable* fileMap = FileMap(serializedFileIndex))
    {
        std::vector<std::pair<int32_t, InstanceID>> entries;
        fileMap->AppendEntries(entries);
        for (const auto& entry : entries)
        {
            if (FindObjectByInstanceID(entry.second) != nullptr)
                outIDs.insert(entry.second);
        }
    }
}

// Appends to outIDs without clearing it, so the IDs of several files can be gathered in one
// vector.
void Remapper::GetAllInstanceIDsOfFile(int32_t serializedFileIndex, std::vector<InstanceID>& outIDs) const
{
    std::vector<std::pair<int32_t, InstanceID>> entries;
    SortedEntriesOfFile(serializedFileIndex, entries);
    for (const auto& entry : entries)
        outIDs.push_back(entry.second);
}
