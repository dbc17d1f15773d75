// LocalBoundary: wall segments of the local neighbourhood in distance order.
#include "Runtime/NavMesh/LocalBoundary.h"

#include <DetourCommon.h>
#include <cfloat>
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"

// Collects the edges near a point that the filter's mask does not let an agent cross, held in
// ascending order of squared 2D distance. Update starts the list afresh: it asks the query for the
// polygons around the position, then for the edges of each, and passes the blocked ones in range
// to AddSegment, which inserts each at its place. Reset empties the list and puts the centre out
// at FLT_MAX, which Update also does when it gets a null polygon.
void LocalBoundary::Reset()
{
    m_Center = Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
    m_SegmentCount = 0;
}

void LocalBoundary::AddSegment(float distance, const Vector3f& start, const Vector3f& end)
{
    int slot = 0;
    if (m_SegmentCount > 0)
    {
        // Not nearer than the last entry: it goes at the end, or is dropped when all eight places
        // are taken.
        if (distance >= m_Segments[m_SegmentCount - 1].distance)
        {
            if (m_SegmentCount >= kMaxSegments)
                return;
            slot = m_SegmentCount;
        }
        else
        {
            while (slot < m_SegmentCount && m_Segments[slot].distance < distance)
                ++slot;
            // With 3 entries last is 3 and the shift grows the list; with 8 it is 7 and the shift
            // overwrites the farthest. Copying from the top down keeps an entry from being
            // overwritten before it has moved.
            const int last = m_SegmentCount < kMaxSegments ? m_SegmentCount : kMaxSegments - 1;
            for (int i = last; i > slot; --i)
                m_Segments[i] = m_Segments[i - 1];
        }
    }
    m_Segments[slot].start = start;
    m_Segments[slot].end = end;
    m_Segments[slot].distance = distance;
    if (m_SegmentCount < kMaxSegments)
        ++m_SegmentCount;
}

void LocalBoundary::Update(NavMeshPolyRef polygon, const Vector3f& position, float range, DetourNavMeshQuery& query,
                           const QueryFilter& filter)
{
    if (polygon == 0)
    {
        Reset();
        return;
    }
    m_Center = position;
    m_SegmentCount = 0;
    NavMeshPolyRef polygons[kMaxPolygons];
    int polygonCount = 0;
    query.FindLocalNeighbourhood(polygon, position, range, filter, polygons, &polygonCount, kMaxPolygons);
    const DetourNavMesh& mesh = *query.GetMesh();
    const float rangeSqr = range * range;
    Vector3f segments[kMaxPolygonSegments * 2];
    NavMeshPolyRef neighbours[kMaxPolygonSegments];
    for (int p = 0; p < polygonCount; ++p)
    {
        int segmentCount = 0;
        query.GetPolyWallSegments(polygons[p], filter, segments, neighbours, &segmentCount, kMaxPolygonSegments);
        for (int k = 0; k < segmentCount; ++k)
        {
            // A wall: no polygon behind the edge, or one the agent may not enter.
            if (neighbours[k] != 0 && (mesh.GetPolyFlags(neighbours[k]) & filter.m_WalkableMask) != 0)
                continue;
            const Vector3f& start = segments[k * 2 + 0];
            const Vector3f& end = segments[k * 2 + 1];
            float along = 0.0f;
            // Both sides of the range test are squared, so the stored distance is squared too.
            const float distanceSqr = dtDistancePtSegSqr2D(position.GetPtr(), start.GetPtr(), end.GetPtr(), along);
            if (distanceSqr <= rangeSqr)
                AddSegment(distanceSqr, start, end);
        }
    }
}
