// The terrain's details (grass, flowers, small meshes) as the asset stores
// them: the prototypes, the grid of patches with each prototype's counts per
// cell, the waving-grass settings and the sources of a prebuilt texture
// atlas. Its stored form also carries the tree database's two lists.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Terrain/DetailAtlas.h"

class GameObject;
class Mesh;
class TerrainData;
class Texture2D;
class TreeDatabase;

// How a prototype's details are drawn.
enum DetailRenderMode
{
    kDetailBillboardWaving = 0,
    kDetailVertexLit = 1,
    kDetailWaving = 2,
};

struct DetailPatch
{
    AABB bounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    // A layer edit changed a count here (not stored).
    bool dirty = false;
    // The prototype of each layer slot.
    std::vector<uint8_t> layerIndices;
    // Samples x samples counts per slot: slot, then row, then column.
    std::vector<uint8_t> numberOfObjects;

    static const char* GetTypeString() { return "DetailPatch"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct DetailPrototype
{
    PPtr<GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor = ColorRGBAf(67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f);
    ColorRGBAf dryColor = ColorRGBAf(205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f);
    float lightmapFactor = 1.0f;
    int32_t renderMode = kDetailWaving;
    int32_t usePrototypeMesh = 0;

    // What an instance is made of (filled by the prototype refresh, not stored).
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> triangles;

    static const char* GetTypeString() { return "DetailPrototype"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The generator detail placement re-seeds for every cell: xorshift128.
struct DetailRandom
{
    uint32_t x = 0, y = 1, z = 1812433254u, w = 1900727103u;

    void Seed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = (w ^ (w >> 19)) ^ (t ^ (t >> 8));
        return w;
    }
    // 0..1 (both included) from the low 23 bits.
    float NextFloat() { return float(Next() & 0x007FFFFFu) * 1.1920930376e-7f; }
};

class DetailDatabase
{
public:
    static constexpr int kMaximumPatchCount = 10000;
    static constexpr int kMinimumPatchSamples = 8;
    static constexpr int kMaximumPatchSamples = 1000;

    DetailDatabase(TerrainData* owner, TreeDatabase* trees);
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    static const char* GetTypeString() { return "DetailDatabase"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // R / P patches a side (R / 8 for P = 0), P clamped to 8..1000 cells a patch;
    // every patch made anew, empty.
    void SetDetailResolution(int resolution, int resolutionPerPatch);
    // Patch count times patch size; 0 while the stored grid is out of range
    // or disagrees with its patches (what the load's repair leaves), so a
    // read before that repair never overflows.
    int GetResolution() const;
    void ResetDirtyDetails();
    // Rectangles in detail cells, arrays row-major with the row outermost.
    // The prototypes present where the rectangle reaches, ascending (only
    // counted when out is null).
    int GetSupportedLayers(int xBase, int yBase, int width, int height, int* out) const;
    // The counts of the prototype; cells without its layer stay as they were.
    void GetLayer(int xBase, int yBase, int width, int height, int prototype, int* out) const;
    // Counts clamped to 0..255; false (with the error) for a prototype past
    // the list or a terrain without detail resolution.
    bool SetLayers(int xBase, int yBase, int width, int height, int prototype, const int* counts);
    void SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes);
    void RemoveDetailPrototype(int index);
    std::vector<DetailPrototype>& GetDetailPrototypesForEdit() { return m_DetailPrototypes; }
    const DetailRandom& GetRandom() const { return m_Random; }

    static constexpr int kMaximumAtlasSize = 2048;
    // Each prototype's instance geometry from its texture (the grass quad) or
    // its mesh; an unusable one gets none.
    void SetupPrototypeMeshes();
    // The geometry, then every prototype's texture packed into the atlas and
    // its uvs moved into its place there.
    void RefreshPrototypes();
    void UpdateDetailPrototypesIfDirty()
    {
        if (m_IsPrototypesDirty)
            RefreshPrototypes();
    }
    Texture2D* GetAtlasTexture() const { return m_AtlasTexture; }
    // A stored asset's prebuilt atlas: its source textures packed during the
    // asset's load (on the loading thread when it loads there), without
    // upload; the next refresh takes it as it is. Nothing when the asset
    // stores no sources or one of them does not resolve to a texture.
    void SetupPreloadedAtlas();
    std::vector<PPtr<Texture2D>>& GetPreloadTextureAtlasData() { return m_PreloadTextureAtlasData; }
    const std::vector<DetailAtlasRect>& GetPreloadTextureAtlasUVLayout() const { return m_PreloadTextureAtlasUVLayout; }
    ~DetailDatabase();
    // ---- Patch meshes ----
    // Vertices of one patch mesh, so that every index fits 16 bits.
    static constexpr int kPatchVertexBudget = 50000;
    // Every instance of the mode's prototypes in the patch in one mesh at
    // terrain-local positions; none when there is nothing to draw.
    Mesh* CreatePatchMesh(int patchX, int patchY, const Vector3f& size, int mode, float density);
    // Vertices and indices, and instances per layer slot, the mesh will take.
    void ComputeVertexAndTriangleCount(const DetailPatch& patch, int mode, float density, int& vertexCount, int& indexCount,
                                       std::vector<int>* slotInstances = nullptr) const;

    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    void SetWavingGrassTint(const ColorRGBAf& tint) { m_WavingGrassTint = tint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    void SetWavingGrassStrength(float value) { m_WavingGrassStrength = value; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    void SetWavingGrassAmount(float value) { m_WavingGrassAmount = value; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }
    void SetWavingGrassSpeed(float value) { m_WavingGrassSpeed = value; }

    // The prototypes' meshes and the atlas must be made again before the details are drawn.
    void SetDetailPrototypesDirty() { m_IsPrototypesDirty = true; }
    bool IsPrototypesDirty() const { return m_IsPrototypesDirty; }

    const std::vector<DetailPatch>& GetPatches() const { return m_Patches; }
    const std::vector<DetailPrototype>& GetDetailPrototypes() const { return m_DetailPrototypes; }
    int GetPatchCount() const { return m_PatchCount; }
    int GetPatchSamples() const { return m_PatchSamples; }
    // Whether the stored grid agrees with itself: patch count squared patches,
    // each with its slots' counts and only prototypes the list has; false
    // leaves everything as it is.
    bool HasConsistentSizes() const;
    // No details at all (what a bad asset gets); the settings stay.
    void ClearPatches();

private:
    // Count and size within their ranges and patch count squared patches.
    bool HasValidGrid() const;

    bool m_IsPrototypesDirty = true;
    std::vector<DetailPatch> m_Patches;
    std::vector<DetailPrototype> m_DetailPrototypes;
    TerrainData* m_TerrainData;
    TreeDatabase* m_TreeDatabase;
    int m_PatchCount = 0;
    int m_PatchSamples = 8;
    std::vector<Vector3f> m_RandomRotations;
    ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f);
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    Texture2D* m_AtlasTexture = nullptr;
    DetailRandom m_Random;
    std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;
    // Where each preloaded source landed in the atlas, and whether the atlas
    // is one such packing that no refresh has taken yet.
    std::vector<DetailAtlasRect> m_PreloadTextureAtlasUVLayout;
    bool m_AtlasIsPreloaded = false;

    // Moves every prototype's uvs into its rectangle of the atlas.
    void RemapPrototypeUVs(const std::vector<DetailAtlasRect>& rects);
    // The patches a rectangle reaches and, in each, its local cell range.
    template<class Visit>
    void ForEachPatchInRectangle(int xBase, int yBase, int width, int height, Visit visit) const;
};
