// Sliced path searches for the crowd: up to eight at once, sharing a budget of
// search iterations per update, their results kept for two updates.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/NavMesh/NavMeshTypes.h"

class DetourNavMesh;
class DetourNavMeshQuery;
class NavMeshHeightQuery;

typedef uint32_t PathRequestHandle;

class PathRequestQueue
{
public:
    static const int kSlotCount = 8;

    PathRequestQueue() = default;
    ~PathRequestQueue() { Purge(); }
    PathRequestQueue(const PathRequestQueue&) = delete;
    PathRequestQueue& operator=(const PathRequestQueue&) = delete;

    bool Init(int maxPathSize, int searchNodes, DetourNavMesh* mesh);
    void Purge();
    DetourNavMeshQuery* GetQuery() const { return m_Query; }

    // 0 when every slot is busy.
    PathRequestHandle Request(NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& start, const Vector3f& end,
                              const QueryFilter& filter);
    void Update(int maxIterations);
    uint32_t GetRequestStatus(PathRequestHandle handle) const;
    // Frees the slot; at most capacity polygons are copied.
    uint32_t GetPathResult(PathRequestHandle handle, NavMeshPolyRef* path, int* count, uint32_t* stamp, int capacity);
    void MarkRequestStale(PathRequestHandle handle);

private:
    struct Slot
    {
        PathRequestHandle handle = 0;
        Vector3f start;
        Vector3f end;
        NavMeshPolyRef startRef = 0;
        NavMeshPolyRef endRef = 0;
        std::vector<NavMeshPolyRef> path;
        int pathCount = 0;
        uint32_t status = 0;
        int keepAlive = 0;
        uint32_t stamp = 0;
        QueryFilter filter;
    };

    Slot m_Slots[kSlotCount];
    PathRequestHandle m_NextHandle = 1;
    int m_MaxPathSize = 0;
    int m_QueueHead = 0;
    DetourNavMesh* m_Mesh = nullptr;
    DetourNavMeshQuery* m_Query = nullptr;
};
