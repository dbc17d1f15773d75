// Queries over a tome: the camera's cell, the sets seen from it through the open
// gates, the frustum test of the static objects, and the box and sphere tests.
#include "Platform/Occlusion/OcclusionKit.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace OcclusionKit
{
namespace
{
const size_t kBoxSize = 24;

bool Contains(const Box& box, const float point[3])
{
    for (int axis = 0; axis < 3; ++axis)
        if (point[axis] < box.min[axis] || point[axis] > box.max[axis])
            return false;
    return true;
}

bool Overlaps(const Box& a, const float min[3], const float max[3])
{
    for (int axis = 0; axis < 3; ++axis)
        if (max[axis] < a.min[axis] || min[axis] > a.max[axis])
            return false;
    return true;
}

bool SphereOverlaps(const Box& box, const float sphere[4])
{
    float distance = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float c = sphere[axis];
        const float d = c < box.min[axis] ? box.min[axis] - c : (c > box.max[axis] ? c - box.max[axis] : 0.0f);
        distance += d * d;
    }
    return distance <= sphere[3] * sphere[3];
}

// Not wholly outside any plane.
bool InFrustum(const Frustum& frustum, const float min[3], const float max[3])
{
    for (int i = 0; i < frustum.planeCount; ++i)
    {
        const float* plane = frustum.planes[i];
        float distance = plane[3];
        for (int axis = 0; axis < 3; ++axis)
            distance += plane[axis] * (plane[axis] >= 0.0f ? max[axis] : min[axis]);
        if (distance < 0.0f)
            return false;
    }
    return true;
}

bool IsFinite(const Frustum& frustum)
{
    if (frustum.planeCount < 0 || frustum.planeCount > kMaxFrustumPlanes)
        return false;
    for (int i = 0; i < frustum.planeCount; ++i)
        for (float value : frustum.planes[i])
            if (!std::isfinite(value))
                return false;
    for (float value : frustum.position)
        if (!std::isfinite(value))
            return false;
    return true;
}

bool HasBit(const uint32_t* bits, int index) { return (bits[index / 32] >> (index % 32)) & 1u; }

// The range [t0, t1] of t >= 0 in which the box (centre, extents) moved by t x
// direction is not wholly outside any plane of the frustum; false when empty.
bool SweepInFrustum(const Frustum& frustum, const float centre[3], const float extents[3], const float direction[3], float& t0,
                    float& t1)
{
    t0 = 0.0f;
    t1 = std::numeric_limits<float>::infinity();
    for (int i = 0; i < frustum.planeCount; ++i)
    {
        const float* plane = frustum.planes[i];
        float reach = plane[3];
        float rate = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            reach += plane[axis] * centre[axis] + std::fabs(plane[axis]) * extents[axis];
            rate += plane[axis] * direction[axis];
        }
        if (rate == 0.0f)
        {
            if (reach < 0.0f)
                return false;
            continue;
        }
        const float t = -reach / rate;
        if (rate > 0.0f)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return t0 <= t1;
}

// Whether the box moved along the direction for some t in [t0, t1] overlaps the cell.
bool SweepOverlaps(const Box& cell, const float centre[3], const float extents[3], const float direction[3], float t0, float t1)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = cell.min[axis] - extents[axis] - centre[axis];
        const float high = cell.max[axis] + extents[axis] - centre[axis];
        if (direction[axis] == 0.0f)
        {
            if (low > 0.0f || high < 0.0f)
                return false;
            continue;
        }
        float a = low / direction[axis];
        float b = high / direction[axis];
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1)
            return false;
    }
    return true;
}
}

Query* Query::Create(const Tome& tome, void* block, size_t blockSize)
{
    static_assert(sizeof(Query) <= kQueryBlockSize, "a query fits its block");
    if (block == nullptr || blockSize < kQueryBlockSize || reinterpret_cast<uintptr_t>(block) % alignof(Query) != 0)
        return nullptr;
    return new (block) Query(tome);
}

void Query::Destroy(Query* query)
{
    if (query != nullptr)
        query->~Query();
}

void Query::SetGateState(uint8_t* states, int gate, bool open)
{
    const uint8_t bit = uint8_t(1u << (gate % 8));
    if (open)
        states[gate / 8] |= bit;
    else
        states[gate / 8] &= uint8_t(~bit);
}

bool Query::IsGateOpen(int gate) const { return m_GateStates == nullptr || ((m_GateStates[gate / 8] >> (gate % 8)) & 1u) != 0; }

int Query::FindCell(const float point[3]) const
{
    for (int cell = 0; cell < m_Tome.GetClusterCount(); ++cell)
        if (Contains(m_Tome.GetClusterBounds(cell), point))
            return cell;
    return -1;
}

QueryError Query::QueryPortalVisibility(const Frustum& frustum, Visibility& visibility, IndexList& objects, void* work,
                                        size_t workSize) const
{
    objects.count = 0;
    visibility.clusters.count = 0;
    visibility.valid = false;
    if (!IsFinite(frustum))
        return kQueryBadFrustum;
    const uint32_t objectWords = m_Tome.ObjectWords();
    const uint32_t cellWords = m_Tome.CellWords();
    const size_t needed = 4 * (size_t(objectWords) + cellWords);
    if (work == nullptr || workSize < needed || reinterpret_cast<uintptr_t>(work) % alignof(uint32_t) != 0 ||
        visibility.clusters.capacity < m_Tome.GetClusterCount())
        return kQueryOutOfMemory;
    uint32_t* seenObjects = static_cast<uint32_t*>(work);
    uint32_t* seenCells = seenObjects + objectWords;

    const int cell = FindCell(frustum.position);
    if (cell < 0)
    {
        // Outside the baked cells nothing is known to be hidden.
        std::memset(seenObjects, 0xFF, 4 * size_t(objectWords));
        std::memset(seenCells, 0xFF, 4 * size_t(cellWords));
    }
    else
    {
        size_t offset = m_Tome.CellOffset(cell) + kBoxSize;
        const uint32_t links = m_Tome.Word(offset);
        offset += 4;
        for (uint32_t w = 0; w < objectWords + cellWords; ++w)
            seenObjects[w] = m_Tome.Word(offset + 4 * size_t(w));
        offset += 4 * (size_t(objectWords) + cellWords);
        for (uint32_t link = 0; link < links; ++link)
        {
            const int gate = int(m_Tome.Word(offset));
            if (IsGateOpen(gate))
                for (uint32_t w = 0; w < objectWords + cellWords; ++w)
                    seenObjects[w] |= m_Tome.Word(offset + 4 + 4 * size_t(w));
            offset += 4 + 4 * (size_t(objectWords) + cellWords);
        }
        seenCells[cell / 32] |= 1u << (cell % 32);
    }

    for (int object = 0; object < m_Tome.GetObjectCount(); ++object)
    {
        if (!HasBit(seenObjects, object))
            continue;
        const Box box = m_Tome.GetObjectBounds(object);
        if (!InFrustum(frustum, box.min, box.max))
            continue;
        if (objects.count >= objects.capacity)
        {
            objects.count = 0;
            return kQueryOutOfMemory;
        }
        objects.data[objects.count++] = object;
    }
    for (int c = 0; c < m_Tome.GetClusterCount(); ++c)
        if (HasBit(seenCells, c))
            visibility.clusters.data[visibility.clusters.count++] = c;
    visibility.frustum = frustum;
    visibility.insideCells = cell >= 0;
    visibility.valid = true;
    return kQueryOk;
}

bool Query::IsClusterVisible(const Visibility& visibility, int cell) const
{
    for (int i = 0; i < visibility.clusters.count; ++i)
        if (visibility.clusters.data[i] == cell)
            return true;
    return false;
}

bool Query::IsBoxVisible(const Visibility& visibility, const float min[3], const float max[3]) const
{
    if (!visibility.valid || !InFrustum(visibility.frustum, min, max))
        return false;
    if (!visibility.insideCells)
        return true;
    bool inAnyCell = false;
    for (int cell = 0; cell < m_Tome.GetClusterCount(); ++cell)
    {
        if (!Overlaps(m_Tome.GetClusterBounds(cell), min, max))
            continue;
        if (IsClusterVisible(visibility, cell))
            return true;
        inAnyCell = true;
    }
    return !inAnyCell;
}

QueryError Query::QueryLightVisibility(const Visibility& visibility, const float (*spheres)[4], IndexList& lights) const
{
    if (!visibility.valid)
    {
        lights.count = 0;
        return kQueryBadFrustum;
    }
    if (!visibility.insideCells)
        return kQueryOk;
    int kept = 0;
    for (int i = 0; i < lights.count; ++i)
    {
        const float* sphere = spheres[lights.data[i]];
        bool visible = true;
        bool inAnyCell = false;
        for (int cell = 0; cell < m_Tome.GetClusterCount(); ++cell)
        {
            if (!SphereOverlaps(m_Tome.GetClusterBounds(cell), sphere))
                continue;
            inAnyCell = true;
            visible = IsClusterVisible(visibility, cell);
            if (visible)
                break;
        }
        if (!inAnyCell || visible)
            lights.data[kept++] = lights.data[i];
    }
    lights.count = kept;
    return kQueryOk;
}
}

namespace OcclusionKit
{
bool Query::IsShadowCasterVisible(const Visibility& visibility, const Frustum& frustum, const float direction[3],
                                  const uint32_t* seenCells, const Box& box) const
{
    if (!InFrustum(frustum, box.min, box.max))
        return false;
    if (!visibility.insideCells)
        return true;
    float centre[3], extents[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        centre[axis] = 0.5f * (box.min[axis] + box.max[axis]);
        extents[axis] = 0.5f * (box.max[axis] - box.min[axis]);
    }
    // Only the part of the shadow inside the camera's frustum can be seen.
    float t0, t1;
    if (!SweepInFrustum(visibility.frustum, centre, extents, direction, t0, t1))
        return false;
    bool inAnyCell = false;
    for (int cell = 0; cell < m_Tome.GetClusterCount(); ++cell)
    {
        if (!SweepOverlaps(m_Tome.GetClusterBounds(cell), centre, extents, direction, t0, t1))
            continue;
        if (HasBit(seenCells, cell))
            return true;
        inAnyCell = true;
    }
    return !inAnyCell;
}

QueryError Query::QueryShadowCasters(const Visibility& visibility, const Frustum& frustum, const float toLight[3],
                                     const Box* boxes, IndexList& casters, IndexList& staticCasters, void* work,
                                     size_t workSize) const
{
    const int given = casters.count;
    casters.count = 0;
    staticCasters.count = 0;
    if (!visibility.valid || !IsFinite(frustum) || given < 0 || given > casters.capacity)
        return kQueryBadFrustum;
    float length = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
        length += toLight[axis] * toLight[axis];
    length = std::sqrt(length);
    if (!std::isfinite(length) || length == 0.0f)
        return kQueryBadFrustum;
    const float direction[3] = {-toLight[0] / length, -toLight[1] / length, -toLight[2] / length};
    const uint32_t cellWords = m_Tome.CellWords();
    if (work == nullptr || workSize < 4 * size_t(cellWords) || reinterpret_cast<uintptr_t>(work) % alignof(uint32_t) != 0)
        return kQueryOutOfMemory;
    uint32_t* seenCells = static_cast<uint32_t*>(work);
    std::memset(seenCells, 0, 4 * size_t(cellWords));
    for (int i = 0; i < visibility.clusters.count; ++i)
    {
        const int cell = visibility.clusters.data[i];
        if (cell >= 0 && cell < m_Tome.GetClusterCount())
            seenCells[cell / 32] |= 1u << (cell % 32);
    }

    for (int object = 0; object < m_Tome.GetObjectCount(); ++object)
    {
        if (!IsShadowCasterVisible(visibility, frustum, direction, seenCells, m_Tome.GetObjectBounds(object)))
            continue;
        if (staticCasters.count >= staticCasters.capacity)
        {
            staticCasters.count = 0;
            return kQueryOutOfMemory;
        }
        staticCasters.data[staticCasters.count++] = object;
    }
    int kept = 0;
    for (int i = 0; i < given; ++i)
        if (IsShadowCasterVisible(visibility, frustum, direction, seenCells, boxes[casters.data[i]]))
            casters.data[kept++] = casters.data[i];
    casters.count = kept;
    return kQueryOk;
}
}
