// Tags, layers and sorting layers: the global name tables behind tag and layer
// numbers, and the TagManager global manager (class 78, slot 2) that fills them
// from its serialized data and holds the sorting layers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Objects/EngineClass.h"

struct SortingLayerEntry
{
    std::string name;
    uint32_t userID = 0;   // 0 marks the default layer
    uint32_t uniqueID = 0; // 0 means the default layer in lookups

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template<>
struct SerializeTraits<SortingLayerEntry>
{
    static const char* GetTypeString() { return "SortingLayerEntry"; }
    // Name length word, user ID, unique ID.
    static constexpr uint32_t kMinimumBinarySize = 12;
    template<class TransferFunction>
    static void Transfer(SortingLayerEntry& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

class TagManager : public GlobalGameManager
{
    DECLARE_ENGINE_CLASS(TagManager, GlobalGameManager)

public:
    TagManager(MemLabelId label, ObjectCreationMode mode);

    bool HasNoObjectReferences() const override { return true; }

    DECLARE_OBJECT_SERIALIZE()

    std::vector<SortingLayerEntry>& GetSortingLayers() { return m_SortingLayers; }
    int GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }
    // Replaces the sorting layers by the single default entry.
    void ResetSortingLayers();

private:
    std::vector<SortingLayerEntry> m_SortingLayers;
    int m_DefaultSortingLayerIndex;
};

enum
{
    kUntagged = 0,
    kFirstUserTag = 20000,
    kLastWrittenUserTag = 30000,
};

// Name tables. Unknown names answer -1; unknown tags the empty text.
int StringToTag(const std::string& name);
const std::string& TagToString(uint32_t tag);
int StringToLayer(const std::string& name);
// Layers 0-31 (possibly unnamed); others report "Layer index out of bounds".
const std::string& LayerToString(uint32_t layer);
void RegisterDefaultTag(uint32_t tag, const std::string& name);
void RegisterDefaultLayer(uint32_t layer, const std::string& name);
// Empties the tables, resets the sorting layers and registers the builtin tags and layers.
void ResetTagsAndLayers();
// Frees the name tables (process clean-up).
void CleanupTagsAndLayers();

// Sorting layers of the TagManager in slot 2.
std::string GetSortingLayerNameFromValue(int value);
uint32_t GetSortingLayerUserIDFromValue(int value);
uint32_t GetSortingLayerUniqueIDFromName(const std::string& name);
std::string GetSortingLayerNameFromUniqueID(uint32_t id);
int GetSortingLayerValueFromUniqueID(uint32_t id);
uint32_t GetSortingLayerUniqueIDFromUserID(uint32_t userID);
int GetSortingLayerValueFromName(const std::string& name);
bool IsSortingLayerUniqueIDValid(uint32_t id);
