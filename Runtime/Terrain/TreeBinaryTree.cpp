// The tree partition: building and growing it, and the billboard corners and
// sorted indices of its leaves.
#include "Runtime/Terrain/TreeBinaryTree.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Objects/Object.h"
#include "Runtime/Filters/Mesh/Mesh.h"

namespace
{
// Splits a terrain's trees into a binary tree of leaves and makes the billboard geometry for lists
// of trees. Nodes hold places in the database's instance list, not copies, so removing or
// reordering instances calls for a new Build. BuildNode divides the feet at the middle of their
// box until a leaf is small enough, and Insert walks down by the same plane test. For drawing,
// BillboardSector picks a sort direction, SortLeafBillboards orders the leaf's quads by it, and
// BillboardIndices turns that order into triangles over the corners from BuildBillboardCorners.
void Grow(AABB& box, const AABB& other)
{
    box.Encapsulate(other.GetMin());
    box.Encapsulate(other.GetMax());
}

// Null when the tree's index lies outside the runtime records; callers then treat the tree as
// having no size.
const TreeDatabase::Prototype* PrototypeOf(const TreeDatabase& database, const TreeInstance& tree)
{
    const auto& prototypes = database.GetPrototypes();
    return tree.index >= 0 && size_t(tree.index) < prototypes.size() ? &prototypes[size_t(tree.index)] : nullptr;
}

// A tree of unknown kind becomes a point at its foot, so it still counts towards the bounds.
AABB WorldBoxOf(const TreeDatabase& database, const TreeInstance& tree, const Vector3f& position)
{
    const TreeDatabase::Prototype* prototype = PrototypeOf(database, tree);
    return prototype != nullptr ? TreeWorldBox(tree, *prototype, position) : AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
}
}

// The centre is scaled as well as the extent, which keeps the pivot at the foot. With centre (0,
// 5, 0), extent (2, 5, 2), width scale 0.5 and height scale 2, the box is centred 10 above the
// foot with extent (1, 10, 1).
AABB TreeWorldBox(const TreeInstance& tree, const TreeDatabase::Prototype& prototype, const Vector3f& position)
{
    const Vector3f& c = prototype.bounds.m_Center;
    const Vector3f& e = prototype.bounds.m_Extent;
    const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
    return AABB(position + Scale(scale, c), Scale(scale, e));
}

TreeBinaryTree::~TreeBinaryTree() { DestroyBillboardMesh(); }

void TreeBinaryTree::DestroyBillboardMesh()
{
    // The node owns its mesh. Resetting the pointer lets Insert drop the mesh and the destructor
    // run later without destroying it twice.
    if (billboardMesh != nullptr)
        DestroyObject(billboardMesh);
    billboardMesh = nullptr;
}

void TreeBinaryTree::RecomputeLeaf(const Vector3f& terrainPosition, const Vector3f& terrainSize)
{
    const std::vector<TreeInstance>& trees = database->GetInstances();
    prototypes.clear();
    // An empty node keeps its former bounds but ends with no prototypes.
    if (instances.empty())
        return;
    // Starts from the first foot, because growing the default box would pull the world origin into
    // the bounds.
    bounds = AABB(TreeWorldPosition(trees[size_t(instances[0])], terrainPosition, terrainSize), Vector3f(0.0f, 0.0f, 0.0f));
    for (int index : instances)
    {
        const TreeInstance& tree = trees[size_t(index)];
        Grow(bounds, WorldBoxOf(*database, tree, TreeWorldPosition(tree, terrainPosition, terrainSize)));
        prototypes.push_back(tree.index);
    }
    // Sorted because unique only removes equal neighbours, and because Insert later finds its
    // place with a binary search.
    std::sort(prototypes.begin(), prototypes.end());
    prototypes.erase(std::unique(prototypes.begin(), prototypes.end()), prototypes.end());
}

void TreeBinaryTree::BuildNode(const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafSize)
{
    // Done before any split, so an inner node keeps bounds around its whole subtree even after its
    // lists are emptied.
    RecomputeLeaf(terrainPosition, terrainSize);
    if (instances.size() <= size_t(leafSize))
        return;
    const std::vector<TreeInstance>& trees = database->GetInstances();
    MinMaxAABB feet;
    for (int index : instances)
        feet.Encapsulate(TreeWorldPosition(trees[size_t(index)], terrainPosition, terrainSize));
    const AABB footBox = feet.ToAABB();
    // Feet that practically share one spot cannot be parted by a plane, so the node stays a leaf
    // even above the leaf size.
    if (footBox.m_Extent.x < 0.000001f && footBox.m_Extent.z < 0.000001f)
        return;
    // Cuts across the longer side, with a tie going to z. If the feet's box is centred at x = 30,
    // the distance is -30: a tree at x = 42 gives 12 and goes right, one at exactly 30 gives 0 and
    // goes left.
    const Vector3f normal = footBox.m_Extent.x > footBox.m_Extent.z ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 0.0f, 1.0f);
    const float distance = -Dot(normal, footBox.m_Center);
    auto leftNode = std::make_unique<TreeBinaryTree>();
    auto rightNode = std::make_unique<TreeBinaryTree>();
    for (int index : instances)
    {
        const Vector3f p = TreeWorldPosition(trees[size_t(index)], terrainPosition, terrainSize);
        (Dot(normal, p) + distance > 0.0f ? rightNode : leftNode)->instances.push_back(index);
    }
    // If everything lands on one side, the child would face the same split again without end.
    // Leaving before the lists are cleared keeps this node a complete leaf.
    if (leftNode->instances.empty() || rightNode->instances.empty())
        return;
    planeNormal = normal;
    planeDistance = distance;
    instances.clear();
    instances.shrink_to_fit();
    prototypes.clear();
    for (auto* child : {leftNode.get(), rightNode.get()})
    {
        // Set before the recursion, since the child reads its trees through this pointer.
        child->database = database;
        child->BuildNode(terrainPosition, terrainSize, leafSize);
    }
    left = std::move(leftNode);
    right = std::move(rightNode);
}

std::unique_ptr<TreeBinaryTree> TreeBinaryTree::Build(TreeDatabase& database, const Vector3f& terrainPosition,
                                                      const Vector3f& terrainSize, int leafSize)
{
    const size_t count = database.GetInstances().size();
    if (count == 0)
        return nullptr;
    auto root = std::make_unique<TreeBinaryTree>();
    // Kept as a plain pointer, so the database must outlive the partition.
    root->database = &database;
    root->instances.resize(count);
    for (size_t i = 0; i < count; ++i)
        root->instances[i] = int(i);
    root->BuildNode(terrainPosition, terrainSize, leafSize);
    return root;
}

// The new tree must already be at the end of the database's list. Bounds are widened on the way
// down before the leaf is known to have room, so after false the tree is in no leaf although the
// boxes include it.
bool TreeBinaryTree::Insert(const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafSize)
{
    const std::vector<TreeInstance>& trees = database->GetInstances();
    if (trees.empty())
        return false;
    const int index = int(trees.size() - 1);
    const TreeInstance& tree = trees.back();
    const Vector3f p = TreeWorldPosition(tree, terrainPosition, terrainSize);
    const AABB box = WorldBoxOf(*database, tree, p);
    Grow(bounds, box);
    if (!IsLeaf())
        return (Dot(planeNormal, p) + planeDistance > 0.0f ? right : left)->Insert(terrainPosition, terrainSize, leafSize);
    // The mesh and its sorting describe the old list of trees. -1 matches none of the sectors 0 to
    // 8, so the leaf cannot pass for already sorted.
    visibility = kLeafNotVisible;
    DestroyBillboardMesh();
    lastSortSector = -1;
    if (instances.empty())
    {
        instances.push_back(index);
        RecomputeLeaf(terrainPosition, terrainSize);
        return true;
    }
    // With a leaf size of 500, a leaf takes inserts until it holds 1000 trees.
    if (instances.size() >= size_t(2 * leafSize))
        return false;
    instances.push_back(index);
    // Keeps the list sorted and without repeats: adding kind 2 to {0, 2} gives {0, 2, 2}, then {0,
    // 2} again.
    prototypes.insert(std::lower_bound(prototypes.begin(), prototypes.end(), tree.index), tree.index);
    prototypes.erase(std::unique(prototypes.begin(), prototypes.end()), prototypes.end());
    return true;
}

// Camera height plays no part. For a box from 0 to 10 on x and z, a camera at x = 15, z = 5 gives
// 2 + 3 = 5. A camera exactly on the max side counts as over the box, on the min side as outside.
int BillboardSector(const AABB& box, const Vector3f& camera)
{
    const Vector3f min = box.GetMin();
    const Vector3f max = box.GetMax();
    const int x = camera.x > max.x ? 2 : camera.x > min.x ? 1 : 0;
    const int z = camera.z > max.z ? 0 : camera.z > min.z ? 3 : 6;
    return x + z;
}

Vector3f BillboardSectorDirection(int sector)
{
    static const float kX[3] = {-1.0f, 0.0f, 1.0f};
    static const float kZ[3] = {1.0f, 0.0f, -1.0f};
    if (sector < 0 || sector > 8)
        return Vector3f(0.0f, 0.0f, 0.0f);
    // Undoes the x + z sum: sector 5 has column 2 and row 1, giving (1, 0, 0). Diagonals are not
    // normalized, which does not matter when only comparing projections.
    return Vector3f(kX[sector % 3], 0.0f, kZ[sector / 3]);
}

void SortLeafBillboards(const TreeDatabase& database, const std::vector<int>& leafTrees, int sector, std::vector<int>& order)
{
    order.resize(leafTrees.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    if (sector == kSectorInside)
        return;
    const Vector3f direction = BillboardSectorDirection(sector);
    const std::vector<TreeInstance>& trees = database.GetInstances();
    // Ascending projection puts the camera's side last, and ties keep list order. The results are
    // quad numbers for BillboardIndices, provided the corners were built from the same list.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return Dot(direction, trees[size_t(leafTrees[size_t(a)])].position) <
               Dot(direction, trees[size_t(leafTrees[size_t(b)])].position);
    });
}

AABB BuildBillboardCorners(const TreeDatabase& database, const std::vector<TreeImposterArea>& areas,
                           const std::vector<int>& trees, const Vector3f& terrainPosition, const Vector3f& terrainSize,
                           std::vector<TreeBillboardVertex>& corners)
{
    corners.resize(trees.size() * 4);
    MinMaxAABB all;
    const std::vector<TreeInstance>& instances = database.GetInstances();
    for (size_t k = 0; k < trees.size(); ++k)
    {
        const TreeInstance& tree = instances[size_t(trees[k])];
        const Vector3f p = TreeWorldPosition(tree, terrainPosition, terrainSize);
        const TreeDatabase::Prototype* prototype = PrototypeOf(database, tree);
        const TreeImposterArea area =
            tree.index >= 0 && size_t(tree.index) < areas.size() ? areas[size_t(tree.index)] : TreeImposterArea();
        // An unknown kind gets a quad of no size instead of being skipped, so tree k still owns
        // corners 4k to 4k + 3.
        const float h = prototype != nullptr ? prototype->treeHeight : 0.0f;
        const float v = prototype != nullptr ? prototype->treeVisibleHeight : 0.0f;
        const float wd = prototype != nullptr ? prototype->treeWidth : 0.0f;
        const float cy = prototype != nullptr ? prototype->bounds.m_Center.y : 0.0f;
        const float ws = tree.widthScale, hs = tree.heightScale;
        const float m = std::max(h, wd);
        ColorRGBA32 color;
        const uint8_t* a = &tree.color.r;
        const uint8_t* b = &tree.lightmapColor.r;
        uint8_t* out = &color.r;
        for (int c = 0; c < 4; ++c)
        {
            // Multiplies the two colours channel by channel and rounds: 128 and 128 give 64.
            const float value = std::clamp((a[c] / 255.0f) * (b[c] / 255.0f), 0.0f, 1.0f);
            out[c] = uint8_t(value * 255.0f + 0.5f);
        }
        const float halfSize = 0.5f * ws * m;
        const float halfWidth = 0.5f * wd * ws;
        // The quad is m high before scaling, with any excess of width over height shared between
        // top and bottom. For h = 10, v = 9, wd = 14 and scales of 1, m is 14, bottom is -(1 + 2)
        // = -3 and top is 9 + 2 = 11.
        const float bottom = -hs * ((h - v) + 0.5f * (m - h));
        const float top = hs * (v + 0.5f * (m - h));
        TreeBillboardVertex* q = &corners[k * 4];
        for (int corner = 0; corner < 4; ++corner)
        {
            const bool right = (corner & 1) != 0;
            const bool upper = (corner & 2) != 0;
            q[corner].position = p;
            q[corner].color = color;
            // All four corners sit at the foot; uv1 holds the offsets that spread them. Only uv0.x
            // is a picture coordinate, while uv0.y carries the signed half size.
            q[corner].uv0 = Vector2f(right ? area.x + area.width : area.x, upper ? halfSize : -halfSize);
            q[corner].uv1 = Vector2f(right ? halfWidth : -halfWidth, upper ? top : bottom);
        }
        const AABB upright(Vector3f(p.x, p.y + hs * cy, p.z), Vector3f(halfWidth, 0.5f * h * hs, halfWidth));
        all.Encapsulate(upright.GetMin());
        all.Encapsulate(upright.GetMax());
    }
    return trees.empty() ? AABB::zero : all.ToAABB();
}

void BillboardIndices(const std::vector<int>& quads, std::vector<uint16_t>& indices)
{
    indices.resize(quads.size() * 6);
    for (size_t i = 0; i < quads.size(); ++i)
    {
        // Quad 2 gives 8, 9, 10 and 10, 9, 11. Sixteen bits reach quad 16383, whose last corner is
        // 65535, so one mesh must not hold more quads.
        const uint16_t b = uint16_t(4 * quads[i]);
        const uint16_t six[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)};
        std::copy(six, six + 6, indices.begin() + std::ptrdiff_t(i * 6));
    }
}
