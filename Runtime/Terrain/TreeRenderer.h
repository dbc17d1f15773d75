// The trees of one terrain for one camera: near trees as their own meshes,
// bent by the wind and squashed flat towards the camera over the cross-fade,
// farther ones as billboards of the imposter's pictures, one cached mesh per
// partition leaf far off and one sorted mesh for the single trees between.
#pragma once

#include <deque>
#include <memory>
#include <vector>
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeImposter.h"

class Camera;
class Light;
class Material;

// The renderer keeps these for the life of its trees: they never go back to
// the shared pools.
class TreeMeshIntermediateRenderer : public MeshIntermediateRenderer
{
public:
    void Release() override {}
};

// The drawing distances after the imposter's say: without billboards every
// tree is a mesh up to the billboard distance.
struct TreeDistances
{
    float billboard = 0.0f;
    float tree = 0.0f;
    float crossFade = 0.0f;
};
TreeDistances ResolveTreeDistances(float billboardDistance, float treeDistance, float crossFadeLength, bool billboards);

// 1 up to the billboard distance, easing to 0 at the cross-fade's end.
float TreeCrossFade(float squaredDistance, const TreeDistances& distances);

// The light slots the tree shaders read: the first four lights' directions
// and colours, the colours of the unused slots zero.
void SetTreeLightUniforms(const std::vector<Light*>& lights);

class TreeRenderer
{
public:
    static constexpr int kLeafSize = 500;
    // The cross-fade mesh's corners are addressed by 16-bit indices.
    static constexpr size_t kMaximumSingleBillboards = 65536 / 4;

    TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition, int lightmapIndex);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    void Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance, float treeDistance,
                float crossFadeLength, int maximumFullLODCount, int layer);
    void InjectTree();
    void ReloadTrees();
    void CollectTreeRenderers(std::vector<SceneNode>& renderers, std::vector<AABB>& bounds) const;
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }

    // ---- Inspection ----
    bool DrawsTrees() const { return m_Database != nullptr; }
    const TreeBinaryTree* GetBinaryTree() const { return m_BinaryTree.get(); }
    const std::vector<int>& GetFullDetailTrees() const { return m_FullDetail; }
    const std::vector<TreeBinaryTree*>& GetVisibleLeaves() const { return m_VisibleLeaves; }
    const std::vector<int>& GetSingleBillboards() const { return m_SingleBillboards; }
    const TreeDistances& GetDistances() const { return m_Distances; }
    const TreeImposter* GetImposter() const { return m_Imposter.get(); }
    Mesh* GetCrossFadeMesh() const { return m_CrossFadeMesh; }
    // The renderers of a tree (none for a tree without a drawable kind).
    std::vector<const TreeMeshIntermediateRenderer*> GetTreeRenderers(int tree) const;

private:
    struct RendererRange
    {
        int first = -1;
        int count = 0;
    };

    void CreateImposter();
    void BuildBinaryTree();
    void CreateMeshRenderers(int tree);
    void DestroyMeshRenderers();
    void CullNode(TreeBinaryTree* node, const Plane* planes, const Vector3f& camera);
    void EnsureLeafBillboardMesh(TreeBinaryTree& leaf);
    void BuildBillboardMesh(Mesh& mesh, const std::vector<int>& trees, bool generateIndices);
    void SetBillboardCameraUniforms(const Camera& camera);
    void DrawBillboardMesh(Mesh& mesh, int layer, Camera& camera);
    void SetupFullDetailTree(int tree, const Vector3f& cameraForward, float time, float squashScale, int layer);

    TreeDatabase* m_Database = nullptr;
    Material* m_BillboardMaterial = nullptr;
    MaterialPropertyBlock m_BillboardProperties;
    Vector3f m_TerrainSize = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_TerrainPosition = Vector3f(0.0f, 0.0f, 0.0f);
    std::unique_ptr<TreeBinaryTree> m_BinaryTree;
    TreeDistances m_Distances;
    float m_SquaredTreeDistance = 0.0f;
    float m_SquaredCrossFadeEnd = 0.0f;
    int m_LightmapIndex = -1;
    Mesh* m_CrossFadeMesh = nullptr;
    std::vector<int> m_FullDetail;
    std::vector<TreeBinaryTree*> m_VisibleLeaves;
    std::vector<int> m_SingleBillboards;
    std::unique_ptr<TreeImposter> m_Imposter;
    std::deque<TreeMeshIntermediateRenderer> m_Renderers;
    std::vector<SceneNode> m_SceneNodes;
    std::vector<AABB> m_RendererBounds;
    std::vector<RendererRange> m_Ranges;
    MaterialPropertyBlock m_TreeProperties;
    // Scratch of the billboard builds.
    std::vector<TreeBillboardVertex> m_Corners;
    std::vector<int> m_Order;
    std::vector<uint16_t> m_Indices;
};
