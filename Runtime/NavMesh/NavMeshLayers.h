// NavMeshLayers (class 126, global manager slot 15): the 32 named navigation
// layers and their traversal costs.
#pragma once

#include <string>
#include "Runtime/NavMesh/NavMeshTypes.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialization/TransferBase.h"

struct NavMeshLayerData
{
    std::string name;
    float cost = 1.0f;
    // Bit 0: the name is editable, bit 1: the cost is editable (type tree only).
    int32_t editType = 3;
};

template<>
struct SerializeTraits<NavMeshLayerData>
{
    static const char* GetTypeString() { return "NavMeshLayerData"; }
    static constexpr uint32_t kMinimumBinarySize = 12;
    template<class TransferFunction>
    static void Transfer(NavMeshLayerData& data, TransferFunction& transfer);
};

class NavMeshLayers : public GlobalGameManager
{
    DECLARE_ENGINE_CLASS(NavMeshLayers, GlobalGameManager)

public:
    NavMeshLayers(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // "Default", "Not Walkable" and "Jump"; every other layer costs 1.
    void Reset() override;

    // Index 32 and above log "Index out of bounds": the getter answers 0, the
    // setter changes nothing. A set cost reaches every crowd agent at once.
    float GetLayerCost(unsigned index) const;
    void SetLayerCost(unsigned index, float cost);
    // The first layer of exactly that name, -1 when none.
    int GetNavMeshLayerFromName(const std::string& name) const;
    const NavMeshLayerData& GetLayer(int index) const { return m_Layers[index]; }
    void SetLayerName(int index, const std::string& name) { m_Layers[index].name = name; }

private:
    NavMeshLayerData m_Layers[kNavMeshLayerCount];
};

// The manager in slot 15 of the global manager table, or null.
NavMeshLayers* GetNavMeshLayersPtr();
