// The resource manager's serialized form, path lookups and dependency walks.
#include "Runtime/Loading/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// One container entry as the file holds it.
struct ResourceContainerPair
{
    std::string first;
    PPtr<Object> second;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The key goes before the pointer in the serialized data; swapping the two lines would
        // misread existing files.
        TRANSFER(first);
        TRANSFER(second);
    }
};

// The container as a "map" of "pair" elements.
struct ResourceContainerMap
{
    std::vector<ResourceContainerPair> entries;
};
}

template<>
struct SerializeTraits<ResourceContainerPair>
{
    static const char* GetTypeString() { return "pair"; }
    static constexpr uint32_t kMinimumBinarySize = 12;
    template<class TransferFunction>
    static void Transfer(ResourceContainerPair& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template<>
struct SerializeTraits<ResourceContainerMap>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr uint32_t kMinimumBinarySize = 4;
    template<class TransferFunction>
    static void Transfer(ResourceContainerMap& data, TransferFunction& transfer)
    {
        // The entries are passed directly as the array, without a field name of their own.
        transfer.TransferSTLStyleArray(data.entries);
    }
};

// The multimap is copied into a plain vector of pairs, transferred in that form and rebuilt from
// it. Writing leaves m_Container untouched.
template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    ResourceContainerMap map;
    map.entries.reserve(m_Container.size());
    for (const auto& entry : m_Container)
        map.entries.push_back(ResourceContainerPair{entry.first, entry.second});
    transfer.Transfer(map, "m_Container");
    // This also covers transfers that neither read nor write, so whatever they change in the
    // copied entries gets back into the container. The sort further down is limited to reads.
    if constexpr (!TransferFunction::IsWriting())
    {
        // Equal keys keep the order of the file.
        m_Container.clear();
        // The end hint makes keys that arrive in order cheap to insert; a key out of order still
        // lands in its sorted place.
        for (ResourceContainerPair& entry : map.entries)
            m_Container.emplace_hint(m_Container.end(), std::move(entry.first), entry.second);
    }
    TRANSFER(m_DependentAssets);
    if constexpr (TransferFunction::IsReading())
    {
        // FindDependency does a binary search by instance ID and needs this order, so code that
        // edits the list through GetDependentAssets must keep it. Records with the same ID stay in
        // file order, and the first one is found.
        std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                         [](const ResourceManager_Dependency& a, const ResourceManager_Dependency& b) {
                             return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
                         });
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)
IMPLEMENT_ENGINE_CLASS(ResourceManager)

namespace
{
// Works on ASCII letters only and ignores the locale: 'A' (0x41) becomes 'a' (0x61), while bytes
// of multi-byte characters pass unchanged.
char ToLowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }
}

std::string ToLowerResourcePath(const std::string& path)
{
    std::string lowered = path;
    for (char& c : lowered)
        c = ToLowerByte(c);
    return lowered;
}

bool IsResourceInFolder(const std::string& key, const std::string& folder)
{
    const size_t length = folder.size();
    if (key.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (ToLowerByte(key[i]) != ToLowerByte(folder[i]))
            return false;
    // For folder "ui", the keys "ui" and "ui/icon" match but "uikit" does not, as its next byte is
    // 'k'. A folder given as "ui/" already ends at a separator. The first two tests must stay
    // first: they keep key[length] and folder[length - 1] in bounds.
    return key.size() == length || length == 0 || key[length] == '/' || folder[length - 1] == '/';
}

ResourceManager::range ResourceManager::GetPathRange(const std::string& path)
{
    // Only the argument is lowered, so a stored key containing capitals is not found this way. An
    // unknown path gives an empty range with two equal iterators.
    return m_Container.equal_range(ToLowerResourcePath(path));
}

// Returns null for an asset without a record. The pointer refers into m_DependentAssets and is
// good only until that vector changes.
const ResourceManager_Dependency* ResourceManager::FindDependency(InstanceID id) const
{
    auto it = std::lower_bound(
        m_DependentAssets.begin(), m_DependentAssets.end(), id,
        [](const ResourceManager_Dependency& record, InstanceID value) { return record.m_Object.GetInstanceID() < value; });
    if (it == m_DependentAssets.end() || it->m_Object.GetInstanceID() != id)
        return nullptr;
    return &*it;
}

void ResourceManager::PreloadDependencies(InstanceID id)
{
    // A new set for each call, so nothing is remembered between calls. The resource itself is not
    // dereferenced here, only what its records lead to.
    std::set<InstanceID> visited;
    PreloadDependenciesStep(id, visited);
}

void ResourceManager::PreloadDependenciesStep(InstanceID id, std::set<InstanceID>& visited)
{
    if (visited.count(id) != 0)
        return;
    const ResourceManager_Dependency* record = FindDependency(id);
    if (record == nullptr)
        return;
    // Marked before the walk goes deeper, so a cycle such as A to B to A ends when A comes up
    // again. IDs without a record are not marked, so a leaf shared by two assets is dereferenced
    // once for each.
    visited.insert(id);
    for (const PPtr<Object>& dependency : record->m_Dependencies)
    {
        // Called for its loading effect; the result is not used. An asset is requested before its
        // own dependencies.
        DereferencePPtr(dependency.GetInstanceID());
        PreloadDependenciesStep(dependency.GetInstanceID(), visited);
    }
}

void ResourceManager::CollectDependencies(InstanceID id, std::set<InstanceID>& collected)
{
    // Inserted before the record lookup, so IDs without dependencies are collected too and cycles
    // end. One set can serve several resources, but an ID already in it is not walked again, so a
    // caller must not add IDs whose dependencies it still wants.
    if (!collected.insert(id).second)
        return;
    const ResourceManager_Dependency* record = FindDependency(id);
    if (record == nullptr)
        return;
    for (const PPtr<Object>& dependency : record->m_Dependencies)
        CollectDependencies(dependency.GetInstanceID(), collected);
}

ResourceManager* GetResourceManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(kResourceManager);
    // The slot yields a plain Object, so its class is checked before the static_cast; an object of
    // another class counts as no manager.
    if (manager == nullptr || !IsDerivedFromClassID(manager->GetClassID(), kClassResourceManager))
        return nullptr;
    return static_cast<ResourceManager*>(manager);
}
