// The details of one terrain for one camera: a material and a cache of patch
// meshes per render mode, the window of patches near the camera, and one draw
// per visible patch and mode with the waving and billboard uniforms.
#pragma once

#include <cstddef>
#include <map>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Memory/MemoryPool.h"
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

// The pool of blockSize-byte blocks in 32768-byte bubbles that the patch
// caches of every detail renderer take their nodes from; made on first use,
// registered with the process's pool list, which owns it.
MemoryPool* CreateDetailCachePool(int blockSize);
// The pool made so far (none before the first cache node).
const MemoryPool* GetDetailCachePoolIfCreated();

template<size_t BlockSize>
MemoryPool& GetDetailCachePool()
{
    static MemoryPool* s_Pool = CreateDetailCachePool(static_cast<int>(BlockSize));
    return *s_Pool;
}

template<class T>
struct DetailCacheAllocator
{
    typedef T value_type;

    DetailCacheAllocator() = default;
    template<class U>
    DetailCacheAllocator(const DetailCacheAllocator<U>&)
    {
    }

    T* allocate(size_t count)
    {
        // Map nodes come one at a time; anything else takes ordinary memory.
        if (count == 1)
            return static_cast<T*>(GetDetailCachePool<sizeof(T)>().Allocate());
        return static_cast<T*>(NORVA_MALLOC(kMemTerrain, count * sizeof(T)));
    }
    void deallocate(T* p, size_t count)
    {
        if (count == 1)
            GetDetailCachePool<sizeof(T)>().Deallocate(p);
        else
            NORVA_FREE(kMemTerrain, p);
    }

    template<class U>
    bool operator==(const DetailCacheAllocator<U>&) const
    {
        return true;
    }
    template<class U>
    bool operator!=(const DetailCacheAllocator<U>&) const
    {
        return false;
    }
};

// Patch index (x + y * patch count) to its cache entry.
using DetailPatchCache =
    std::map<int, DetailPatchCacheEntry, std::less<int>, DetailCacheAllocator<std::pair<const int, DetailPatchCacheEntry>>>;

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
    const DetailPatchCache& GetCache(int mode) const { return m_Caches[mode]; }
    Material* GetMaterial(int mode) const { return m_Materials[mode]; }
    // The camera axes of the last pass ((0, 0, 0) when looking straight up or down).
    const Vector3f& GetCameraUp() const { return m_CameraUp; }
    const Vector3f& GetCameraRight() const { return m_CameraRight; }

private:
    void Erase(DetailPatchCache& cache, DetailPatchCache::iterator entry);

    Material* m_Materials[kModeCount] = {nullptr, nullptr, nullptr};
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize = Vector3f(0.0f, 0.0f, 0.0f);
    int m_LightmapIndex;
    DetailPatchCache m_Caches[kModeCount];
    Vector3f m_Position;
    int m_FrameCounter = 0;
    float m_WavePhase = 0.0f;
    Vector3f m_CameraUp = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_CameraRight = Vector3f(0.0f, 0.0f, 0.0f);
};
