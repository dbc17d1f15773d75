// Exact ground heights for the query: the height mesh of a polygon's detail
// triangles and, once terrains exist, the terrains listed by the NavMesh asset.
#pragma once

#include <vector>
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"

struct HeightmapData;

class HeightMeshQuery : public NavMeshHeightQuery
{
public:
    void Init(const std::vector<HeightmapData>* heightmaps, float verticalRange);
    // The sample nearest to the point raised by the vertical range, from the
    // polygon's detail triangles and the terrains; failure keeps the incoming y.
    uint32_t GetHeight(const dtMeshTile* tile, const dtPoly* poly, const float* position, float* height) const override;

private:
    const std::vector<HeightmapData>* m_Heightmaps = nullptr;
    float m_VerticalRange = 0.0f;
};
