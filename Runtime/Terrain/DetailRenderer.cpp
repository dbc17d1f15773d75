// The detail renderer: its three materials, the patch caches and the pass
// that fetches, culls and queues the patch meshes near a camera.
#include "Runtime/Terrain/DetailRenderer.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Terrain/ComponentTransform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
const int kHideAndDontSave = 13;
// Indexed by DetailRenderMode, so the order must follow that enum: billboard, vertex lit, waving.
const char* const kShaders[DetailRenderer::kModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};

// Adds the squared gap on each axis; an axis on which the point lies within the box adds nothing,
// so a point inside gives 0. For a box from 0 to 10 on all axes and the point (13, 5, -4) the
// result is 9 + 0 + 16 = 25. Callers compare it with a squared distance, which saves the root.
float SquaredDistanceToBox(const AABB& box, const Vector3f& p)
{
    const Vector3f min = box.GetMin(), max = box.GetMax();
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = p[axis] < min[axis] ? min[axis] - p[axis] : p[axis] > max[axis] ? p[axis] - max[axis] : 0.0f;
        sum += d * d;
    }
    return sum;
}

// A vector too short to have a direction becomes zero instead of being divided by almost nothing.
// Render meets this case when the camera looks straight up or down.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = std::sqrt(SqrMagnitude(v));
    return length > 0.00001f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

int FloorToInt(float value)
{
    // Negative sums are moved down before truncation, as floor does.
    return int(value < 0.0f ? value - 0.9999999f : value);
}
}

namespace
{
const MemoryPool* gDetailCachePool = nullptr;
}

// Also remembers the pool for GetDetailCachePoolIfCreated, which returns null until this has run.
MemoryPool* CreateDetailCachePool(int blockSize)
{
    MemoryPool* pool = NORVA_NEW(MemoryPool, kMemTerrain, false, "DetailRenderer", blockSize, 32768, kMemTerrain);
    RegisterMemoryPool(pool);
    gDetailCachePool = pool;
    return pool;
}

const MemoryPool* GetDetailCachePoolIfCreated() { return gDetailCachePool; }

// Makes one material per mode. A mode whose shader is not found falls back to Diffuse, and the
// error is reported once however many modes are affected. Materials can be null, which is why
// later uses test for it.
DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_TerrainData(terrainData)
    , m_LightmapIndex(lightmapIndex)
    , m_Position(position)
{
    static const int cutoff = GetFastPropertyNameID("_Cutoff");
    ScriptMapper* mapper = GetScriptMapperPtr();
    bool fellBack = false;
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        Shader* shader = mapper != nullptr ? mapper->FindShader(kShaders[mode]) : nullptr;
        if (shader == nullptr)
        {
            shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
            fellBack = true;
        }
        m_Materials[mode] = Material::CreateMaterial(shader, kHideAndDontSave);
        if (m_Materials[mode] != nullptr)
            m_Materials[mode]->SetFloat(cutoff, 0.375f);
    }
    if (fellBack)
        ErrorString(
            "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in "
            "Graphics settings.");
}

DetailRenderer::~DetailRenderer() { Cleanup(); }

// Destroys the materials and meshes but keeps the cache entries, marked as not initialized, so
// GetOrCreatePatchMesh would build them again. The pointers are set to null so that the
// destructor's call after an explicit one destroys nothing twice.
void DetailRenderer::Cleanup()
{
    for (Material*& material : m_Materials)
    {
        if (material != nullptr)
            DestroyObject(material);
        material = nullptr;
    }
    for (auto& cache : m_Caches)
        for (auto& [key, entry] : cache)
        {
            if (entry.mesh != nullptr)
                DestroyObject(entry.mesh);
            entry.mesh = nullptr;
            entry.initialized = false;
        }
}

// The cache owns its meshes, so the mesh goes before the entry that holds its only pointer here.
// The iterator is invalid afterwards; loops take the next one first.
void DetailRenderer::Erase(DetailPatchCache& cache, DetailPatchCache::iterator entry)
{
    if (entry->second.mesh != nullptr)
        DestroyObject(entry->second.mesh);
    cache.erase(entry);
}

void DetailRenderer::ReloadAllDetails()
{
    for (auto& cache : m_Caches)
        while (!cache.empty())
            Erase(cache, cache.begin());
}

void DetailRenderer::ReloadDirtyDetails()
{
    TerrainData* data = m_TerrainData.Resolve();
    if (data == nullptr)
        return;
    const std::vector<DetailPatch>& patches = data->GetDetailDatabase().GetPatches();
    for (auto& cache : m_Caches)
        for (auto entry = cache.begin(); entry != cache.end();)
        {
            const auto next = std::next(entry);
            // The key is the patch's index in the grid. It is checked against the list because an
            // entry may stem from a larger grid than the present one. The dirty flag is only read
            // here, so clearing it is left to ResetDirtyDetails.
            if (entry->first >= 0 && size_t(entry->first) < patches.size() && patches[size_t(entry->first)].dirty)
                Erase(cache, entry);
            entry = next;
        }
}

// Expects the terrain data to resolve and m_TerrainSize to be set, both of which Render sees to.
// Density is not part of the key, so a cached mesh keeps the density it was built with until it is
// erased.
DetailPatchCacheEntry& DetailRenderer::GetOrCreatePatchMesh(int x, int y, int mode, float density)
{
    DetailDatabase& details = m_TerrainData.Resolve()->GetDetailDatabase();
    DetailPatchCacheEntry& entry = m_Caches[mode][x + y * details.GetPatchCount()];
    if (!entry.initialized)
    {
        entry.mesh = details.CreatePatchMesh(x, y, m_TerrainSize, mode, density);
        // A patch with nothing to draw in this mode is remembered as empty, so it is not built
        // again on each frame.
        entry.empty = entry.mesh == nullptr;
        entry.x = x;
        entry.y = y;
        entry.initialized = true;
    }
    entry.lastUsedFrame = m_FrameCounter;
    return entry;
}

// Runs in a fixed order: prototypes and atlas, then the patch window, fetching and culling, then
// queuing, and last the removal of unused entries. Distances and bounds are terrain-local, the
// frustum planes are in world space.
void DetailRenderer::Render(Camera& camera, float distance, int layer, float density, bool collect)
{
    static const int mainTex = GetFastPropertyNameID("_MainTex");
    static const int maxDistanceSqr = GetFastPropertyNameID("_maxDistanceSqr");
    static const int cameraPosition = GetFastPropertyNameID("_CameraPosition");
    static const int waveAndDistance = GetFastPropertyNameID("_WaveAndDistance");
    static const int wavingTint = GetFastPropertyNameID("_WavingTint");
    static const int cameraRight = GetFastPropertyNameID("_CameraRight");
    static const int cameraUp = GetFastPropertyNameID("_CameraUp");
    TerrainData* data = m_TerrainData.Resolve();
    if (data == nullptr)
        return;
    DetailDatabase& details = data->GetDetailDatabase();
    density = std::clamp(density, 0.0f, 1.0f);
    // The phase advances only while the world is playing, so the grass stands still otherwise.
    // With strength 0.5 and a frame of 0.02 seconds it grows by 0.0005.
    if (TimeManager* time = GetTimeManagerPtr(); time != nullptr && IsWorldPlaying())
        m_WavePhase += details.GetWavingGrassStrength() * time->GetDeltaTime() * 0.05f;
    // Raised before the patches are visited, so entries used in this call carry the new number and
    // the removal at the end can tell them from the rest.
    ++m_FrameCounter;
    m_TerrainSize = data->GetHeightmap().GetSize();
    const int n = details.GetPatchCount();
    if (n == 0)
        return;
    // Has to come before the first patch mesh, which copies the prototypes' geometry and atlas
    // uvs.
    details.UpdateDetailPrototypesIfDirty();
    for (Material* material : m_Materials)
        if (material != nullptr && material->HasProperty(mainTex))
            material->SetTexture(mainTex, details.GetAtlasTexture());

    Transform& view = ComponentTransform(camera);
    const Vector3f c = view.GetPosition() - m_Position;
    // The window is centred on the patch border nearest to the camera. With 16 patches over 1000
    // units, a camera at 260 gives 4.16 + 0.5, so 4; a distance of 80 gives 1.28, rounded up to 2,
    // plus 1 for that rounding of the centre. The window is then patches 1 to 7.
    const int cx = FloorToInt(float(n) * c.x / m_TerrainSize.x + 0.5f);
    const int cz = FloorToInt(float(n) * c.z / m_TerrainSize.z + 0.5f);
    const int rx = int(std::ceil(float(n) * distance / m_TerrainSize.x)) + 1;
    const int rz = int(std::ceil(float(n) * distance / m_TerrainSize.z)) + 1;
    // Far outside the terrain the first index ends up above the last, and the window is empty.
    const int firstX = std::max(cx - rx, 0), lastX = std::min(cx + rx, n - 1);
    const int firstZ = std::max(cz - rz, 0), lastZ = std::min(cz + rz, n - 1);
    Plane planes[6];
    camera.CalculateFrustumPlanes(planes);
    const float squaredDistance = distance * distance;
    bool takesPart[kModeCount] = {true, true, true};
    Shader* billboardShader = m_Materials[0] != nullptr ? m_Materials[0]->GetShader() : nullptr;
    takesPart[0] = billboardShader != nullptr && billboardShader->IsSupported();

    const std::vector<DetailPatch>& patches = details.GetPatches();
    auto visit = [&](int x, int y, bool inWindow) {
        if (patches[size_t(x + y * n)].layerIndices.empty())
            return;
        for (int mode = 0; mode < kModeCount; ++mode)
        {
            if (!takesPart[mode])
                continue;
            DetailPatchCacheEntry& entry = GetOrCreatePatchMesh(x, y, mode, density);
            // Cleared first, since the entry still holds the result of an earlier call.
            entry.visible = false;
            if (!inWindow || entry.empty)
                continue;
            const AABB& bounds = entry.mesh->GetLocalAABB();
            if (SquaredDistanceToBox(bounds, c) > squaredDistance)
                continue;
            // The box is moved by the terrain's position because the planes are in world space.
            entry.visible = IntersectAABBPlanes(AABB(bounds.m_Center + m_Position, bounds.m_Extent), planes, 6);
        }
    };
    if (collect)
    {
        for (int y = firstZ; y <= lastZ; ++y)
            for (int x = firstX; x <= lastX; ++x)
                visit(x, y, true);
    }
    else
    {
        // Without collect the whole grid is visited: meshes outside the window are built and kept
        // as well, but only those inside it can become visible.
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                visit(x, y, x >= firstX && x <= lastX && y >= firstZ && y <= lastZ);
    }

    // Takes the world's up into view space, drops its depth and turns it back, which leaves the
    // part of up that lies in the view plane. Billboards thus stay upright when the camera rolls.
    // Looking straight up or down leaves nothing, and both axes become zero.
    const Vector3f localUp = view.InverseTransformDirection(Vector3f(0.0f, 1.0f, 0.0f));
    m_CameraUp = NormalizeOrZero(view.TransformDirection(Vector3f(localUp.x, localUp.y, 0.0f)));
    const Vector3f back = view.TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    // The order of the cross product gives right, not left: for an unturned camera (0, 0, -1) x
    // (0, 1, 0) = (1, 0, 0).
    m_CameraRight = NormalizeOrZero(Cross(back, m_CameraUp));
    Matrix4x4f world;
    world.SetTranslate(m_Position);
    MaterialPropertyBlock block;
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        block.Clear();
        block.SetFloat(maxDistanceSqr, squaredDistance, 1, 0);
        block.SetVector(cameraPosition, Vector4f(c.x, c.y, c.z, 1.0f / squaredDistance));
        // Mode 1, vertex lit, gets a wave amount of 0 and so does not sway.
        block.SetVector(waveAndDistance, Vector4f(m_WavePhase, details.GetWavingGrassSpeed() * 0.4f,
                                                  mode == 1 ? 0.0f : details.GetWavingGrassAmount() * 6.0f, squaredDistance));
        block.SetColor(wavingTint, details.GetWavingGrassTint());
        block.SetVector(cameraRight, Vector4f(m_CameraRight.x, m_CameraRight.y, m_CameraRight.z, 0.0f));
        block.SetVector(cameraUp, Vector4f(m_CameraUp.x, m_CameraUp.y, m_CameraUp.z, 0.0f));
        for (auto& [key, entry] : m_Caches[mode])
        {
            if (!entry.visible || entry.mesh == nullptr)
                continue;
            MeshIntermediateRenderer* renderer =
                AddMeshIntermediateRenderer(world, entry.mesh, m_Materials[mode], layer, false, true, 0, &camera);
            renderer->SetPropertyBlock(block);
            renderer->SetLightmapIndex(m_LightmapIndex);
        }
    }
    // Drops the entries this call did not touch, such as patches that left the window. When they
    // come back they are built again with the same placement, thanks to the seeding per cell.
    if (collect)
        for (auto& cache : m_Caches)
            for (auto entry = cache.begin(); entry != cache.end();)
            {
                const auto next = std::next(entry);
                if (entry->second.lastUsedFrame < m_FrameCounter)
                    Erase(cache, entry);
                entry = next;
            }
}
