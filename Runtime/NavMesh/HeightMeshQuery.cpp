// The height hook's two samples and which one wins.
#include "Runtime/NavMesh/HeightMeshQuery.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <cfloat>
#include <cmath>
#include "Runtime/NavMesh/NavMesh.h"

void HeightMeshQuery::Init(const std::vector<HeightmapData>* heightmaps, float verticalRange)
{
    m_Heightmaps = heightmaps;
    m_VerticalRange = verticalRange;
}

uint32_t HeightMeshQuery::GetHeight(const dtMeshTile* tile, const dtPoly* poly, const float* position, float* height) const
{
    const float query[3] = {position[0], position[1] + m_VerticalRange, position[2]};

    // The polygon's detail triangles: the one whose height is nearest the query point.
    float meshHeight = query[1];
    float bestDifference = FLT_MAX;
    bool meshFound = false;
    const unsigned polyIndex = unsigned(poly - tile->polys);
    if (tile->detailMeshes != nullptr && int(polyIndex) < tile->header->detailMeshCount)
    {
        const dtPolyDetail& detail = tile->detailMeshes[polyIndex];
        for (int t = 0; t < detail.triCount; ++t)
        {
            const unsigned char* triangle = &tile->detailTris[(detail.triBase + unsigned(t)) * 4];
            const float* corners[3];
            for (int k = 0; k < 3; ++k)
            {
                corners[k] = triangle[k] < poly->vertCount
                                 ? &tile->verts[poly->verts[triangle[k]] * 3]
                                 : &tile->detailVerts[(detail.vertBase + (triangle[k] - poly->vertCount)) * 3];
            }
            float h;
            if (!dtClosestHeightPointTriangle(query, corners[0], corners[1], corners[2], h))
                continue;
            if (std::fabs(query[1] - h) < bestDifference)
            {
                bestDifference = std::fabs(query[1] - h);
                meshHeight = h;
                meshFound = true;
            }
        }
    }

    // The terrain sample joins here once a terrain module answers heights; with
    // none, the height mesh alone decides.
    if (!meshFound)
    {
        *height = position[1];
        return DT_FAILURE;
    }
    *height = meshHeight;
    return DT_SUCCESS;
}
