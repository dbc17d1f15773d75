// The LOD group manager: entries, their distances and the per-camera level choice.
#include "Runtime/Camera/LODGroupManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/Renderer.h"

namespace
{
LODGroupManager* g_LODGroupManager = nullptr;

constexpr float kMinimumTransitionHeight = 0.00001f;
constexpr float kDegreesToRadians = 0.0174532924f;

// The group and its linked renderers take the index of the slot they moved to.
void UpdateLODGroupIndex(LODGroup& group, int index)
{
    group.SetLODGroupManagerIndex(index);
    // The level mask is kept: a new slot changes where the group's result is found, not which
    // levels list the renderer.
    for (Renderer* renderer : group.GetCachedRenderers())
        renderer->SetLODGroupIndexAndMask(static_cast<uint32_t>(index), renderer->GetLODMask());
}
}

LODGroupManager::LODGroupManager()
    : m_Entries(1)
    , m_LODBias(1.0f)
    , m_MaximumLODLevel(0)
{
}

void LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    // The first group gets index 1, because slot 0 is reserved. The slot must exist before
    // UpdateLODGroupParameters writes to it by index. Growing the vector may move the entries, so
    // a reference from GetEntry must not be kept across this call.
    const int index = static_cast<int>(m_Entries.size());
    m_Entries.emplace_back();
    group.SetLODGroupManagerIndex(index);
    UpdateLODGroupParameters(index, group, worldReferencePoint, worldSize);
    m_Entries.back().forceLODMask = 0;
}

void LODGroupManager::RemoveLODGroup(LODGroup& group)
{
    const int index = group.GetLODGroupManagerIndex();
    // An index this manager did not hand out (a manager made after the group registered) is only forgotten.
    if (index <= 0 || index >= static_cast<int>(m_Entries.size()) || m_Entries[static_cast<size_t>(index)].group != &group)
    {
        group.SetLODGroupManagerIndex(-1);
        return;
    }
    const int last = static_cast<int>(m_Entries.size()) - 1;
    // With groups in slots 1 to 4 and slot 2 leaving, entry 4 is copied to slot 2, a forced mask
    // included, its group and cached renderers are told index 2, and the pop leaves slots 1 to 3.
    // The leaving group's renderers are not changed here.
    if (index != last)
    {
        m_Entries[static_cast<size_t>(index)] = m_Entries[static_cast<size_t>(last)];
        UpdateLODGroupIndex(*m_Entries[static_cast<size_t>(index)].group, index);
    }
    m_Entries.pop_back();
    group.SetLODGroupManagerIndex(-1);
}

void LODGroupManager::UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    Entry& entry = m_Entries[static_cast<size_t>(index)];
    const std::vector<LOD>& lods = group.GetLODs();
    entry.worldReferencePoint = worldReferencePoint;
    entry.group = &group;
    entry.lodCount = static_cast<int32_t>(std::min<size_t>(lods.size(), kMaximumLODLevels));

    float largest = 0.0f;
    for (int i = 0; i < entry.lodCount; ++i)
    {
        // A world size of 10 and a height of 0.5 give a distance of 20. A height of 0 with a
        // positive size gives infinity, a level that never ends.
        entry.distances[i] = worldSize / lods[static_cast<size_t>(i)].screenRelativeHeight;
        largest = std::max(largest, entry.distances[i]);
    }
    entry.cullDistanceSqr = largest * largest;

    const float transition = group.GetScreenRelativeTransitionHeight();
    if (transition > kMinimumTransitionHeight && entry.lodCount > 0)
    {
        const float height0 = lods[0].screenRelativeHeight;
        // The width between the first level's end and the end it would have with its height
        // lowered by the transition; each level uses this width. Size 10, height 0.5 and
        // transition 0.1 give 25 - 20 = 5, so level 0 fades from 15 to 20, and at 17 its fade is 3
        // / 5 = 0.6.
        entry.fadeDistance = worldSize / (height0 - transition) - worldSize / height0;
    }
    else
    {
        entry.fadeDistance = 0.0f;
    }
}

// Enough for a pure move. The distances depend on the size, so a scale change needs
// UpdateLODGroupParameters.
void LODGroupManager::UpdateLODGroupPosition(int index, const Vector3f& worldReferencePoint)
{
    m_Entries[static_cast<size_t>(index)].worldReferencePoint = worldReferencePoint;
}

void LODGroupManager::CalculateLODMasks(const LODCameraParameters& camera, std::vector<uint32_t>& masks,
                                        std::vector<float>& fades) const
{
    const float x = camera.isOrthographic ? camera.orthographicSize : std::tan(camera.fieldOfView * kDegreesToRadians * 0.5f);
    // Squared, the factor must stay finite: with the smallest bias a group at the camera
    // would otherwise be at distance infinity times 0 (not a number) and never chosen.
    const float kLargestViewHeightFactor = std::sqrt(std::numeric_limits<float>::max());
    // A field of view of 60 degrees gives 2 * tan(30) = 1.155 at bias 1, so a level distance of 20
    // is reached about 17.3 units from the camera. A bias of 2 halves the factor and doubles that
    // to 34.6.
    const float viewHeightFactor = std::min(2.0f * x / m_LODBias, kLargestViewHeightFactor);

    masks.assign(m_Entries.size(), 0u);
    fades.assign(m_Entries.size(), 0.0f);
    const int maximumLOD = std::clamp(m_MaximumLODLevel, 0, kMaximumLODLevels - 1);
    // A maximum level of 1 starts the search at level 1 with bit 2, so level 0 can then appear
    // only through a forced mask.
    const uint32_t firstBit = 1u << maximumLOD;
    for (size_t k = 1; k < m_Entries.size(); ++k)
    {
        if (camera.isOrthographic)
            CalculateLODMaskOrthographic(m_Entries[k], maximumLOD, firstBit, viewHeightFactor, masks[k], fades[k]);
        else
            CalculateLODMaskPerspective(m_Entries[k], maximumLOD, firstBit, viewHeightFactor, camera.worldPosition, masks[k],
                                        fades[k]);
    }
}

void CreateLODGroupManager()
{
    if (g_LODGroupManager == nullptr)
        g_LODGroupManager = new LODGroupManager();
}

void DestroyLODGroupManager()
{
    delete g_LODGroupManager;
    g_LODGroupManager = nullptr;
}

LODGroupManager* GetLODGroupManagerPtr() { return g_LODGroupManager; }

LODGroupManager& GetLODGroupManager() { return *g_LODGroupManager; }
