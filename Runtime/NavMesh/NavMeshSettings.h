// NavMeshSettings (class 196, level manager slot 21): the scene's NavMesh, whose
// live mesh it hands to the navigation manager when the scene wakes.
#pragma once

#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class NavMeshSettings : public LevelGameManager
{
    DECLARE_ENGINE_CLASS(NavMeshSettings, LevelGameManager)

public:
    NavMeshSettings(MemLabelId label, ObjectCreationMode mode);
    // The manager lets go of the scene's mesh.
    ~NavMeshSettings() override;

    DECLARE_OBJECT_SERIALIZE()

    void Reset() override {}
    // Builds the referenced asset's mesh again and loads it into the manager;
    // without an asset the manager is left with no mesh.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const PPtr<NavMesh>& GetNavMesh() const { return m_NavMesh; }
    void SetNavMesh(const PPtr<NavMesh>& navMesh) { m_NavMesh = navMesh; }
    DetourNavMesh* GetDetourNavMesh() const;

private:
    PPtr<NavMesh> m_NavMesh;
};

// The manager in slot 21 of the manager table, or null.
NavMeshSettings* GetNavMeshSettingsPtr();
