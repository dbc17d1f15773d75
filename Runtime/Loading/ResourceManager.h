// ResourceManager (class 147, global manager slot 12): the build's resources by
// path, and the assets each resource depends on.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Objects/EngineClass.h"

// Byte-wise key order: memcmp over the common length, then the shorter first.
struct CompareStrings
{
    bool operator()(const std::string& a, const std::string& b) const { return a.compare(b) < 0; }
};

struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Object);
        TRANSFER(m_Dependencies);
    }
};

template<>
struct SerializeTraits<ResourceManager_Dependency>
{
    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    static constexpr uint32_t kMinimumBinarySize = 12;
    template<class TransferFunction>
    static void Transfer(ResourceManager_Dependency& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

class ResourceManager : public GlobalGameManager
{
    DECLARE_ENGINE_CLASS(ResourceManager, GlobalGameManager)

public:
    typedef std::multimap<std::string, PPtr<Object>, CompareStrings> container;
    typedef container::iterator iterator;
    typedef std::pair<iterator, iterator> range;

    ResourceManager(MemLabelId label, ObjectCreationMode mode)
        : GlobalGameManager(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    // Entries whose key equals the path with 'A'-'Z' lowered.
    range GetPathRange(const std::string& path);
    range GetAll() { return range(m_Container.begin(), m_Container.end()); }
    // Loads, depth first, every asset the resource depends on; each ID is visited once.
    void PreloadDependencies(InstanceID id);
    // Adds the ID and its transitive dependencies to the set without loading anything.
    void CollectDependencies(InstanceID id, std::set<InstanceID>& collected);

    container& GetContainer() { return m_Container; }
    std::vector<ResourceManager_Dependency>& GetDependentAssets() { return m_DependentAssets; }

private:
    const ResourceManager_Dependency* FindDependency(InstanceID id) const;
    void PreloadDependenciesStep(InstanceID id, std::set<InstanceID>& visited);

    std::vector<ResourceManager_Dependency> m_DependentAssets; // sorted by m_Object after every read
    container m_Container;
};

// The manager of slot 12, or null when it is not loaded.
ResourceManager* GetResourceManagerPtr();

// Whether a container key lies in the folder: the folder is a case-insensitive prefix
// that ends at the key's end or at a '/' (an empty folder holds every key).
bool IsResourceInFolder(const std::string& key, const std::string& folder);
// 'A'-'Z' lowered, nothing else changed.
std::string ToLowerResourcePath(const std::string& path);
