// The LOD group manager: one entry per active LOD group with the distances its
// levels switch at, and the per-camera choice of a level mask and fade per group.
#pragma once

#include <limits>

#include <cmath>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector3.h"

class LODGroup;

constexpr int kMaximumLODLevels = 8;

// What a camera contributes to the level choice.
struct LODCameraParameters
{
    bool isOrthographic = false;
    float orthographicSize = 5.0f; // half the view height, orthographic cameras
    float fieldOfView = 60.0f;     // vertical, degrees, perspective cameras
    Vector3f worldPosition;
};

class LODGroupManager
{
public:
    struct Entry
    {
        Vector3f worldReferencePoint;
        float cullDistanceSqr = 0.0f;
        float distances[kMaximumLODLevels] = {};
        int32_t lodCount = 0;
        float fadeDistance = 0.0f;
        LODGroup* group = nullptr;
        uint32_t forceLODMask = 0; // 0: not forced
    };

    // Starts with the reserved entry 0, whose mask is always 0.
    LODGroupManager();

    // Appends an entry for the group and stores its index in the group.
    void AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // The last entry moves into the group's slot; the group's index becomes -1.
    void RemoveLODGroup(LODGroup& group);
    // Point, level distances, cull distance and fade distance from the group's levels.
    void UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroupPosition(int index, const Vector3f& worldReferencePoint);

    // One mask and fade per entry (index 0 included) for a camera.
    void CalculateLODMasks(const LODCameraParameters& camera, std::vector<uint32_t>& masks, std::vector<float>& fades) const;

    size_t GetEntryCount() const { return m_Entries.size(); }
    Entry& GetEntry(int index) { return m_Entries[static_cast<size_t>(index)]; }
    const Entry& GetEntry(int index) const { return m_Entries[static_cast<size_t>(index)]; }

    float GetLODBias() const { return m_LODBias; }
    // A bias at or below 0 (the quality settings allow 0) becomes the smallest positive one:
    // the distances are divided by it.
    void SetLODBias(float bias) { m_LODBias = bias > 0.0f ? bias : std::numeric_limits<float>::min(); }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }

private:
    std::vector<Entry> m_Entries;
    float m_LODBias;
    int32_t m_MaximumLODLevel;
};

// The manager lives from the camera module's start to its clean-up.
void CreateLODGroupManager();
void DestroyLODGroupManager();
// Null outside that time.
LODGroupManager* GetLODGroupManagerPtr();
LODGroupManager& GetLODGroupManager();

// The level at bit; within the fade band before the level's end, it and the next level fade.
inline void SelectLODWithFade(uint32_t bit, float remaining, float fadeDistance, uint32_t& mask, float& fade)
{
    if (fadeDistance != 0.0f && fadeDistance > remaining)
    {
        mask = bit | (bit << 1);
        fade = remaining / fadeDistance;
    }
    else
    {
        mask = bit;
        fade = 1.0f;
    }
}

// The level choice for one entry and a view height factor (view height at distance 1
// divided by the LOD bias), for a perspective or an orthographic camera: the first
// level from the maximum one whose distance is not reached, blended with the next
// inside the fade band; a forced mask wins; beyond the last level nothing is drawn.
inline void CalculateLODMaskPerspective(const LODGroupManager::Entry& entry, int maximumLOD, uint32_t firstBit,
                                        float viewHeightFactor, const Vector3f& cameraPosition, uint32_t& mask, float& fade)
{
    if (entry.forceLODMask != 0)
    {
        mask = entry.forceLODMask;
        fade = 1.0f;
        return;
    }
    mask = 0;
    fade = 0.0f;
    const float relativeDistanceSqr =
        viewHeightFactor * viewHeightFactor * SqrMagnitude(cameraPosition - entry.worldReferencePoint);
    if (relativeDistanceSqr > entry.cullDistanceSqr)
        return;
    uint32_t bit = firstBit;
    for (int i = maximumLOD; i < entry.lodCount; ++i, bit <<= 1)
    {
        const float distance = entry.distances[i];
        if (relativeDistanceSqr < distance * distance)
        {
            SelectLODWithFade(bit, distance - std::sqrt(relativeDistanceSqr), entry.fadeDistance, mask, fade);
            return;
        }
    }
}

inline void CalculateLODMaskOrthographic(const LODGroupManager::Entry& entry, int maximumLOD, uint32_t firstBit, float viewHeight,
                                         uint32_t& mask, float& fade)
{
    if (entry.forceLODMask != 0)
    {
        mask = entry.forceLODMask;
        fade = 1.0f;
        return;
    }
    mask = 0;
    fade = 0.0f;
    uint32_t bit = firstBit;
    for (int i = maximumLOD; i < entry.lodCount; ++i, bit <<= 1)
    {
        const float distance = entry.distances[i];
        if (viewHeight < distance)
        {
            SelectLODWithFade(bit, distance - viewHeight, entry.fadeDistance, mask, fade);
            return;
        }
    }
}
