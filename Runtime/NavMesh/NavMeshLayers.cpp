// NavMeshLayers: defaults, the serialized form (one field per layer, its meta
// flags following the layer's edit type), costs and the name lookup.
#include "Runtime/NavMesh/NavMeshLayers.h"

#include <cstdio>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
const uint32_t kNotEditableMetaFlag = 0x10;

// "Built-in Layer 0".."Built-in Layer 2", then "User Layer 0".."User Layer 28".
const char* LayerFieldName(int index)
{
    // Static storage keeps the returned pointers valid for the life of the program. The table is
    // filled once, on the first call, and the index is not checked.
    static char names[kNavMeshLayerCount][24];
    static const bool made = [] {
        for (int i = 0; i < kNavMeshLayerCount; ++i)
        {
            if (i < 3)
                std::snprintf(names[i], sizeof(names[i]), "Built-in Layer %d", i);
            else
                std::snprintf(names[i], sizeof(names[i]), "User Layer %d", i - 3);
        }
        return true;
    }();
    (void)made;
    return names[index];
}
}

template<class TransferFunction>
void SerializeTraits<NavMeshLayerData>::Transfer(NavMeshLayerData& data, TransferFunction& transfer)
{
    // A clear edit bit marks the field as not editable: "Jump" has edit type 2, so its name gets
    // the flag and its cost does not. The edit type is transferred last, so when reading, both
    // flags still follow the value held before.
    transfer.Transfer(data.name, "name", (data.editType & 1) != 0 ? 0u : kNotEditableMetaFlag);
    transfer.Transfer(data.cost, "cost", (data.editType & 2) != 0 ? 0u : kNotEditableMetaFlag);
    transfer.Transfer(data.editType, "editType", 0x11u);
}

// A new object has unnamed layers of cost 1; the built-in names and costs come from Reset.
NavMeshLayers::NavMeshLayers(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

void NavMeshLayers::Reset()
{
    Super::Reset();
    m_Layers[0] = {"Default", 1.0f, 2};
    m_Layers[1] = {"Not Walkable", 1.0f, 0};
    m_Layers[2] = {"Jump", 2.0f, 2};
    for (int i = 3; i < kNavMeshLayerCount; ++i)
    {
        m_Layers[i].cost = 1.0f;
        m_Layers[i].editType = 3;
    }
}

template<class TransferFunction>
void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    for (int i = 0; i < kNavMeshLayerCount; ++i)
        transfer.Transfer(m_Layers[i], LayerFieldName(i));
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshLayers)
IMPLEMENT_ENGINE_CLASS(NavMeshLayers)

float NavMeshLayers::GetLayerCost(unsigned index) const
{
    // The index is unsigned, so a negative number passed by a caller turns into a huge one and is
    // rejected here too.
    if (index >= unsigned(kNavMeshLayerCount))
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Layers[index].cost;
}

void NavMeshLayers::SetLayerCost(unsigned index, float cost)
{
    if (index >= unsigned(kNavMeshLayerCount))
    {
        ErrorString("Index out of bounds");
        return;
    }
    m_Layers[index].cost = cost;
    // The cost is stored first and holds even without a manager; the manager passes it on to a
    // crowd if there is one.
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->SetLayerCost(index, cost);
}

int NavMeshLayers::GetNavMeshLayerFromName(const std::string& name) const
{
    for (int i = 0; i < kNavMeshLayerCount; ++i)
    {
        // The comparison is exact and case-sensitive, and a built-in layer wins over a user layer
        // of the same name.
        if (m_Layers[i].name == name)
            return i;
    }
    return -1;
}

// The cast is unchecked and relies on this slot holding a NavMeshLayers; a null slot stays null.
NavMeshLayers* GetNavMeshLayersPtr() { return static_cast<NavMeshLayers*>(GetManagerFromContext(kNavMeshLayers)); }
