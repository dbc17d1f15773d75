// Tag and layer name tables, the TagManager's serialized form and the sorting-layer lookups.
#include "Runtime/Objects/TagManager.h"

#include <map>
#include <type_traits>
#include "Runtime/Core/Files/RegisterInitAndCleanup.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Objects/ClassIDs.h"

namespace
{
template<class K, class V>
using PermanentMap = std::map<K, V, std::less<K>, LabelAllocator<std::pair<const K, V>, kMemPermanent>>;

// Tags need a map in each direction because their numbers are sparse (0 to 7, then 20000 and up).
// Layers are limited to 32, so the number indexes an array directly.
struct TagTables
{
    PermanentMap<std::string, int> tagByName;
    PermanentMap<uint32_t, std::string> nameByTag;
    PermanentMap<std::string, int> layerByName;
    std::string layerNames[32];
};

TagTables* g_Tables = nullptr;
// Returned by reference for unknown tags and layers, so it has to outlive the callers' use of it.
const std::string kEmptyText;

// Creates the tables on first use, so a lookup works even before the registered initializer has
// run.
TagTables& Tables()
{
    if (g_Tables == nullptr)
        g_Tables = NORVA_NEW(TagTables, kMemResource);
    return *g_Tables;
}

// The class check guards the static_cast: a slot holding some other manager is treated like an
// empty one.
TagManager* GetTagManager()
{
    Object* manager = GetManagerFromContext(kTagManager);
    if (manager == nullptr || !IsDerivedFromClassID(manager->GetClassID(), kClassTagManager))
        return nullptr;
    return static_cast<TagManager*>(manager);
}

// Plain log messages, with the tag manager as context when it exists.
void LogTagMessage(const std::string& message)
{
    TagManager* manager = GetTagManager();
    LogInfo(message, __LINE__, manager != nullptr ? manager->GetInstanceID() : 0);
}

// Sorting values count from the default layer, not from the start of the list. With the default at
// index 2, value -2 is the first entry and 0 the default itself. The pointer goes into the
// manager's vector, so it is good only until the list changes.
const SortingLayerEntry* SortingLayerAtValue(int value)
{
    TagManager* manager = GetTagManager();
    if (manager == nullptr)
        return nullptr;
    const long position = (long)value + manager->GetDefaultSortingLayerIndex();
    if (position < 0 || position >= (long)manager->GetSortingLayers().size())
        return nullptr;
    return &manager->GetSortingLayers()[position];
}

// Index of the first match. The answer -1 also covers a missing manager, which is why callers may
// use GetTagManager() unchecked once the index is 0 or more.
template<class Predicate>
int FindSortingLayer(Predicate predicate)
{
    TagManager* manager = GetTagManager();
    if (manager == nullptr)
        return -1;
    const std::vector<SortingLayerEntry>& layers = manager->GetSortingLayers();
    for (size_t i = 0; i < layers.size(); i++)
        if (predicate(layers[i]))
            return (int)i;
    return -1;
}
}

// The tables live from engine start to exit.
static void InitializeTagsAndLayers() { Tables(); }
static RegisterInitAndCleanup s_TagTablesRegistration(&InitializeTagsAndLayers, &CleanupTagsAndLayers);

// ---- Name tables ----

int StringToTag(const std::string& name)
{
    auto found = Tables().tagByName.find(name);
    return found != Tables().tagByName.end() ? found->second : -1;
}

const std::string& TagToString(uint32_t tag)
{
    auto found = Tables().nameByTag.find(tag);
    return found != Tables().nameByTag.end() ? found->second : kEmptyText;
}

int StringToLayer(const std::string& name)
{
    auto found = Tables().layerByName.find(name);
    return found != Tables().layerByName.end() ? found->second : -1;
}

// The reference points into the tables and changes with them; copy the text to keep it across a
// reset.
const std::string& LayerToString(uint32_t layer)
{
    if (layer > 31)
    {
        ErrorString("Layer index out of bounds");
        return kEmptyText;
    }
    return Tables().layerNames[layer];
}

// The first registration wins, separately in each direction. If "Player" is registered again as
// 20000, StringToTag still gives 6 while TagToString(20000) gives "Player". Repeated empty names
// are expected and not reported.
void RegisterDefaultTag(uint32_t tag, const std::string& name)
{
    TagTables& tables = Tables();
    if (!tables.tagByName.emplace(name, (int)tag).second && !name.empty())
        LogTagMessage("Default GameObject Tag: " + name + " already registered");
    if (!tables.nameByTag.emplace(tag, name).second)
        LogTagMessage("Default GameObject Tag for name: " + name + " already registered");
}

// The layer must be below 32, as it indexes the array unchecked. An empty name leaves the array
// slot free, so a later call can still name that layer.
void RegisterDefaultLayer(uint32_t layer, const std::string& name)
{
    TagTables& tables = Tables();
    if (!tables.layerByName.emplace(name, (int)layer).second && !name.empty())
        LogTagMessage("Default GameObject BitMask: " + name + " already registered");
    if (tables.layerNames[layer].empty())
        tables.layerNames[layer] = name;
    else
        LogTagMessage("Default GameObject BitMask for name: " + name + " already registered");
}

// The maps must be emptied before the builtin names go in, because registration keeps whatever is
// already there.
void ResetTagsAndLayers()
{
    TagTables& tables = Tables();
    tables.tagByName.clear();
    tables.nameByTag.clear();
    tables.layerByName.clear();
    for (std::string& name : tables.layerNames)
        name.clear();

    // Before a manager sits in the slot, only the name tables are reset.
    if (TagManager* manager = GetTagManager())
        manager->ResetSortingLayers();

    RegisterDefaultTag(0, "Untagged");
    RegisterDefaultTag(1, "Respawn");
    RegisterDefaultTag(2, "Finish");
    RegisterDefaultTag(3, "EditorOnly");
    RegisterDefaultTag(5, "MainCamera");
    RegisterDefaultTag(7, "GameController");
    RegisterDefaultTag(6, "Player");

    // Layers 3, 6 and 7 stay unnamed.
    RegisterDefaultLayer(0, "Default");
    RegisterDefaultLayer(1, "TransparentFX");
    RegisterDefaultLayer(2, "Ignore Raycast");
    RegisterDefaultLayer(4, "Water");
    RegisterDefaultLayer(5, "UI");
}

// Clearing the pointer makes a second call harmless, and a later lookup would build new, empty
// tables.
void CleanupTagsAndLayers()
{
    if (g_Tables != nullptr)
    {
        for (std::string& name : g_Tables->layerNames)
            name.clear();
        NORVA_DELETE(g_Tables, kMemResource);
        g_Tables = nullptr;
    }
}

// ---- TagManager ----

template<class TransferFunction>
void SortingLayerEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name", 1);
    TRANSFER(userID);
    TRANSFER(uniqueID);
    transfer.Align();
}

// Starts with the default layer in place, so sorting value 0 resolves before any data has been
// read.
TagManager::TagManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_DefaultSortingLayerIndex(0)
{
    ResetSortingLayers();
}

// The entry keeps both IDs at 0, the mark by which reading and the lookups recognise the default
// layer.
void TagManager::ResetSortingLayers()
{
    m_SortingLayers.clear();
    SortingLayerEntry entry;
    entry.name = "Default";
    m_SortingLayers.push_back(entry);
    m_DefaultSortingLayerIndex = 0;
}

// Tags and layers live in the global tables, not in the manager, so they pass through local
// copies: writing fills the copies first, reading registers them afterwards. The remap pass stops
// early because nothing here refers to an object.
template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;

    std::vector<std::string> tags;
    std::string layers[32];
    if constexpr (TransferFunction::IsReading())
    {
        // Drops the names of earlier data; otherwise the registrations below would find them and
        // keep the old ones.
        ResetTagsAndLayers();
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        // Always ends with an empty name, which reads back as one more (unnamed) user tag.
        TagTables& tables = Tables();
        // Writes names only, in tag order. Reading numbers them by position from 20000, so the
        // third name comes back as 20002. Builtin tags lie below the range and are not written.
        for (auto it = tables.nameByTag.lower_bound(kFirstUserTag);
             it != tables.nameByTag.end() && it->first <= (uint32_t)kLastWrittenUserTag; ++it)
            tags.push_back(it->second);
        // A list that already ends with an empty name is left alone, so repeated loading and
        // saving does not lengthen it.
        if (tags.empty() || !tags.back().empty())
            tags.push_back(std::string());
        for (uint32_t i = 0; i < 32; i++)
            layers[i] = LayerToString(i);
    }

    transfer.Transfer(tags, "tags", 0x800);
    // Each layer is a field of its own, from "Builtin Layer 0" to "User Layer 31", so these texts
    // are part of the serialized form.
    for (int i = 0; i < 32; i++)
    {
        char fieldName[32];
        if (i < 8)
            snprintf(fieldName, sizeof(fieldName), "Builtin Layer %d", i);
        else
            snprintf(fieldName, sizeof(fieldName), "User Layer %d", i);
        transfer.Transfer(layers[i], fieldName, i < 8 ? 0x10 : 0);
    }
    transfer.Transfer(m_SortingLayers, "m_SortingLayers");

    if constexpr (TransferFunction::IsReading())
    {
        for (size_t i = 0; i < tags.size(); i++)
            RegisterDefaultTag((uint32_t)(kFirstUserTag + i), tags[i]);
        // Builtin layer names always come from the reset above.
        for (uint32_t i = 8; i < 32; i++)
            RegisterDefaultLayer(i, layers[i]);

        // The first entry with user ID 0 is the default. For user IDs 5, 0, 7 the index is 1,
        // which gives the layers the values -1, 0 and 1.
        int defaultIndex = -1;
        for (size_t i = 0; i < m_SortingLayers.size() && defaultIndex < 0; i++)
            if (m_SortingLayers[i].userID == 0)
                defaultIndex = (int)i;
        // Data without a default layer gets one at the front, so the layers read keep their order
        // and take values from 1 up.
        if (defaultIndex < 0)
        {
            SortingLayerEntry entry;
            entry.name = "Default";
            m_SortingLayers.insert(m_SortingLayers.begin(), entry);
            defaultIndex = 0;
        }
        m_DefaultSortingLayerIndex = defaultIndex;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(TagManager)

IMPLEMENT_ENGINE_CLASS(TagManager)

// ---- Sorting layers ----

std::string GetSortingLayerNameFromValue(int value)
{
    const SortingLayerEntry* entry = SortingLayerAtValue(value);
    return entry != nullptr ? entry->name : std::string();
}

// An out-of-range value gives 0, the same answer as for the default layer.
uint32_t GetSortingLayerUserIDFromValue(int value)
{
    const SortingLayerEntry* entry = SortingLayerAtValue(value);
    return entry != nullptr ? entry->userID : 0;
}

// Empty and unknown names both give 0, which the other lookups take as the default layer.
uint32_t GetSortingLayerUniqueIDFromName(const std::string& name)
{
    if (name.empty())
        return 0;
    const int index = FindSortingLayer([&](const SortingLayerEntry& e) { return e.name == name; });
    return index >= 0 ? GetTagManager()->GetSortingLayers()[index].uniqueID : 0;
}

// ID 0 is answered without a search, so it works without a manager and ignores the name stored in
// the list.
std::string GetSortingLayerNameFromUniqueID(uint32_t id)
{
    if (id == 0)
        return "Default";
    const int index = FindSortingLayer([&](const SortingLayerEntry& e) { return e.uniqueID == id; });
    return index >= 0 ? GetTagManager()->GetSortingLayers()[index].name : std::string("<unknown layer>");
}

// The inverse of SortingLayerAtValue: index 3 with the default at 1 gives 2. An unknown ID falls
// back to 0, the default layer's value.
int GetSortingLayerValueFromUniqueID(uint32_t id)
{
    if (id == 0)
        return 0;
    const int index = FindSortingLayer([&](const SortingLayerEntry& e) { return e.uniqueID == id; });
    return index >= 0 ? index - GetTagManager()->GetDefaultSortingLayerIndex() : 0;
}

// User ID 0 has no shortcut here; the search finds the default entry and returns the unique ID
// stored in it.
uint32_t GetSortingLayerUniqueIDFromUserID(uint32_t userID)
{
    const int index = FindSortingLayer([&](const SortingLayerEntry& e) { return e.userID == userID; });
    return index >= 0 ? GetTagManager()->GetSortingLayers()[index].uniqueID : 0;
}

int GetSortingLayerValueFromName(const std::string& name)
{
    if (name.empty())
        return 0;
    const int index = FindSortingLayer([&](const SortingLayerEntry& e) { return e.name == name; });
    return index >= 0 ? index - GetTagManager()->GetDefaultSortingLayerIndex() : 0;
}

// Tells a real layer from an unknown ID, which the value lookup cannot do since it answers 0 for
// both.
bool IsSortingLayerUniqueIDValid(uint32_t id)
{
    if (id == 0)
        return true;
    return FindSortingLayer([&](const SortingLayerEntry& e) { return e.uniqueID == id; }) >= 0;
}
