// Carving: one record per carving obstacle, and once per frame the tiles that a
// moved obstacle or a vacated area touches are restored from the baked mesh and
// cut again with one convex hull per overlapping obstacle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/NavMesh/CarvePolygonMesh.h"

class DetourNavMesh;
class NavMeshObstacle;
struct dtMeshTile;

struct CarveObstacle
{
    Matrix4x4f matrix; // world matrix at the last carve
    Vector3f extents;  // local half-size at the last carve
    MinMaxAABB bounds; // world box of that shape
    NavMeshObstacle* obstacle = nullptr;
};

class NavMeshCarving
{
public:
    // Tiles that would hold more carved polygons than this keep their baked ones.
    static constexpr int kMaxCarvedPolygons = 4096;

    NavMeshCarving() = default;
    NavMeshCarving(const NavMeshCarving&) = delete;
    NavMeshCarving& operator=(const NavMeshCarving&) = delete;

    void AddObstacle(NavMeshObstacle& obstacle, int* index);
    // Queues the area the record last covered; the last record takes the slot.
    void RemoveObstacle(int* index);
    // True when at least one tile was rebuilt.
    bool Update();

    int GetObstacleCount() const { return int(m_Obstacles.size()); }
    const CarveObstacle& GetObstacle(int index) const { return m_Obstacles[size_t(index)]; }

    // The obstacle's box grown by the agent radius sideways and its height
    // downward, relative to the tile centre; false (no hull) for a flat axis.
    static bool BuildCarveHull(CarveHull& hull, const Matrix4x4f& matrix, const Vector3f& extents, const MinMaxAABB& bounds,
                               const Vector3f& tileCenter, float radius, float height);
    // The obstacles in a fixed order, so that registration order cannot change a tile.
    static void SortObstacles(std::vector<CarveObstacle>& obstacles);
    // Detour tile data (allocated with Detour's allocator) for the carved polygons
    // and the baked tile's off-mesh connections; null, with the carving message
    // when there are too many polygons.
    static unsigned char* BuildCarvedTileData(const CarvePolygonMesh& mesh, const dtMeshTile& baked, const Vector3f& tileCenter,
                                              int* dataSize);
    // Cuts the hulls of the obstacles out of the tile in slot tileIndex.
    static void CarveTile(DetourNavMesh& mesh, int tileIndex, const std::vector<CarveObstacle>& obstacles);

private:
    bool RebuildTiles(DetourNavMesh& mesh, const std::vector<uint8_t>& bakedData, const std::vector<int>& changed);
    void GatherTileObstacles(const MinMaxAABB& tileBox, std::vector<CarveObstacle>& gathered) const;

    std::vector<CarveObstacle> m_Obstacles;
    std::vector<MinMaxAABB> m_DirtyRegions;
};
