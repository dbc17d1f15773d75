// Heightmap: resolution and stored form, sampling (heights, interpolated
// heights and normals, steepness), writing heights, the per-patch error and
// height range of the level-of-detail quad tree, and the vertices and indices
// of one patch.
#include "Runtime/Terrain/Heightmap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Platform/PhysicsKit/NxHeightField.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Terrain/PatchIndexStrips.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
// The float nearest 1 / 32766, by which stored heights become normalized ones.
constexpr float kNormalize = 1.0f / float(Heightmap::kMaxHeight);

// Levels above the finest for a requested resolution: log2 of the power of two
// at or above requested / 17, at least 1, at most 8.
int LevelsForResolution(int requested)
{
    // The division by 17 is whole-number, so requests do not simply round up: 513 gives 30 and 5
    // levels, 560 gives 32 and still 5 levels (513 samples a side), while 561 gives 33 and 6
    // levels (1025 samples).
    const int n = requested / 17;
    int levels = 0;
    while (levels < Heightmap::kMaxLevels && (1 << levels) < n)
        ++levels;
    // A request below 35, zero or negative ones included, ends the loop at once with 0 levels; the
    // minimum of 1 turns that into a 33-sample map.
    return std::max(levels, 1);
}

// Each coarser level has half as many patches a side, down to a single one at the top. One level
// gives 4 + 1 = 5 patches, five levels give 1024 + 256 + 64 + 16 + 4 + 1 = 1365. The error array
// holds one entry per patch and the range array two.
int PatchCountForLevels(int levels)
{
    int count = 0;
    for (int level = 0; level <= levels; ++level)
        count += 1 << (2 * (levels - level));
    return count;
}

// One vertex of a patch: position, normal, texture coordinate.
struct PatchVertex
{
    // The order and sizes of these fields are repeated as byte offsets 0, 12 and 24 in
    // UpdatePatchMesh; a change here has to be made there as well.
    Vector3f position;
    Vector3f normal;
    float u, v;
};
static_assert(sizeof(PatchVertex) == 32, "patch vertices are 32 bytes");
constexpr int kPatchVertexCount = 17 * 17;
}

Heightmap::Heightmap(TerrainData* owner)
    : m_Owner(owner)
{
}

Heightmap::~Heightmap()
{
    // The physics field goes first, then the remaining users are taken off the ring one at a time,
    // so that no link still points at the head embedded in this object. Each Unlink changes
    // m_Users.next, which is what moves the loop on.
    CleanupNx();
    while (m_Users.IsLinked())
        m_Users.next->Unlink();
}

template<class TransferFunction>
void Heightmap::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout, and the names are part of it; reordering or
    // renaming breaks data already saved.
    transfer.Transfer(m_Heights, "m_Heights");
    // The side length is odd, so the number of 16-bit samples is odd too (33 * 33 = 1089) and they
    // end off a four-byte boundary; the alignment comes before the values that follow.
    transfer.Align();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_DefaultPhysicMaterial, "m_DefaultPhysicMaterial");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Levels, "m_Levels");
    TransferFlowMapping(transfer, m_Scale, "m_Scale");
}

// The template's body is visible only in this source file, so each transfer type in use has to be
// instantiated here; a new one fails to link until it gets its own line.
template void Heightmap::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void Heightmap::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void Heightmap::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void Heightmap::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);

int Heightmap::OwnerInstanceID() const { return m_Owner != nullptr ? m_Owner->GetInstanceID() : 0; }

void Heightmap::NotifyOwner(int flags) const
{
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(flags);
}

// ---- Sizes ----

int Heightmap::GetAdjustedSize(int requested) { return (16 << LevelsForResolution(requested)) + 1; }

// Tells whether the arrays have exactly the lengths that m_Levels implies. The indexing code
// relies on this and does not check it again.
bool Heightmap::HasConsistentSizes() const
{
    // The level is checked before it is used as a shift count, since shifting by a negative or
    // oversized amount is undefined.
    if (m_Levels < 1 || m_Levels > kMaxLevels)
        return false;
    const int resolution = (16 << m_Levels) + 1;
    const size_t patches = size_t(PatchCountForLevels(m_Levels));
    return m_Width == resolution && m_Height == resolution && m_Heights.size() == size_t(resolution) * size_t(resolution) &&
           m_PrecomputedError.size() == patches && m_MinMaxPatchHeights.size() == 2 * patches && std::isfinite(m_Scale.x) &&
           std::isfinite(m_Scale.y) && std::isfinite(m_Scale.z);
}

void Heightmap::ResetToDefaultMap()
{
    // A finite scale is kept, so only the samples and the resolution fall back to defaults; a NaN
    // or infinite one would spread into every position and error.
    if (!std::isfinite(m_Scale.x) || !std::isfinite(m_Scale.y) || !std::isfinite(m_Scale.z))
        m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    // A request of 0 yields one level: 33 * 33 zero samples, 5 errors and 10 range values.
    m_Levels = LevelsForResolution(0);
    m_Width = m_Height = (16 << m_Levels) + 1;
    m_Heights.assign(size_t(m_Width) * size_t(m_Height), 0);
    m_PrecomputedError.assign(size_t(PatchCountForLevels(m_Levels)), 0.0f);
    m_MinMaxPatchHeights.assign(m_PrecomputedError.size() * 2, 0.0f);
}

// Returns true if the map was replaced, in which case the old heights are lost. It touches neither
// the physics field nor the colliders nor the owner's users; SetSize brings those up to date
// afterwards.
bool Heightmap::RepairSizes()
{
    if (HasConsistentSizes())
        return false;
    ErrorStringObject(FormatString("The heightmap of terrain data '%s' does not match its resolution; it gets the default "
                                   "empty heightmap.",
                                   m_Owner != nullptr ? m_Owner->GetName() : ""),
                      OwnerInstanceID());
    ResetToDefaultMap();
    return true;
}

void Heightmap::SetResolution(int requested)
{
    // All heights are discarded, not resampled. The scale is per sample and stays as it is, so the
    // world size changes with the resolution: a scale of 2 spans 64 units at 33 samples and 128 at
    // 65. A caller that wants the old size has to call SetSize afterwards.
    m_Levels = LevelsForResolution(requested);
    m_Width = m_Height = (16 << m_Levels) + 1;
    m_Heights.assign(size_t(m_Width) * size_t(m_Height), 0);
    // Zero errors and zero ranges are already exact for a flat map at height 0, so no patch needs
    // computing.
    m_PrecomputedError.assign(size_t(PatchCountForLevels(m_Levels)), 0.0f);
    m_MinMaxPatchHeights.assign(m_PrecomputedError.size() * 2, 0.0f);
    ReloadNxHeightField();
    RebuildUserColliders();
    NotifyOwner(kTerrainHeightsChanged);
}

void Heightmap::SetSize(const Vector3f& size)
{
    // The scale divides by the resolution and every patch is recomputed: a
    // map without one (made natively and never resized) quietly takes the
    // default map, as a script-made asset does.
    const bool neverSized = m_Width == 0 && m_Height == 0 && m_Levels == 0 && m_Heights.empty() && m_PrecomputedError.empty() &&
                            m_MinMaxPatchHeights.empty();
    if (neverSized)
        ResetToDefaultMap();
    else
        RepairSizes();
    // x and z hold the spacing between samples, but y holds the full height range. A width of 1000
    // at 513 samples gives 1000 / 512 = 1.953125, because 513 samples enclose 512 cells.
    m_Scale = Vector3f(size.x / float(m_Width - 1), size.y, size.z / float(m_Height - 1));
    // The stored errors are in world units and so depend on the new scale; this has to follow the
    // assignment above.
    RecomputeAllPatches();
    ReloadNxHeightField();
    RebuildUserColliders();
    NotifyOwner(kTerrainHeightsChanged);
}

Vector3f Heightmap::GetSize() const
{
    return Vector3f(m_Scale.x * float(m_Width - 1), m_Scale.y, m_Scale.z * float(m_Height - 1));
}

void Heightmap::SetDefaultPhysicMaterial(PPtr<PhysicMaterial> material)
{
    // The material's index is packed into every physics sample, so an existing field has to be
    // built again to show the change. If there is no field, none is made here.
    m_DefaultPhysicMaterial = material;
    if (m_HeightField != nullptr)
        ReloadNxHeightField();
    RebuildUserColliders();
}

// ---- Sampling ----

float Heightmap::GetHeight(int x, int y) const
{
    if (m_Heights.empty())
        return 0.0f;
    // Coordinates outside the map read the nearest edge sample. The interpolation relies on this
    // at u or v = 1, where it asks for one sample past the end.
    x = std::clamp(x, 0, m_Width - 1);
    y = std::clamp(y, 0, m_Height - 1);
    // Samples with the same x lie together, with y running fastest. A stored 16383 with a vertical
    // scale of 600 gives a height of 300.
    return float(m_Heights[size_t(y) + size_t(x) * m_Height]) * m_Scale.y / float(kMaxHeight);
}

// Splits the cell along the diagonal from (x0, y0) to (x0 + 1, y0 + 1) and interpolates on the
// plane of the triangle that holds the point, rather than bilinearly. With h00 = 0, h10 = 4, h11 =
// 8, tx = 0.75 and ty = 0.25 the result is 0 + 0.75 * 4 + 0.25 * 4 = 4. On the diagonal both
// formulas agree.
float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    const float fx = u * float(m_Width - 1), fy = v * float(m_Height - 1);
    const int x0 = int(fx), y0 = int(fy);
    const float tx = fx - float(x0), ty = fy - float(y0);
    const float h00 = GetHeight(x0, y0), h11 = GetHeight(x0 + 1, y0 + 1);
    if (tx > ty)
    {
        const float h10 = GetHeight(x0 + 1, y0);
        return h00 + tx * (h10 - h00) + ty * (h11 - h10);
    }
    const float h01 = GetHeight(x0, y0 + 1);
    return h00 + tx * (h11 - h01) + ty * (h01 - h00);
}

// Reads a sample that may lie just past the border by moving to the adjoining terrain. The y step
// starts from the terrain reached by the x step, so a corner comes from the neighbour's neighbour.
// Without a renderer or neighbour the coordinate stays outside and GetHeight clamps it to the
// edge.
float Heightmap::GetHeightAcrossNeighbours(int x, int y, const TerrainRenderer* renderer) const
{
    const Heightmap* map = this;
    // On success both map and renderer now refer to the neighbour; on failure neither changes, and
    // the coordinate must not be shifted.
    auto step = [&](int side) -> bool {
        const TerrainRenderer* neighbour = renderer != nullptr ? renderer->GetNeighbor(side) : nullptr;
        TerrainData* data = neighbour != nullptr ? neighbour->GetTerrainData() : nullptr;
        if (data == nullptr)
            return false;
        map = &data->GetHeightmap();
        renderer = neighbour;
        return true;
    };
    if (x < 0)
    {
        // Adjoining maps are taken to share their border samples, so -1 with a neighbour 33 wide
        // becomes 31: its sample 32 is this map's sample 0. The width used is the neighbour's, as
        // map has already moved.
        if (step(kPatchSideLeft))
            x += map->m_Width - 1;
    }
    else if (x >= map->m_Width)
    {
        // The width has to be read before the step replaces map. Leaving a map 33 wide at x = 33
        // gives 33 + 1 - 33 = 1, the first sample beyond the shared border.
        const int leaving = map->m_Width;
        if (step(kPatchSideRight))
            x += 1 - leaving;
    }
    if (y < 0)
    {
        if (step(kPatchSideBottom))
            y += map->m_Height - 1;
    }
    else if (y >= map->m_Height)
    {
        const int leaving = map->m_Height;
        if (step(kPatchSideTop))
            y += 1 - leaving;
    }
    return map->GetHeight(x, y);
}

// Takes the slopes with a 3 x 3 Sobel filter. Its weights 1, 2, 1 over a distance of two samples
// add up to 8 times the slope, which is why the vertical part is 8 and its square 64. A rise of 1
// per unit along x gives dX = 8 and the normal (-0.707, 0.707, 0). The length is at least 8, so
// the division cannot meet zero.
Vector3f Heightmap::ComputeNormal(int x, int y, const TerrainRenderer* renderer) const
{
    auto h = [&](int i, int j) { return GetHeightAcrossNeighbours(i, j, renderer); };
    const float dX =
        (h(x + 1, y - 1) + 2.0f * h(x + 1, y) + h(x + 1, y + 1) - h(x - 1, y - 1) - 2.0f * h(x - 1, y) - h(x - 1, y + 1)) /
        m_Scale.x;
    const float dZ =
        (h(x - 1, y + 1) + 2.0f * h(x, y + 1) + h(x + 1, y + 1) - h(x - 1, y - 1) - 2.0f * h(x, y - 1) - h(x + 1, y - 1)) /
        m_Scale.z;
    const float length = std::sqrt(dX * dX + 64.0f + dZ * dZ);
    return Vector3f(-dX / length, 8.0f / length, -dZ / length);
}

// Blends the normals of the cell's four corners. No renderer is passed, so at the border the
// slopes come from clamped samples and can differ from the normals UpdatePatchMesh writes.
Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    const float fx = u * float(m_Width - 1), fy = v * float(m_Height - 1);
    const int x0 = int(fx), y0 = int(fy);
    const float tx = fx - float(x0), ty = fy - float(y0);
    const Vector3f a = Lerp(ComputeNormal(x0, y0, nullptr), ComputeNormal(x0 + 1, y0, nullptr), tx);
    const Vector3f b = Lerp(ComputeNormal(x0, y0 + 1, nullptr), ComputeNormal(x0 + 1, y0 + 1, nullptr), tx);
    const Vector3f n = Lerp(a, b, ty);
    // Blending unit vectors shortens them, so the result is scaled back to length 1.
    const float length = Magnitude(n);
    return length != 0.0f ? n / length : n;
}

float Heightmap::GetSteepness(float u, float v) const
{
    const Vector3f n = GetInterpolatedNormal(u, v);
    // Converts the angle from the vertical into degrees: flat ground gives 0, a rise of 1 per unit
    // gives acos(0.7071) = 45.
    return std::acos(n.y) * 0.5f / 3.1415927f * 360.0f;
}

void Heightmap::GetHeights(int xBase, int yBase, int width, int height, float* out) const
{
    // An empty map leaves out untouched; otherwise the caller provides room for width * height
    // floats.
    if (m_Heights.empty())
        return;
    const size_t last = m_Heights.size() - 1;
    for (int k = 0; k < height; ++k)
        for (int i = 0; i < width; ++i)
        {
            const size_t index = std::min(size_t(yBase + k) + size_t(xBase + i) * size_t(m_Height), last);
            // The output has x running fastest, the other way round from the stored samples, and
            // holds fractions of the full height instead of world heights.
            out[size_t(k) * size_t(width) + size_t(i)] = float(m_Heights[index]) * kNormalize;
        }
}

// Takes heights as fractions of the full range, with x running fastest as in GetHeights. The
// rectangle is checked as a whole before anything is written, so a rejected call changes nothing.
// An empty rectangle inside the map is accepted even without an array and still notifies the
// owner.
bool Heightmap::SetHeights(int xBase, int yBase, int width, int height, const float* heights, bool delayLOD)
{
    // The physics field's rectangle operation gets the rectangle as it is: it must lie inside.
    if (xBase < 0 || yBase < 0 || width < 0 || height < 0 || int64_t(xBase) + width > m_Width ||
        int64_t(yBase) + height > m_Height || (heights == nullptr && width > 0 && height > 0))
    {
        ErrorStringObject("Trying to access out-of-bounds terrain height information.", OwnerInstanceID());
        return false;
    }
    // One material index serves the whole rectangle, so it is looked up once, outside the loops.
    const int material = GetMaterialIndex();
    std::vector<uint32_t> samples(size_t(width) * size_t(height));
    for (int k = 0; k < height; ++k)
        for (int i = 0; i < width; ++i)
        {
            // For 0.5 this gives 16383.5, stored as 16383; for 1 it gives 32766.5, which the next
            // test caps at 32766.
            const float value = heights[size_t(i) + size_t(k) * size_t(width)] * float(kMaxHeight) + 0.5f;
            // Rounded to the nearest step, halves upwards; NaN and negatives store 0.
            const int stored = !(value > 0.0f) ? 0 : value >= float(kMaxHeight) ? kMaxHeight : int(value);
            m_Heights[size_t(yBase + k) + size_t(xBase + i) * size_t(m_Height)] = int16_t(stored);
            // The physics samples have y running fastest within the rectangle, unlike the input;
            // the row stride of height * 4 bytes passed below depends on that order.
            samples[size_t(i) * size_t(height) + size_t(k)] = EncodeSample(stored, material);
        }
    if (m_HeightField != nullptr && width > 0 && height > 0)
    {
        m_HeightField->updateSamples(uint32_t(xBase), uint32_t(yBase), uint32_t(width), uint32_t(height), uint32_t(height) * 4,
                                     samples.data());
        RebuildUserColliders();
    }
    // The patches read m_Heights, so this has to come after the writing loop. With delayLOD the
    // costly errors are only marked as outstanding, and the flag sent to the owner says so;
    // RecomputeInvalidPatches settles them later.
    RecomputePatches(xBase, yBase, width, height, delayLOD);
    NotifyOwner(delayLOD ? kTerrainHeightsChangedLodDeferred : kTerrainHeightsChanged);
    return true;
}

// ---- Patches ----

int Heightmap::GetPatchCount() const { return PatchCountForLevels(m_Levels); }

// Level 0, the finest, comes first, each level row by row, and the single top patch last. With
// five levels, patch (3, 2) of level 1 is 1024 + 3 + 2 * 16 = 1059. Both per-patch arrays use this
// order.
int Heightmap::GetPatchIndex(int x, int y, int level) const
{
    int offset = 0;
    for (int i = 0; i < level; ++i)
        offset += 1 << (2 * (m_Levels - i));
    return offset + x + y * (1 << (m_Levels - level));
}

float Heightmap::GetMaximumHeightError(int x, int y, int level) const
{
    // In world units, or infinity while the patch waits for RecomputeInvalidPatches.
    return m_PrecomputedError[size_t(GetPatchIndex(x, y, level))];
}

AABB Heightmap::GetPatchBounds(int x, int y, int level) const
{
    // The box is in the terrain's own space. A patch covers 16 << level cells, so x = 1 at level 2
    // runs from sample 64 to 128. The stored heights are fractions and get the vertical scale
    // here.
    const int index = GetPatchIndex(x, y, level);
    const float x0 = float((x << level) * 16) * m_Scale.x, x1 = float(((x + 1) << level) * 16) * m_Scale.x;
    const float z0 = float((y << level) * 16) * m_Scale.z, z1 = float(((y + 1) << level) * 16) * m_Scale.z;
    const float y0 = GetPatchMinHeight(index) * m_Scale.y, y1 = GetPatchMaxHeight(index) * m_Scale.y;
    const Vector3f minimum(x0, y0, z0), maximum(x1, y1, z1);
    return AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

// Finds the largest vertical distance between the real samples and the surface a patch shows when
// it keeps one sample in every 1 << level. The work grows with the area covered: the top patch
// visits every sample of the map, which is what makes deferring worthwhile.
float Heightmap::ComputeMaximumHeightError(int x, int y, int level) const
{
    // The finest level draws every sample, so it has no error.
    if (level == 0)
        return 0.0f;
    const int step = 1 << level;
    float grid[17][17];
    for (int i = 0; i < 17; ++i)
        for (int j = 0; j < 17; ++j)
            grid[i][j] = float(GetRawHeight((x * 16 + i) * step, (y * 16 + j) * step)) * m_Scale.y / float(kMaxHeight);
    const int n = 16 * step;
    const float s = 1.0f / (17.0f * float(step));
    float error = 0.0f;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
        {
            // The factors reduce to i / step, the position in the coarse grid: at step 2, i = 3
            // gives 1.5, halfway between grid rows 1 and 2.
            const float a = float(i) * s * 17.0f, b = float(j) * s * 17.0f;
            // On the far edge r is 16, and the limit keeps r1 inside the 17-entry grid.
            const int r = int(a), r1 = std::min(r + 1, 16);
            const int c = int(b), c1 = std::min(c + 1, 16);
            const float ta = a - float(r), tb = b - float(c);
            const float shown = (1.0f - tb) * ((1.0f - ta) * grid[r][c] + ta * grid[r1][c]) +
                                tb * ((1.0f - ta) * grid[r][c1] + ta * grid[r1][c1]);
            const float actual = GetHeight(x * n + i, y * n + j);
            error = std::max(error, std::fabs(actual - shown));
        }
    return error;
}

void Heightmap::ComputePatchRange(int x, int y, int level)
{
    // Only the 17 * 17 samples the patch draws at this level are looked at, so the range fits the
    // drawn mesh and not every sample beneath it.
    const int step = 1 << level;
    float lowest = kInfinity, highest = -kInfinity;
    for (int i = 0; i < 17; ++i)
        for (int j = 0; j < 17; ++j)
        {
            const float h = float(GetRawHeight((x * 16 + i) * step, (y * 16 + j) * step)) * m_Scale.y / float(kMaxHeight);
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
    const size_t index = size_t(GetPatchIndex(x, y, level));
    // Dividing the scale out again stores fractions of the full height, the form GetPatchBounds
    // expects.
    m_MinMaxPatchHeights[index * 2] = lowest / m_Scale.y;
    m_MinMaxPatchHeights[index * 2 + 1] = highest / m_Scale.y;
}

// Updates, on each level, the patches that touch the written rectangle. Border samples belong to
// both adjoining patches: writing only x = 16 refreshes patches 0 and 1 of level 0.
void Heightmap::RecomputePatches(int xBase, int yBase, int width, int height, bool delayed)
{
    if (width <= 0 || height <= 0)
        return;
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int side = 1 << (m_Levels - level);
        const int span = 16 << level;
        // A patch spans samples [i * span, (i + 1) * span]; the write spans
        // [base, base + extent - 1].
        for (int y = 0; y < side; ++y)
        {
            if (y * span > yBase + height - 1 || (y + 1) * span < yBase)
                continue;
            for (int x = 0; x < side; ++x)
            {
                if (x * span > xBase + width - 1 || (x + 1) * span < xBase)
                    continue;
                // Infinity doubles as the mark for an outstanding error. The height range is
                // computed even when delayed, so the bounds are right at once.
                m_PrecomputedError[size_t(GetPatchIndex(x, y, level))] =
                    delayed ? kInfinity : ComputeMaximumHeightError(x, y, level);
                ComputePatchRange(x, y, level);
            }
        }
    }
}

// Writes real errors everywhere and so also clears any marks left by delayed writes.
void Heightmap::RecomputeAllPatches()
{
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int side = 1 << (m_Levels - level);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                m_PrecomputedError[size_t(GetPatchIndex(x, y, level))] = ComputeMaximumHeightError(x, y, level);
                ComputePatchRange(x, y, level);
            }
    }
}

// Finishes what delayed writes left open and reports the indices of those patches in ascending
// order, finest level first. The list is emptied beforehand, and a second call with no write in
// between returns it empty.
void Heightmap::RecomputeInvalidPatches(std::vector<int>& recomputed)
{
    recomputed.clear();
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int side = 1 << (m_Levels - level);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const int index = GetPatchIndex(x, y, level);
                if (m_PrecomputedError[size_t(index)] != kInfinity)
                    continue;
                m_PrecomputedError[size_t(index)] = ComputeMaximumHeightError(x, y, level);
                ComputePatchRange(x, y, level);
                recomputed.push_back(index);
            }
    }
}

void Heightmap::UpdatePatchMesh(VBO& vbo, TerrainPatchDraw& draw, int x, int y, int level, int,
                                const TerrainRenderer* renderer) const
{
    const int step = 1 << level;
    // The vertices live on the stack, and the vertex data below only points at them, so that
    // pointer is good no longer than this call.
    PatchVertex vertices[kPatchVertexCount];
    const float du = 1.0f / float(m_Width - 1), dv = 1.0f / float(m_Height - 1);
    // At 513 samples, patch x = 1 of level 2 starts at 64 / 512 = 0.125 and ends at 0.25, so the
    // texture coordinates run from 0 to 1 over the whole terrain and not per patch.
    const float u0 = float((x * step) * 16) / float(m_Width - 1), v0 = float((y * step) * 16) / float(m_Height - 1);
    for (int i = 0; i < 17; ++i)
        for (int j = 0; j < 17; ++j)
        {
            // The 17th row is the first row of the next patch, so adjoining patches of one level
            // meet without a gap. The order i * 17 + j is the numbering that the index strips
            // refer to.
            const int sx = (x * 16 + i) * step, sy = (y * 16 + j) * step;
            PatchVertex& vertex = vertices[i * 17 + j];
            vertex.position =
                Vector3f(float(step) * m_Scale.x * float(x * 16 + i), float(GetRawHeight(sx, sy)) * m_Scale.y / float(kMaxHeight),
                         float(step) * m_Scale.z * float(y * 16 + j));
            // Passing the renderer lets border normals take in the neighbouring terrain, so that
            // shading continues across the seam.
            vertex.normal = ComputeNormal(sx, sy, renderer);
            vertex.u = u0 + float(step) * du * float(i);
            vertex.v = v0 + float(step) * dv * float(j);
        }
    VertexBufferData data;
    const uint8_t kFloat = 0;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kFloat, 3};
    data.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kFloat, 3};
    data.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 24, kFloat, 2};
    // The second texture coordinate reads the same two floats as the first, so it takes no extra
    // space in the vertex.
    data.channels[kShaderChannelTexCoord1] = ChannelInfo{0, 24, kFloat, 2};
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0) |
                                  (1u << kShaderChannelTexCoord1);
    data.streams[0].offset = 0;
    data.streams[0].stride = sizeof(PatchVertex);
    data.data = reinterpret_cast<const uint8_t*>(vertices);
    data.vertexCount = kPatchVertexCount;
    data.dataSize = sizeof(vertices);
    vbo.UpdateVertexData(data);
    // These bounds come from the stored height range, which therefore has to be current before the
    // mesh is built.
    draw.localBounds = GetPatchBounds(x, y, level);
    draw.firstVertex = 0;
    draw.vertexCount = kPatchVertexCount;
}

// The strip depends on the edge mask alone: patches of every position and level number their
// vertices alike, so the other arguments go unused.
void Heightmap::UpdatePatchIndices(VBO& vbo, TerrainPatchDraw& draw, int, int, int, int edgeMask) const
{
    int count = 0;
    const uint16_t* strip = GetPatchIndexStrip(edgeMask, &count);
    IndexBufferData indices;
    indices.indices = strip;
    indices.count = count;
    indices.topologyMask = 1u << kPrimitiveTriangleStrip;
    vbo.UpdateIndexData(indices);
    draw.firstIndexByte = 0;
    draw.indexCount = uint32_t(count);
    draw.topology = kPrimitiveTriangleStrip;
}

// ---- Users ----

bool Heightmap::HasUser(const HeightmapUserLink& link) const
{
    // The users form a ring that closes at m_Users itself, which carries no collider and ends the
    // walk. Links are compared by address.
    for (const HeightmapUserLink* node = m_Users.next; node != &m_Users; node = node->next)
        if (node == &link)
            return true;
    return false;
}

void Heightmap::RebuildUserColliders()
{
    // A collider's rebuild links it in again at the front: the walk goes over a copy.
    std::vector<TerrainCollider*> colliders;
    for (HeightmapUserLink* node = m_Users.next; node != &m_Users; node = node->next)
        colliders.push_back(node->collider);
    // The copy holds plain pointers, so a rebuild must not destroy another collider that is still
    // waiting in it.
    for (TerrainCollider* collider : colliders)
        collider->Create(nullptr);
}

void Heightmap::AwakeFromLoad()
{
    // The physics field is brought up to date from the loaded samples before the colliders are
    // created again.
    UpdateNxHeightField();
    RebuildUserColliders();
}
