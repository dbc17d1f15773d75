// The walls near one crowd agent: up to eight segments, nearest first, gathered
// from the polygons around it and kept until it has moved far enough away.
#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/NavMesh/NavMeshTypes.h"

class DetourNavMeshQuery;

struct LocalBoundarySegment
{
    Vector3f start;
    Vector3f end;
    float distance = 0.0f; // squared 2D distance from the centre
};

class LocalBoundary
{
public:
    static const int kMaxSegments = 8;
    static const int kMaxPolygons = 16;
    static const int kMaxPolygonSegments = 18;

    LocalBoundary() { Reset(); }

    // No segments; the centre is (FLT_MAX, FLT_MAX, FLT_MAX).
    void Reset();
    // The walls within range of the position, around the polygon; a failed Detour
    // call leaves the boundary empty.
    void Update(NavMeshPolyRef polygon, const Vector3f& position, float range, DetourNavMeshQuery& query,
                const QueryFilter& filter);
    // Into distance order; the farthest falls off beyond kMaxSegments.
    void AddSegment(float distance, const Vector3f& start, const Vector3f& end);

    const Vector3f& GetCenter() const { return m_Center; }
    int GetSegmentCount() const { return m_SegmentCount; }
    const LocalBoundarySegment& GetSegment(int index) const { return m_Segments[index]; }

private:
    Vector3f m_Center;
    LocalBoundarySegment m_Segments[kMaxSegments];
    int m_SegmentCount = 0;
};
