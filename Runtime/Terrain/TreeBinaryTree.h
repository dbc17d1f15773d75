// The trees of a terrain split by alternating x and z planes into leaves of
// up to 500 trees, each leaf with its own billboard mesh, and the billboard
// geometry: four corners per tree at the tree's foot, expanded towards the
// camera by the billboard shader.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Terrain/TreeDatabase.h"

class Mesh;

// The camera's place around a leaf box, as x part + z part (see BillboardSector).
enum BillboardSortSector
{
    kSectorInside = 4,
};

enum TreeLeafVisibility
{
    kLeafNotVisible = 0,
    kLeafVisible = 1,
    kLeafVisibleLastFrame = -1,
};

struct TreeBinaryTree
{
    TreeDatabase* database = nullptr;
    std::vector<int> instances;
    AABB bounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    Mesh* billboardMesh = nullptr;
    int lastSortSector = -1;
    int sortSector = 0;
    int visibility = kLeafNotVisible;
    Vector3f planeNormal = Vector3f(0.0f, 0.0f, 0.0f);
    float planeDistance = 0.0f;
    std::vector<int> prototypes;
    std::unique_ptr<TreeBinaryTree> left, right;

    TreeBinaryTree() = default;
    ~TreeBinaryTree();
    TreeBinaryTree(const TreeBinaryTree&) = delete;
    TreeBinaryTree& operator=(const TreeBinaryTree&) = delete;

    bool IsLeaf() const { return left == nullptr && right == nullptr; }
    void DestroyBillboardMesh();

    // The partition of every tree of the database (none without trees).
    static std::unique_ptr<TreeBinaryTree> Build(TreeDatabase& database, const Vector3f& terrainPosition,
                                                 const Vector3f& terrainSize, int leafSize);
    // Adds the database's last tree; false when its leaf already holds twice
    // the leaf size (the caller rebuilds).
    bool Insert(const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafSize);

private:
    void BuildNode(const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafSize);
    void RecomputeLeaf(const Vector3f& terrainPosition, const Vector3f& terrainSize);
};

inline Vector3f TreeWorldPosition(const TreeInstance& tree, const Vector3f& terrainPosition, const Vector3f& terrainSize)
{
    return terrainPosition + Scale(terrainSize, tree.position);
}

// The mesh bounds of the tree's kind scaled by the tree and placed at its foot.
AABB TreeWorldBox(const TreeInstance& tree, const TreeDatabase::Prototype& prototype, const Vector3f& position);

// 0..8: 2 right of the box, 1 over it on x, 0 left; plus 0 beyond max z, 3
// over it on z, 6 before it.
int BillboardSector(const AABB& box, const Vector3f& camera);

// The direction billboards of the sector sort along (the camera's side last).
Vector3f BillboardSectorDirection(int sector);

// The order of a leaf's trees drawn from the sector: places in the leaf's
// list, the trees on the camera's side last (list order inside the box).
void SortLeafBillboards(const TreeDatabase& database, const std::vector<int>& leafTrees, int sector, std::vector<int>& order);

// One billboard corner as the billboard shader reads it.
struct TreeBillboardVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
};
static_assert(sizeof(TreeBillboardVertex) == 32, "the billboard corner is 32 bytes");

// The four corners (bottom-left, bottom-right, top-left, top-right) of each
// tree, and the union of the trees' upright boxes. The area is the imposter
// picture of the tree's kind (x, y, width, height).
struct TreeImposterArea
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};
AABB BuildBillboardCorners(const TreeDatabase& database, const std::vector<TreeImposterArea>& areas,
                           const std::vector<int>& trees, const Vector3f& terrainPosition, const Vector3f& terrainSize,
                           std::vector<TreeBillboardVertex>& corners);

// Two triangles per quad, for the quads in the order given.
void BillboardIndices(const std::vector<int>& quads, std::vector<uint16_t>& indices);
