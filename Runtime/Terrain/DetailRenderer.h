// The details of one terrain for one camera: a material and a cache of patch
// meshes per render mode, the window of patches near the camera, and one draw
// per visible patch and mode with the waving and billboard uniforms.
#pragma once

#include <map>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/PPtr.h"

class Camera;
class Material;
class Mesh;
class TerrainData;

struct DetailPatchCacheEntry
{
    Mesh* mesh = nullptr;
    bool visible = false;
    bool empty = false;
    bool initialized = false;
    int lastUsedFrame = 0;
    int x = 0, y = 0;
};

class DetailRenderer
{
public:
    static constexpr int kModeCount = 3;

    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    void Render(Camera& camera, float distance, int layer, float density, bool collectDetailPatches);
    DetailPatchCacheEntry& GetOrCreatePatchMesh(int x, int y, int mode, float density);
    void ReloadAllDetails();
    void ReloadDirtyDetails();
    void Cleanup();
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }

    // ---- Inspection ----
    const std::map<int, DetailPatchCacheEntry>& GetCache(int mode) const { return m_Caches[mode]; }
    Material* GetMaterial(int mode) const { return m_Materials[mode]; }
    // The camera axes of the last pass ((0, 0, 0) when looking straight up or down).
    const Vector3f& GetCameraUp() const { return m_CameraUp; }
    const Vector3f& GetCameraRight() const { return m_CameraRight; }

private:
    void Erase(std::map<int, DetailPatchCacheEntry>& cache, std::map<int, DetailPatchCacheEntry>::iterator entry);

    Material* m_Materials[kModeCount] = {nullptr, nullptr, nullptr};
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize = Vector3f(0.0f, 0.0f, 0.0f);
    int m_LightmapIndex;
    std::map<int, DetailPatchCacheEntry> m_Caches[kModeCount];
    Vector3f m_Position;
    int m_FrameCounter = 0;
    float m_WavePhase = 0.0f;
    Vector3f m_CameraUp = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_CameraRight = Vector3f(0.0f, 0.0f, 0.0f);
};
