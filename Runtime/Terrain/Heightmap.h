// The heightmap of a terrain: (16 << levels) + 1 samples a side of 16-bit
// heights (0 ... 32766 for 0 ... the height scale), the level-of-detail error
// and height range of every patch of the patch quad tree, world-space sampling,
// the vertices and index strips of one patch, the physics height field that
// mirrors the samples and the terrain colliders built on it.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"

class NxHeightField;
class NxHeightFieldDesc;
class PhysicMaterial;
class TerrainCollider;
class TerrainData;
class TerrainRenderer;
class VBO;

// What a patch's vertex buffer draws: written by the patch uploads, read by the draw.
struct TerrainPatchDraw
{
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    int topology = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localBounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
};

// A collider's node in its heightmap's circular list of users; a lone node
// (and an empty list's head) points at itself.
struct HeightmapUserLink
{
    HeightmapUserLink* previous = this;
    HeightmapUserLink* next = this;
    TerrainCollider* collider = nullptr;

    HeightmapUserLink() = default;
    HeightmapUserLink(const HeightmapUserLink&) = delete;
    HeightmapUserLink& operator=(const HeightmapUserLink&) = delete;
    bool IsLinked() const { return next != this; }
    void Unlink()
    {
        previous->next = next;
        next->previous = previous;
        previous = next = this;
    }
    // Unlinks, then links in right after head.
    void InsertAfter(HeightmapUserLink& head)
    {
        Unlink();
        previous = &head;
        next = head.next;
        head.next->previous = this;
        head.next = this;
    }
};

class Heightmap
{
public:
    // A height stored as 32766 stands for the full height scale.
    static constexpr int kMaxHeight = 32766;
    // The largest resolution a heightmap takes (eight levels).
    static constexpr int kMaxResolution = 4097;
    static constexpr int kMaxLevels = 8;

    explicit Heightmap(TerrainData* owner);
    ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    static const char* GetTypeString() { return "Heightmap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    const Vector3f& GetScale() const { return m_Scale; }
    const std::vector<int16_t>& GetSamples() const { return m_Heights; }
    int16_t GetRawHeight(int x, int y) const { return m_Heights[size_t(y) + size_t(x) * m_Height]; }

    // World height of sample (x, y), each coordinate clamped to the map.
    float GetHeight(int x, int y) const;
    // On the triangle of the cell the diagonal from (x0, y0) to (x0 + 1, y0 + 1) makes.
    float GetInterpolatedHeight(float u, float v) const;
    Vector3f GetInterpolatedNormal(float u, float v) const;
    float GetSteepness(float u, float v) const;
    // Normalized heights, rows along y: out[k * width + i] is sample (xBase + i, yBase + k).
    void GetHeights(int xBase, int yBase, int width, int height, float* out) const;
    // Writes normalized heights (same layout) into the rectangle, which must lie
    // inside the map (an error is logged and nothing changes otherwise); the
    // physics height field, the patch data and the users follow. Answers whether
    // it wrote.
    bool SetHeights(int xBase, int yBase, int width, int height, const float* heights, bool delayLOD);

    // The resolution SetResolution chooses for a request: (16 << levels) + 1, 33 to 4097.
    static int GetAdjustedSize(int requested);
    // Resizes to the adjusted resolution and clears every sample.
    void SetResolution(int requested);
    // A map never given a resolution first becomes the default map (one read
    // with sizes that disagree also logs, as its repair does).
    void SetSize(const Vector3f& size);
    Vector3f GetSize() const;

    PPtr<PhysicMaterial> GetDefaultPhysicMaterial() const { return m_DefaultPhysicMaterial; }
    void SetDefaultPhysicMaterial(PPtr<PhysicMaterial> material);

    // Patches: finest level first, row by row, the root last.
    int GetPatchCount() const;
    int GetPatchIndex(int x, int y, int level) const;
    float GetMaximumHeightError(int x, int y, int level) const;
    // The patch's box in the terrain's space (centre and half extents).
    AABB GetPatchBounds(int x, int y, int level) const;
    // Minimum and maximum of the patch as fractions of the height scale.
    float GetPatchMinHeight(int index) const { return m_MinMaxPatchHeights[size_t(index) * 2]; }
    float GetPatchMaxHeight(int index) const { return m_MinMaxPatchHeights[size_t(index) * 2 + 1]; }
    // Computes the patches an edit with the level-of-detail update delayed
    // left pending and lists them.
    void RecomputeInvalidPatches(std::vector<int>& recomputed);

    // The 289 vertices of a patch (positions, normals across the renderer's
    // neighbours, texture coordinates) uploaded into the buffer.
    void UpdatePatchMesh(VBO& vbo, TerrainPatchDraw& draw, int x, int y, int level, int edgeMask,
                         const TerrainRenderer* renderer) const;
    // The shared index strip of the edge mask uploaded into the buffer.
    void UpdatePatchIndices(VBO& vbo, TerrainPatchDraw& draw, int x, int y, int level, int edgeMask) const;

    // After the owner loaded: the physics height field is made or reloaded and
    // every user collider rebuilds its shape.
    void AwakeFromLoad();
    // Whether the loaded sizes agree with the resolution (samples, per-patch
    // errors and ranges, levels); false leaves everything as it is.
    bool HasConsistentSizes() const;
    // An empty 33 x 33 map of the current size scale (what a bad asset gets).
    void ResetToDefaultMap();
    // When the sizes disagree with the resolution: logs naming the owner and
    // takes the default map. Answers whether it had to.
    bool RepairSizes();

    // ---- Physics ----
    // The height field, made when missing (none without the physics module).
    NxHeightField* GetNxHeightField();
    // The kit material index of the default physic material, 0 without one.
    int GetMaterialIndex() const;
    void UpdateNxHeightField();
    void ReloadNxHeightField();
    void CleanupNx();
    // The description of the whole map; samples holds its words.
    void BuildHeightFieldDesc(NxHeightFieldDesc& desc, std::vector<uint32_t>& samples) const;
    // One sample as the height field stores it.
    static uint32_t EncodeSample(int height, int materialIndex)
    {
        return (uint32_t(materialIndex & 0x7F) * 0x1010000u + uint32_t(height)) | 0x800000u;
    }

    // ---- Users ----
    void AddUser(HeightmapUserLink& link) { link.InsertAfter(m_Users); }
    bool HasUser(const HeightmapUserLink& link) const;
    // Every user collider builds its shape again (after a change of the samples,
    // size, resolution or material).
    void RebuildUserColliders();

private:
    float ComputeMaximumHeightError(int x, int y, int level) const;
    void ComputePatchRange(int x, int y, int level);
    void RecomputePatches(int xBase, int yBase, int width, int height, bool delayed);
    void RecomputeAllPatches();
    // The world height at (x, y), stepping into a neighbouring terrain of the
    // renderer where the coordinate leaves the map, then clamped.
    float GetHeightAcrossNeighbours(int x, int y, const TerrainRenderer* renderer) const;
    Vector3f ComputeNormal(int x, int y, const TerrainRenderer* renderer) const;
    void NotifyOwner(int flags) const;
    int OwnerInstanceID() const;

    TerrainData* m_Owner;
    std::vector<int16_t> m_Heights;
    std::vector<float> m_PrecomputedError;
    std::vector<float> m_MinMaxPatchHeights;
    HeightmapUserLink m_Users;
    int m_Width = 0;
    int m_Height = 0;
    int m_Levels = 0;
    Vector3f m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    PPtr<PhysicMaterial> m_DefaultPhysicMaterial;
    NxHeightField* m_HeightField = nullptr;
};
