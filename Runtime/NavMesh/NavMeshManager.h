// The navigation module's singleton: it loads and unloads the scene's Detour
// mesh and runs the navigation step once per frame.
#pragma once

#include "Runtime/NavMesh/NavMeshTypes.h"

class DetourNavMesh;
class DetourNavMeshQuery;
class HeightMeshQuery;

class NavMeshManager
{
public:
    // Query nodes of the manager's query.
    static const int kQueryNodes = 2048;

    NavMeshManager() = default;
    ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // A null mesh, one without tiles or one whose first tile has no header unloads.
    void LoadNavMesh(DetourNavMesh* mesh, HeightMeshQuery* heightQuery);
    void UnloadNavMesh();
    // Unloads when that mesh is the loaded one.
    void OnNavMeshDestroyed(DetourNavMesh* mesh);

    DetourNavMeshQuery* GetNavMeshQuery() const { return m_Query; }
    DetourNavMesh* GetInternalNavMesh() const;

    void SetLayerCost(unsigned layer, float cost);
    // The frame step (player loop).
    void Update();

private:
    DetourNavMeshQuery* m_Query = nullptr;
};

// The singleton, between the class initialisation of NavMeshSettings and its clean-up.
NavMeshManager* GetNavMeshManagerPtr();
void InitializeNavMeshManager();
void CleanupNavMeshManager();
