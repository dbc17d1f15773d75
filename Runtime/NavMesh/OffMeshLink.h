// OffMeshLink (class 191): a jump, drop or ladder between two places of the mesh.
// A baked one only sets the owner, cost and activation of its connection; a
// dynamic one makes a connection between two transforms and remakes it when they
// move, when carving changed tiles or when the mesh was loaded again.
#pragma once

#include <cstdint>
#include "Runtime/NavMesh/NavMeshTypes.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scene/Behaviour.h"

class Transform;

class OffMeshLink : public Behaviour
{
    DECLARE_ENGINE_CLASS(OffMeshLink, Behaviour)

public:
    OffMeshLink(MemLabelId label, ObjectCreationMode mode);
    ~OffMeshLink() override;

    DECLARE_OBJECT_SERIALIZE()

    void Reset() override {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    bool GetActivated() const { return m_Activated; }
    void SetActivated(bool activated);
    float GetCostOverride() const { return m_CostOverride; }
    void SetCostOverride(float cost);
    bool GetBiDirectional() const { return m_BiDirectional; }
    // Takes effect when the connection is next made.
    void SetBiDirectional(bool biDirectional) { m_BiDirectional = biDirectional; }
    uint32_t GetNavMeshLayer() const { return m_NavMeshLayer; }
    void SetNavMeshLayer(uint32_t layer);
    bool GetAutoUpdatePositions() const { return m_AutoUpdatePositions; }
    void SetAutoUpdatePositions(bool value) { m_AutoUpdatePositions = value; }
    const PPtr<Transform>& GetStart() const { return m_Start; }
    void SetStart(const PPtr<Transform>& start) { m_Start = start; }
    const PPtr<Transform>& GetEnd() const { return m_End; }
    void SetEnd(const PPtr<Transform>& end) { m_End = end; }
    NavMeshPolyRef GetBakedPolyRef() const { return m_DtPolyRef; }
    void SetBakedPolyRef(NavMeshPolyRef ref) { m_DtPolyRef = ref; }
    // The current dynamic connection, 0 for none.
    NavMeshPolyRef GetConnectionRef() const { return m_ConnectionRef; }
    bool GetOccupied() const;

    // Remakes the dynamic connection where the endpoints are now.
    void UpdatePositions();
    // Called by the manager.
    void AutoUpdate();
    void OnNavMeshChanged();
    void OnNavMeshUnloaded() { m_ConnectionRef = 0; }
    int& ManagerIndex() { return m_ManagerIndex; }

private:
    void CreateConnection();
    void RemoveConnection(bool unregister);
    bool EndpointsMoved() const;
    void Register();

    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    uint32_t m_NavMeshLayer = 0;
    bool m_AutoUpdatePositions = false;
    bool m_NeedsUpdate = false;
    NavMeshPolyRef m_DtPolyRef = 0;
    NavMeshPolyRef m_ConnectionRef = 0;
    int m_ManagerIndex = -1;
    float m_CostOverride = -1.0f;
    bool m_BiDirectional = true;
    bool m_Activated = true;
};
