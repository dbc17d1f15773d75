// The detail database's stored form (with the tree database's lists inside
// it) and the check of its grid.
#include "Runtime/Terrain/DetailDatabase.h"

#include <algorithm>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Filters/Mesh/MeshTransfer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"

// Keeps detail counts in a square grid of patches and reads or changes them through rectangles
// given in grid cells. A patch lists the prototypes it uses in layerIndices, and numberOfObjects
// holds one block of m_PatchSamples squared bytes per entry in the same order, so the two must
// change together. The layer methods share ForEachPatchInRectangle, which cuts a rectangle into
// one piece per patch. SetLayers and SetDetailPrototypes notify the terrain's users;
// SetDetailResolution and ClearPatches do not.
template<class TransferFunction>
void DetailPatch::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(bounds, "bounds");
    transfer.Transfer(layerIndices, "layerIndices");
    // The array before this holds single bytes, so its end can fall on any offset; padding
    // restores alignment for the next field.
    transfer.Align();
    transfer.Transfer(numberOfObjects, "numberOfObjects");
    transfer.Align();
}

template<class TransferFunction>
void DetailPrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    transfer.Transfer(minWidth, "minWidth");
    transfer.Transfer(maxWidth, "maxWidth");
    transfer.Transfer(minHeight, "minHeight");
    transfer.Transfer(maxHeight, "maxHeight");
    transfer.Transfer(noiseSpread, "noiseSpread");
    transfer.Transfer(bendFactor, "bendFactor");
    transfer.Transfer(healthyColor, "healthyColor");
    transfer.Transfer(dryColor, "dryColor");
    transfer.Transfer(lightmapFactor, "lightmapFactor");
    transfer.Transfer(renderMode, "renderMode");
    transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
}

DetailDatabase::DetailDatabase(TerrainData* owner, TreeDatabase* trees)
    : m_TerrainData(owner)
    , m_TreeDatabase(trees)
{
}

template<class TransferFunction>
void DetailDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Patches, "m_Patches");
    transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
    transfer.Transfer(m_PatchCount, "m_PatchCount");
    transfer.Transfer(m_PatchSamples, "m_PatchSamples");
    transfer.Transfer(m_RandomRotations, "m_RandomRotations");
    // Stored without the m_ its neighbours have. The name is part of the stored form, so it must
    // stay as it is.
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
    transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
    transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
    // These two lists belong to the tree database but are stored inline here, so m_TreeDatabase
    // must be set before any transfer runs.
    transfer.Transfer(m_TreeDatabase->GetInstances(), "m_TreeInstances");
    transfer.Transfer(m_TreeDatabase->GetTreePrototypes(), "m_TreePrototypes");
    transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
}

// The template bodies are in this file only, so a further transfer type used elsewhere needs its
// own line here to link.
template void DetailDatabase::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void DetailDatabase::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void DetailDatabase::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void DetailDatabase::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);

// The stored fields are read one by one and need not agree, so this checks the ranges and that the
// list has count squared entries. A count of 0 with an empty list is valid.
bool DetailDatabase::HasValidGrid() const
{
    return m_PatchCount >= 0 && m_PatchCount <= kMaximumPatchCount && m_PatchSamples >= kMinimumPatchSamples &&
           m_PatchSamples <= kMaximumPatchSamples && m_Patches.size() == size_t(m_PatchCount) * size_t(m_PatchCount);
}

int DetailDatabase::GetResolution() const { return HasValidGrid() ? m_PatchCount * m_PatchSamples : 0; }

bool DetailDatabase::HasConsistentSizes() const
{
    if (!HasValidGrid())
        return false;
    const size_t cells = size_t(m_PatchSamples) * size_t(m_PatchSamples);
    for (const DetailPatch& patch : m_Patches)
    {
        // With 8 samples a block is 64 bytes, so a patch with two layers must hold exactly 128.
        // GetLayer and SetLayers compute offsets from this rule without checking it.
        if (patch.numberOfObjects.size() != patch.layerIndices.size() * cells)
            return false;
        for (uint8_t layer : patch.layerIndices)
            if (layer >= m_DetailPrototypes.size())
                return false;
    }
    return true;
}

void DetailDatabase::SetDetailResolution(int resolution, int resolutionPerPatch)
{
    // Divided by the size asked for, except that a size of 0 divides by the
    // size it is clamped to.
    m_PatchSamples = std::clamp(resolutionPerPatch, kMinimumPatchSamples, kMaximumPatchSamples);
    // The division drops the remainder: 100 cells at 16 per patch give 6 patches, and the last 4
    // cells are lost. A negative result becomes 0 below.
    const int count = resolution / (resolutionPerPatch != 0 ? resolutionPerPatch : m_PatchSamples);
    m_PatchCount = std::clamp(count, 0, kMaximumPatchCount);
    // Cleared first because resize alone would keep old patches, whose blocks were laid out for
    // the previous sample count.
    m_Patches.clear();
    m_Patches.resize(size_t(m_PatchCount) * size_t(m_PatchCount));
}

void DetailDatabase::ResetDirtyDetails()
{
    for (DetailPatch& patch : m_Patches)
        patch.dirty = false;
}

// Calls visit for each patch piece with the patch's index, its grid position and a half-open cell
// range inside the patch. With 8 samples, xBase 6 and width 5, patch 0 gets cells 6 to 8 and patch
// 1 gets 0 to 3, five columns in all. m_PatchSamples must not be 0 when there are patches.
template<class Visit>
void DetailDatabase::ForEachPatchInRectangle(int xBase, int yBase, int width, int height, Visit visit) const
{
    const int s = m_PatchSamples, n = m_PatchCount;
    if (n <= 0)
        return;
    // In 64 bits: a rectangle near the int limits must not wrap.
    const int64_t xEnd = int64_t(xBase) + width, yEnd = int64_t(yBase) + height;
    const int firstX = int(std::clamp<int64_t>(xBase / s, 0, n - 1)), lastX = int(std::clamp<int64_t>(xEnd / s, 0, n - 1));
    const int firstY = int(std::clamp<int64_t>(yBase / s, 0, n - 1)), lastY = int(std::clamp<int64_t>(yEnd / s, 0, n - 1));
    for (int py = firstY; py <= lastY; ++py)
        for (int px = firstX; px <= lastX; ++px)
        {
            const int x0 = int(std::clamp<int64_t>(int64_t(xBase) - int64_t(px) * s, 0, s - 1));
            const int x1 = int(std::clamp<int64_t>(xEnd - int64_t(px) * s, 0, s));
            const int y0 = int(std::clamp<int64_t>(int64_t(yBase) - int64_t(py) * s, 0, s - 1));
            const int y1 = int(std::clamp<int64_t>(yEnd - int64_t(py) * s, 0, s));
            // The last patch is found from the exclusive end, so a rectangle ending on a patch
            // border also reaches the next patch, with an empty range. For xBase 0, width 8 and 8
            // samples, patch 1 gets 0 to 0 and is skipped here.
            if (x0 >= x1 || y0 >= y1)
                continue;
            visit(px + py * n, px, py, x0, x1, y0, y1);
        }
}

int DetailDatabase::GetSupportedLayers(int xBase, int yBase, int width, int height, int* out) const
{
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return 0;
    }
    // Flags per prototype remove duplicates between patches and make the output ascend by index.
    // Layer numbers beyond the prototype list are ignored.
    std::vector<bool> present(m_DetailPrototypes.size(), false);
    ForEachPatchInRectangle(xBase, yBase, width, height, [&](int patch, int, int, int, int, int, int) {
        for (uint8_t layer : m_Patches[size_t(patch)].layerIndices)
            if (layer < present.size())
                present[layer] = true;
    });
    int count = 0;
    for (size_t i = 0; i < present.size(); ++i)
        if (present[i])
        {
            // A null out only counts, so a caller can ask for the number first and size its array
            // from it. The count never exceeds the number of prototypes.
            if (out != nullptr)
                out[count] = int(i);
            ++count;
        }
    return count;
}

// Copies the counts of one prototype into out, row by row with width as the stride. Cells of
// patches that do not list the prototype are not written, so the caller must fill out beforehand,
// normally with zeros.
void DetailDatabase::GetLayer(int xBase, int yBase, int width, int height, int prototype, int* out) const
{
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return;
    }
    const int s = m_PatchSamples;
    ForEachPatchInRectangle(xBase, yBase, width, height, [&](int index, int px, int py, int x0, int x1, int y0, int y1) {
        const DetailPatch& patch = m_Patches[size_t(index)];
        for (size_t slot = 0; slot < patch.layerIndices.size(); ++slot)
        {
            if (patch.layerIndices[slot] != prototype)
                continue;
            // Blocks follow the order of layerIndices: with 8 samples, slot 2 starts at byte 128.
            const uint8_t* counts = patch.numberOfObjects.data() + slot * size_t(s) * size_t(s);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                {
                    // Turns a cell of the patch into a position in the caller's rectangle: patch
                    // 1, cell 0, 8 samples and xBase 6 give column 2.
                    const int64_t gx = int64_t(px) * s + x - xBase, gy = int64_t(py) * s + y - yBase;
                    out[gy * width + gx] = counts[y * s + x];
                }
        }
    });
}

// Writes one prototype's counts from values, laid out like the output of GetLayer. A patch gains a
// block for the prototype when it has none and loses it again when all its counts are zero, so
// patches carry only layers in use.
bool DetailDatabase::SetLayers(int xBase, int yBase, int width, int height, int prototype, const int* values)
{
    if (prototype < 0 || size_t(prototype) >= m_DetailPrototypes.size())
    {
        ErrorString("Detail index out of bounds in DetailDatabase.SetLayers");
        return false;
    }
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return false;
    }
    const int s = m_PatchSamples;
    const size_t cells = size_t(s) * size_t(s);
    ForEachPatchInRectangle(xBase, yBase, width, height, [&](int index, int px, int py, int x0, int x1, int y0, int y1) {
        DetailPatch& patch = m_Patches[size_t(index)];
        auto found = std::find(patch.layerIndices.begin(), patch.layerIndices.end(), uint8_t(prototype));
        size_t slot = size_t(found - patch.layerIndices.begin());
        if (found == patch.layerIndices.end())
        {
            // The new block goes at the end, filled with zeros, so the offsets of existing slots
            // stay the same.
            patch.layerIndices.push_back(uint8_t(prototype));
            patch.numberOfObjects.resize(patch.numberOfObjects.size() + cells, 0);
            slot = patch.layerIndices.size() - 1;
        }
        // Taken after the resize above, which may move the bytes and would leave an earlier
        // pointer dangling.
        uint8_t* counts = patch.numberOfObjects.data() + slot * cells;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const int64_t gx = int64_t(px) * s + x - xBase, gy = int64_t(py) * s + y - yBase;
                // Counts are stored as single bytes, so 300 is kept as 255 and -5 as 0.
                const uint8_t value = uint8_t(std::clamp(values[gy * width + gx], 0, 255));
                // Writing the value a cell already holds does not mark the patch dirty.
                if (counts[y * s + x] != value)
                {
                    counts[y * s + x] = value;
                    patch.dirty = true;
                }
            }
        // Summed over the whole block and not just the written part, since cells outside the
        // rectangle may still hold objects. This also removes a block added above for a piece that
        // turned out all zero.
        int sum = 0;
        for (size_t c = 0; c < cells; ++c)
            sum += counts[c];
        if (sum == 0)
        {
            // Block and index entry go together, so later layers move down one slot in both arrays
            // and still match.
            patch.numberOfObjects.erase(patch.numberOfObjects.begin() + std::ptrdiff_t(slot * cells),
                                        patch.numberOfObjects.begin() + std::ptrdiff_t((slot + 1) * cells));
            patch.layerIndices.erase(patch.layerIndices.begin() + std::ptrdiff_t(slot));
        }
    });
    // The dirty flags are cleared right after this call, so users can tell which patches changed
    // only while it runs.
    m_TerrainData->NotifyUsers(kTerrainDetailPatchesDiscard);
    ResetDirtyDetails();
    return true;
}

void DetailDatabase::SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes)
{
    m_DetailPrototypes = prototypes;
    // Set before the notification so that users reacting to it already see the flag. Patches keep
    // their layer numbers, which now refer to the new list by position.
    m_IsPrototypesDirty = true;
    m_TerrainData->NotifyUsers(kTerrainFullRefresh);
}

void DetailDatabase::RemoveDetailPrototype(int) { ErrorString("only implemented in editor"); }

// Leaves an empty grid, for which the layer methods report zero detail resolution. The sample
// count stays nonzero and the prototypes are kept.
void DetailDatabase::ClearPatches()
{
    m_PatchCount = 0;
    m_PatchSamples = 8;
    m_Patches.clear();
}
