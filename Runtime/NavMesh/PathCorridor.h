// The path an agent follows: its position on the mesh, its target and the polygons
// between them, kept consistent while both move; and the merges that splice
// walked or shortcut polygons into such a path.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/NavMesh/NavMeshTypes.h"

class DetourNavMesh;
class DetourNavMeshQuery;

// Each returns the new polygon count of path (capacity maxPath).
int MergePathStartMoved(NavMeshPolyRef* path, int count, int maxPath, const NavMeshPolyRef* visited, int visitedCount);
int MergePathEndMoved(NavMeshPolyRef* path, int count, int maxPath, const NavMeshPolyRef* visited, int visitedCount);
int MergePathStartShortcut(NavMeshPolyRef* path, int count, int maxPath, const NavMeshPolyRef* visited, int visitedCount);

class PathCorridor
{
public:
    enum Flags : uint8_t
    {
        kValid = 1,   // the path may be followed
        kPartial = 2, // the path does not reach the requested destination
    };

    bool Init(DetourNavMesh* mesh, int capacity);
    void Release();
    // A path of the one polygon, position and target at the point.
    void Reset(NavMeshPolyRef polygon, const Vector3f& point);
    // count >= 1 and at most the capacity; the target drops onto the last polygon.
    void SetPath(const Vector3f& target, const NavMeshPolyRef* polygons, int count, bool partial,
                 const DetourNavMeshQuery& query);
    void SnapToTarget();
    void SetValid(bool valid);
    void SetPartial(bool partial);
    void SetStale(bool stale);
    // The mesh version a search started on (0: stale from the start).
    void SetStamp(uint32_t stamp) { m_Stamp = stamp; }
    // The stamp is 0 or older than the mesh's change counter.
    bool IsStale() const;

    void MovePosition(const Vector3f& point, DetourNavMeshQuery& query, const QueryFilter& filter);
    void MoveTarget(const Vector3f& point, DetourNavMeshQuery& query, const QueryFilter& filter);
    uint32_t FindCorners(Vector3f* corners, uint8_t* cornerFlags, NavMeshPolyRef* cornerPolygons, int* count, int maxCorners,
                         const DetourNavMeshQuery& query) const;
    void OptimizeVisibility(const Vector3f& point, const DetourNavMeshQuery& query, const QueryFilter& filter);
    bool OptimizeTopology(DetourNavMeshQuery& query, const QueryFilter& filter);
    bool MoveOverOffMeshLink(NavMeshPolyRef link, Vector3f* start, Vector3f* end, const DetourNavMeshQuery& query);

    const Vector3f& GetPosition() const { return m_Position; }
    void SetPosition(const Vector3f& position) { m_Position = position; }
    const Vector3f& GetTarget() const { return m_Target; }
    const NavMeshPolyRef* GetPath() const { return m_Path.data(); }
    int GetPathCount() const { return m_PathCount; }
    NavMeshPolyRef GetFirstPolygon() const { return m_PathCount > 0 ? m_Path[0] : 0; }
    NavMeshPolyRef GetLastPolygon() const { return m_PathCount > 0 ? m_Path[size_t(m_PathCount - 1)] : 0; }
    uint8_t GetFlags() const { return m_Flags; }
    bool IsValid() const { return (m_Flags & kValid) != 0; }
    bool IsPartial() const { return (m_Flags & kPartial) != 0; }
    uint32_t GetStamp() const { return m_Stamp; }

private:
    Vector3f m_Position;
    Vector3f m_Target;
    DetourNavMesh* m_Mesh = nullptr;
    std::vector<NavMeshPolyRef> m_Path;
    int m_PathCount = 0;
    int m_MaxPath = 0;
    uint8_t m_Flags = 0;
    uint32_t m_Stamp = 0;
};
