// The navigation records shared by the mesh, its queries, agents and scripts: the
// query filter, hits, paths, and Detour's status words as this module reads them.
#pragma once

#include <cstdint>
#include <limits>
#include "Runtime/Core/Math/Vector3.h"

// A Detour polygon reference (32 bits in the Detour build this module uses).
typedef uint32_t NavMeshPolyRef;

const int kNavMeshLayerCount = 32;
const uint32_t kAllNavMeshLayers = 0xFFFFFFFFu;

// Detour status words.
const uint32_t kNavMeshStatusFailure = 0x80000000u;
const uint32_t kNavMeshStatusSuccess = 0x40000000u;
const uint32_t kNavMeshStatusInProgress = 0x20000000u;
const uint32_t kNavMeshStatusPartialResult = 0x40u;
const uint32_t kNavMeshStatusOutOfNodes = 0x20u;
const uint32_t kNavMeshStatusBufferTooSmall = 0x10u;
const uint32_t kNavMeshStatusInvalidParam = 0x08u;
const uint32_t kNavMeshStatusOutOfMemory = 0x04u;
const uint32_t kNavMeshStatusWrongVersion = 0x02u;
const uint32_t kNavMeshStatusWrongMagic = 0x01u;
const uint32_t kNavMeshStatusDetailMask = 0x0FFFFFFFu;

inline bool NavMeshStatusFailed(uint32_t status) { return (status & kNavMeshStatusFailure) != 0; }
inline bool NavMeshStatusSucceeded(uint32_t status) { return (status & kNavMeshStatusSuccess) != 0; }
inline bool NavMeshStatusInProgress(uint32_t status) { return (status & kNavMeshStatusInProgress) != 0; }

// Area costs of the 32 layers and the layers that may be entered (bit n: layer n).
struct QueryFilter
{
    float m_AreaCost[kNavMeshLayerCount];
    uint32_t m_WalkableMask = kAllNavMeshLayers;

    QueryFilter()
    {
        for (float& cost : m_AreaCost)
            cost = 1.0f;
    }
    bool PassesLayer(unsigned layer) const
    {
        return layer < unsigned(kNavMeshLayerCount) && (m_WalkableMask & (1u << layer)) != 0;
    }
};

// What an agent learns of an off-mesh link (40 bytes, as scripts read it).
struct OffMeshLinkData
{
    uint32_t valid = 0;
    uint32_t activated = 0;
    int32_t instanceID = 0; // the OffMeshLink that made or claimed the link, 0 for none
    int32_t linkType = 0;
    Vector3f startPos;
    Vector3f endPos;
};
static_assert(sizeof(OffMeshLinkData) == 40, "OffMeshLinkData is shared with scripts");

struct NavMeshHit
{
    Vector3f position;
    Vector3f normal;
    float distance = 0.0f;
    uint32_t mask = 0; // the flags of the polygon found, one bit per layer
    int32_t hit = 0;
};

// The no-hit value.
inline void ResetNavMeshHit(NavMeshHit& hit)
{
    const float infinity = std::numeric_limits<float>::infinity();
    hit.position = Vector3f(infinity, infinity, infinity);
    hit.normal = Vector3f(0.0f, 0.0f, 0.0f);
    hit.distance = infinity;
    hit.mask = 0;
    hit.hit = 0;
}

enum NavMeshPathStatus
{
    kPathComplete = 0,
    kPathPartial = 1,
    kPathInvalid = 2,
};

const int kNavMeshPathMaxPolygons = 256;

struct NavMeshPath
{
    int32_t m_MeshVersion = 0; // the mesh's change counter when the path was made
    int32_t m_Status = kPathInvalid;
    NavMeshPolyRef m_Polygons[kNavMeshPathMaxPolygons]; // not cleared: only the first m_PolygonCount count
    int32_t m_PolygonCount = 0;
    Vector3f m_SourcePosition;
    Vector3f m_TargetPosition;
};
