// PathRequestQueue: slots, handles and the round-robin search budget.
#include "Runtime/NavMesh/PathRequestQueue.h"

#include <algorithm>
#include <cstring>
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"

// Spreads path searches over many calls: Request hands out a handle, Update spends a limited
// number of iterations on the slots in turn, and the caller polls GetRequestStatus and collects
// with GetPathResult, which frees the slot. The slots share one query, so a search under way goes
// on before another begins. Handle 0 marks a free slot, status 0 a request not yet started. Init
// has to come first, as it creates the query and sizes the slot paths.
bool PathRequestQueue::Init(int maxPathSize, int searchNodes, DetourNavMesh* mesh)
{
    Purge();
    m_Mesh = mesh;
    m_Query = DetourNavMeshQuery::Create(mesh, searchNodes);
    if (m_Query == nullptr || maxPathSize <= 0)
        return false;
    m_MaxPathSize = maxPathSize;
    for (Slot& slot : m_Slots)
    {
        slot.handle = 0;
        slot.status = 0;
        slot.path.assign(size_t(maxPathSize), 0);
    }
    m_QueueHead = 0;
    return true;
}

void PathRequestQueue::Purge()
{
    delete m_Query;
    m_Query = nullptr;
    for (Slot& slot : m_Slots)
    {
        slot.path.clear();
        slot.path.shrink_to_fit();
    }
}

PathRequestHandle PathRequestQueue::Request(NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& start,
                                            const Vector3f& end, const QueryFilter& filter)
{
    for (Slot& slot : m_Slots)
    {
        if (slot.handle != 0)
            continue;
        slot.handle = m_NextHandle++;
        // Skips 0 on wrap-around, since 0 means no request.
        if (m_NextHandle == 0)
            m_NextHandle = 1;
        slot.start = start;
        slot.end = end;
        slot.startRef = startRef;
        slot.endRef = endRef;
        slot.pathCount = 0;
        slot.status = 0;
        slot.keepAlive = 0;
        slot.filter = filter;
        return slot.handle;
    }
    // All slots are taken; the caller has to ask again later.
    return 0;
}

void PathRequestQueue::Update(int maxIterations)
{
    if (m_Query == nullptr)
        return;
    int budget = maxIterations;
    for (int step = 0; step < kSlotCount; ++step)
    {
        Slot& slot = m_Slots[m_QueueHead % kSlotCount];
        if (slot.handle == 0)
        {
            ++m_QueueHead;
            continue;
        }
        if (NavMeshStatusSucceeded(slot.status) || NavMeshStatusFailed(slot.status))
        {
            // A result nobody collected within two updates is dropped.
            if (slot.keepAlive++ >= 2)
            {
                slot.handle = 0;
                slot.status = 0;
            }
            ++m_QueueHead;
            continue;
        }
        if (slot.status == 0)
        {
            slot.status = m_Query->InitSlicedFindPath(slot.startRef, slot.endRef, slot.start, slot.end, slot.filter);
            // Taken when the search starts, not when it was requested, so that a mesh change
            // during the search makes the result stale.
            slot.stamp = uint32_t(m_Mesh->GetChangeCounter());
        }
        if (NavMeshStatusInProgress(slot.status))
        {
            int done = 0;
            slot.status = m_Query->UpdateSlicedFindPath(budget, &done);
            budget -= done;
        }
        if (NavMeshStatusSucceeded(slot.status))
            slot.status = m_Query->FinalizeSlicedFindPath(slot.path.data(), &slot.pathCount, m_MaxPathSize);
        // The head stays on this slot, so the next update resumes its search before turning to
        // others.
        if (budget <= 0)
            return;
        ++m_QueueHead;
    }
}

uint32_t PathRequestQueue::GetRequestStatus(PathRequestHandle handle) const
{
    for (const Slot& slot : m_Slots)
    {
        // Free slots hold handle 0, so a 0 handle must not match them. Collected and dropped
        // requests report failure.
        if (slot.handle == handle && handle != 0)
            return slot.status;
    }
    return kNavMeshStatusFailure;
}

// Works once per handle and does not look at the status, so ask GetRequestStatus first. A path
// longer than capacity loses its end: of 40 polygons with capacity 32 the first 32 are copied.
uint32_t PathRequestQueue::GetPathResult(PathRequestHandle handle, NavMeshPolyRef* path, int* count, uint32_t* stamp,
                                         int capacity)
{
    for (Slot& slot : m_Slots)
    {
        if (slot.handle != handle || handle == 0)
            continue;
        slot.handle = 0;
        slot.status = 0;
        const int copied = std::max(0, std::min(slot.pathCount, capacity));
        std::memcpy(path, slot.path.data(), size_t(copied) * sizeof(NavMeshPolyRef));
        *count = copied;
        *stamp = slot.stamp;
        return kNavMeshStatusSuccess;
    }
    return kNavMeshStatusFailure;
}

void PathRequestQueue::MarkRequestStale(PathRequestHandle handle)
{
    for (Slot& slot : m_Slots)
    {
        // A request still waiting needs no mark, because Update stamps it when its search starts.
        // The 0 reaches the caller through GetPathResult.
        if (slot.handle == handle && NavMeshStatusInProgress(slot.status))
            slot.stamp = 0;
    }
}
