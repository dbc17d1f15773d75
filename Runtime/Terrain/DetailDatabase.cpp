// The detail database's stored form (with the tree database's lists inside
// it) and the check of its grid.
#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/Filters/Mesh/MeshTransfer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Terrain/TreeDatabase.h"

template<class TransferFunction>
void DetailPatch::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(bounds, "bounds");
    transfer.Transfer(layerIndices, "layerIndices");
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
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
    transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
    transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
    transfer.Transfer(m_TreeDatabase->GetInstances(), "m_TreeInstances");
    transfer.Transfer(m_TreeDatabase->GetTreePrototypes(), "m_TreePrototypes");
    transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
}

template void DetailDatabase::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void DetailDatabase::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void DetailDatabase::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void DetailDatabase::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);

bool DetailDatabase::HasConsistentSizes() const
{
    if (m_PatchCount < 0 || m_PatchCount > 10000 || m_PatchSamples < 8 || m_PatchSamples > 1000 ||
        m_Patches.size() != size_t(m_PatchCount) * size_t(m_PatchCount))
        return false;
    const size_t cells = size_t(m_PatchSamples) * size_t(m_PatchSamples);
    for (const DetailPatch& patch : m_Patches)
        if (patch.numberOfObjects.size() != patch.layerIndices.size() * cells)
            return false;
    return true;
}

void DetailDatabase::ClearPatches()
{
    m_PatchCount = 0;
    m_PatchSamples = 8;
    m_Patches.clear();
}
