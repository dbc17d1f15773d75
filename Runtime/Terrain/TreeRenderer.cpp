// The tree renderer: its mesh renderers made once per tree, the culling walk
// over the partition, the billboard meshes and the per-frame bend, squash and
// light settings of the full-detail trees.
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/WindZone.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Terrain/ComponentTransform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Decides each frame how every tree of a terrain is shown: as a full mesh near the camera, as a
// single billboard further out, or within a billboard mesh shared by a whole leaf of the
// partition. Render resolves the distances, walks the partition with CullNode to fill the lists,
// draws the billboards and then sets up the full-detail renderers, which CollectTreeRenderers
// hands out afterwards. Trees are known by their index in the database, and m_Ranges maps that
// index to a run in the parallel arrays m_SceneNodes and m_RendererBounds. Adding a tree must
// therefore go through InjectTree, and other changes to the order through ReloadTrees.
const int kHideAndDontSave = 13;
const int kHideDontSave = 4;

struct TreeLightNames
{
    int directions[4];
    int colors[4];
    TreeLightNames()
    {
        for (int j = 0; j < 4; ++j)
        {
            directions[j] = GetFastPropertyNameID(("_TerrainTreeLightDirections" + std::to_string(j)).c_str());
            colors[j] = GetFastPropertyNameID(("_TerrainTreeLightColors" + std::to_string(j)).c_str());
        }
    }
};

// The names are looked up on first use, not during static initialisation, and then kept.
const TreeLightNames& LightNames()
{
    static const TreeLightNames names;
    return names;
}

// The sRGB curve to linear, so 0.5 gives about 0.214. Values of 1 and more, which a light's
// intensity can produce, follow a plain power that meets the curve at 1.
float LinearChannel(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

// One usable material in any kind is enough; without one the constructor sets nothing up.
bool HasMaterials(const TreeDatabase& database)
{
    for (const TreeDatabase::Prototype& prototype : database.GetPrototypes())
        for (Material* material : prototype.materials)
            if (material != nullptr)
                return true;
    return false;
}

// Height is ignored, and a point above, below or inside the box gives 0. For a box from 0 to 10 in
// x and z, the point (13, 14) gives 9 + 16 = 25. The result stays squared, to be compared with the
// squared limits.
float SquaredHorizontalDistance(const AABB& box, const Vector3f& p)
{
    const Vector3f min = box.GetMin(), max = box.GetMax();
    const float dx = p.x < min.x ? min.x - p.x : p.x > max.x ? p.x - max.x : 0.0f;
    const float dz = p.z < min.z ? min.z - p.z : p.z > max.z ? p.z - max.z : 0.0f;
    return dx * dx + dz * dz;
}

// The mesh starts empty and belongs to the caller: a leaf destroys its own, and the destructor
// destroys the cross-fade mesh.
Mesh* NewBillboardMesh(const char* name)
{
    Mesh* mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    mesh->SetHideFlags(kHideDontSave);
    mesh->SetName(name);
    return mesh;
}
}

// With billboards, full detail ends no later than the tree distance and the fade must fit in what
// is left: 190, 200 and 20 give a fade of 10. Without billboards nothing could stand in for a far
// tree, so everything ends at the billboard distance with no fade.
TreeDistances ResolveTreeDistances(float billboardDistance, float treeDistance, float crossFadeLength, bool billboards)
{
    TreeDistances d;
    if (billboards)
    {
        d.billboard = std::min(billboardDistance, treeDistance);
        d.tree = treeDistance;
        d.crossFade = std::clamp(crossFadeLength, 0.0f, std::max(0.0f, treeDistance - d.billboard));
    }
    else
    {
        d.billboard = billboardDistance;
        d.tree = billboardDistance;
        d.crossFade = 0.0f;
    }
    return d;
}

float TreeCrossFade(float squaredDistance, const TreeDistances& d)
{
    // Without a fade length the division below would be by zero; the tree simply counts as full.
    if (std::fabs(d.crossFade) < 0.000001f)
        return 1.0f;
    // 1 up to the billboard distance and 0 at the end of the fade, smoothed between. With
    // billboard 50 and fade 20, a tree at 55 gives x = 0.75 and about 0.84, and one at 60 gives
    // 0.5.
    const float x = std::clamp(((d.billboard + d.crossFade) - std::sqrt(squaredDistance)) / d.crossFade, 0.0f, 1.0f);
    return 3.0f * x * x - 2.0f * x * x * x;
}

// Fills four global slots from the front of the list, so the caller's order decides which lights
// count. The pointers are used without a null test.
void SetTreeLightUniforms(const std::vector<Light*>& lights)
{
    Tintscript::PropertySheet& globals = Tintscript::GetGlobalPropertySheet();
    const TreeLightNames& names = LightNames();
    const bool linear = GetActiveColorSpace() == 1;
    const size_t used = std::min<size_t>(4, lights.size());
    for (size_t j = 0; j < used; ++j)
    {
        const Light& light = *lights[j];
        const Vector3f d = ComponentTransform(light).TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
        // Negated, so the vector points from the tree towards the light.
        globals.SetVector(names.directions[j], Vector4f(-d.x, -d.y, -d.z, 0.0f));
        const float intensity = light.GetIntensity();
        const ColorRGBAf& own = light.GetColor();
        ColorRGBAf c(own.r * intensity, own.g * intensity, own.b * intensity, own.a * intensity);
        // Intensity is multiplied in first and the product converted, so brightness follows the
        // curve too. Alpha is scaled by the intensity but not converted.
        if (linear)
        {
            c.r = LinearChannel(c.r);
            c.g = LinearChannel(c.g);
            c.b = LinearChannel(c.b);
        }
        globals.SetVector(names.colors[j], Vector4f(c.r, c.g, c.b, c.a));
    }
    // Slots left over from a frame with more lights get a black colour. Their directions stay as
    // they were, since a black light adds nothing.
    for (size_t j = used; j < 4; ++j)
        globals.SetVector(names.colors[j], Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

// ---- Lifetime ----

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition, int lightmapIndex)
    : m_LightmapIndex(lightmapIndex)
{
    // Leaves before m_Database is set; Render, InjectTree, ReloadTrees and CreateImposter test
    // that pointer and do nothing without it.
    if (!HasMaterials(database))
        return;
    m_Database = &database;
    m_TerrainSize = database.GetOwner().GetHeightmap().GetSize();
    m_TerrainPosition = terrainPosition;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/TerrainEngine/BillboardTree") : nullptr;
    if (shader == nullptr)
    {
        ErrorString(
            "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in "
            "Graphics settings.");
        shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
    }
    m_BillboardMaterial = Material::CreateMaterial(shader, kHideAndDontSave);
    // Comes after the material, because CreateImposter binds the imposter's texture to it.
    CreateImposter();
    if (!database.GetInstances().empty() && !database.GetPrototypes().empty())
    {
        BuildBinaryTree();
        // Goes through the instances in order, since CreateMeshRenderers appends one range a call
        // and the range's place must equal the tree's index.
        for (size_t i = 0; i < database.GetInstances().size(); ++i)
            CreateMeshRenderers(int(i));
    }
}

TreeRenderer::~TreeRenderer()
{
    // The partition goes first, with the billboard meshes its leaves hold, before the material
    // they were drawn with.
    m_BinaryTree.reset();
    if (m_CrossFadeMesh != nullptr)
        DestroyObject(m_CrossFadeMesh);
    if (m_BillboardMaterial != nullptr)
        DestroyObject(m_BillboardMaterial);
    DestroyMeshRenderers();
}

// Also called from Render when render texture support changes. Replacing the imposter destroys its
// old texture, so the billboard material has to be given the new one at once; that may be null
// when the imposter has none.
void TreeRenderer::CreateImposter()
{
    static const int mainTex = GetFastPropertyNameID("_MainTex");
    if (m_Database == nullptr)
        return;
    m_Imposter = std::make_unique<TreeImposter>(*m_Database);
    if (m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(mainTex))
        m_BillboardMaterial->SetTexture(mainTex, m_Imposter->GetTexture());
}

void TreeRenderer::BuildBinaryTree()
{
    m_BinaryTree = TreeBinaryTree::Build(*m_Database, m_TerrainPosition, m_TerrainSize, kLeafSize);
    // The list holds raw pointers to leaves of the partition just replaced. Render writes through
    // them at the start of its next frame, so they must go now.
    m_VisibleLeaves.clear();
}

// These arrays refer to each other: nodes point at renderers, ranges index the nodes, and the
// full-detail list indexes the ranges. Clearing only some would leave stale pointers or indices,
// so after this CollectTreeRenderers yields nothing until the next Render.
void TreeRenderer::DestroyMeshRenderers()
{
    m_Renderers.clear();
    m_SceneNodes.clear();
    m_RendererBounds.clear();
    m_Ranges.clear();
    m_FullDetail.clear();
}

void TreeRenderer::CreateMeshRenderers(int index)
{
    // The range is added before any early return, so a tree with a bad kind or no mesh still takes
    // its place and later trees keep theirs. The call is right only when index equals the number
    // of ranges so far.
    m_Ranges.push_back(RendererRange());
    const TreeInstance& tree = m_Database->GetInstances()[size_t(index)];
    const auto& prototypes = m_Database->GetPrototypes();
    if (tree.index < 0 || size_t(tree.index) >= prototypes.size())
        return;
    const TreeDatabase::Prototype& prototype = prototypes[size_t(tree.index)];
    Mesh* mesh = prototype.mesh.Resolve();
    if (mesh == nullptr)
        return;
    Matrix4x4f matrix;
    matrix.SetTranslate(TreeWorldPosition(tree, m_TerrainPosition, m_TerrainSize));
    // The matrix only moves the tree; its scale reaches the shader as _Scale. The box is therefore
    // scaled by hand here, or culling would use the unscaled size. With a centre and extent of 5
    // in y, a height scale of 2 gives a box from 0 to 20.
    const AABB& meshBounds = mesh->GetLocalAABB();
    const Vector3f& c = meshBounds.m_Center;
    const Vector3f& e = meshBounds.m_Extent;
    // Scaled up from the bottom: the box keeps its foot.
    const AABB local(Vector3f(c.x, c.y + e.y * (tree.heightScale - 1.0f), c.z),
                     Vector3f(e.x * tree.widthScale, e.y * tree.heightScale, e.z * tree.widthScale));
    // One renderer for each submesh that has a material slot; surplus submeshes or materials are
    // left out.
    const int n = int(std::min<size_t>(mesh->GetSubMeshCount(), prototype.materials.size()));
    m_Ranges.back() = RendererRange{int(m_SceneNodes.size()), n};
    for (int k = 0; k < n; ++k)
    {
        // The node below stores this element's address, so m_Renderers must never move its
        // elements as it grows.
        TreeMeshIntermediateRenderer& renderer = m_Renderers.emplace_back();
        renderer.Initialize(matrix, mesh, local, prototype.materials[size_t(k)], 0, false, false, k);
        SceneNode node;
        node.renderer = &renderer;
        node.layer = 0;
        m_SceneNodes.push_back(node);
        AABB world;
        renderer.GetWorldAABB(world);
        // Added in step with m_SceneNodes, because both are read with the same index.
        m_RendererBounds.push_back(world);
    }
}

// Expects the new tree to be the last instance already, and one call for each tree added;
// otherwise the ranges fall out of step with the instances.
void TreeRenderer::InjectTree()
{
    if (m_Database == nullptr || m_Database->GetInstances().empty())
        return;
    // A missing partition, as when the terrain started without trees, or a refused insert leads to
    // a full rebuild.
    if (m_BinaryTree == nullptr || !m_BinaryTree->Insert(m_TerrainPosition, m_TerrainSize, kLeafSize))
        BuildBinaryTree();
    CreateMeshRenderers(int(m_Database->GetInstances().size() - 1));
}

// For changes that shift tree indices, such as removals: both the partition and the renderers
// store indices, so both are made again. The imposter is kept.
void TreeRenderer::ReloadTrees()
{
    if (m_Database == nullptr)
        return;
    BuildBinaryTree();
    DestroyMeshRenderers();
    for (size_t i = 0; i < m_Database->GetInstances().size(); ++i)
        CreateMeshRenderers(int(i));
}

// Appends to both lists in step and clears neither. What it hands out is the selection of the last
// Render, with the layers and properties set there, so Render has to run first.
void TreeRenderer::CollectTreeRenderers(std::vector<SceneNode>& renderers, std::vector<AABB>& bounds) const
{
    for (int tree : m_FullDetail)
    {
        const RendererRange& range = m_Ranges[size_t(tree)];
        for (int k = 0; k < range.count; ++k)
        {
            renderers.push_back(m_SceneNodes[size_t(range.first + k)]);
            bounds.push_back(m_RendererBounds[size_t(range.first + k)]);
        }
    }
}

// Answers for any tree, near or far, and gives an empty list for an index out of range.
std::vector<const TreeMeshIntermediateRenderer*> TreeRenderer::GetTreeRenderers(int tree) const
{
    std::vector<const TreeMeshIntermediateRenderer*> result;
    if (tree < 0 || size_t(tree) >= m_Ranges.size())
        return result;
    const RendererRange& range = m_Ranges[size_t(tree)];
    for (int k = 0; k < range.count; ++k)
        result.push_back(static_cast<const TreeMeshIntermediateRenderer*>(m_SceneNodes[size_t(range.first + k)].renderer));
    return result;
}

// ---- The frame ----

void TreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance, float treeDistance,
                          float crossFadeLength, int, int layer)
{
    if (m_BinaryTree == nullptr || m_Database == nullptr)
        return;
    static const int mainTex = GetFastPropertyNameID("_MainTex");
    // Support can change while the renderer lives; the imposter is then made again to match.
    if (RenderTexture::IsEnabled() != m_Imposter->IsSupported())
        CreateImposter();
    // A supported imposter has no texture when the database had no kinds, so both are tested.
    const bool billboards = m_Imposter->IsSupported() && m_Imposter->GetTexture() != nullptr;
    m_Distances = ResolveTreeDistances(billboardDistance, treeDistance, crossFadeLength, m_Imposter->IsSupported());
    // Trees and boxes are compared by squared distance, which spares a square root for each one.
    m_SquaredTreeDistance = m_Distances.tree * m_Distances.tree;
    const float crossFadeEnd = m_Distances.billboard + m_Distances.crossFade;
    m_SquaredCrossFadeEnd = crossFadeEnd * crossFadeEnd;

    Transform& view = ComponentTransform(camera);
    const Vector3f cameraPosition = view.GetPosition();
    const Vector3f cameraForward = view.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    Plane planes[6];
    camera.CalculateFrustumPlanes(planes);

    // Leaves drawn last frame are marked first. CullNode marks the ones still wanted as visible,
    // so whatever keeps this mark after the walk has dropped out and loses its mesh.
    for (TreeBinaryTree* leaf : m_VisibleLeaves)
        leaf->visibility = kLeafVisibleLastFrame;
    std::vector<TreeBinaryTree*> previous;
    // The swap leaves m_VisibleLeaves empty for CullNode to fill, while the old list is kept for
    // the clean-up.
    previous.swap(m_VisibleLeaves);
    m_FullDetail.clear();
    m_SingleBillboards.clear();
    CullNode(m_BinaryTree.get(), planes, cameraPosition);
    for (TreeBinaryTree* leaf : previous)
        if (leaf->visibility == kLeafVisibleLastFrame)
        {
            leaf->DestroyBillboardMesh();
            leaf->visibility = kLeafNotVisible;
        }

    std::vector<TreeInstance>& trees = m_Database->GetInstances();
    // Farthest first, so that nearer billboards draw over those behind them. The distances are the
    // ones CullNode has just written, and ties keep their order.
    std::stable_sort(m_SingleBillboards.begin(), m_SingleBillboards.end(),
                     [&](int a, int b) { return trees[size_t(a)].temporaryDistance > trees[size_t(b)].temporaryDistance; });
    // The farthest go when there are more than the mesh can address.
    if (m_SingleBillboards.size() > kMaximumSingleBillboards)
        m_SingleBillboards.erase(m_SingleBillboards.begin(), m_SingleBillboards.end() - std::ptrdiff_t(kMaximumSingleBillboards));

    SetTreeLightUniforms(lights);
    RenderSettings* settings = GetRenderSettingsPtr();
    // Ambient light is set up only when there is a graphics device.
    if (settings != nullptr && IsGfxDevice())
        settings->SetupAmbient();

    // Stays 1 without billboards; otherwise the imposter's second pitch value replaces it.
    float squashScale = 1.0f;
    if (billboards)
    {
        // Has to come before the uniforms and the draws: it may replace the texture, and it sets
        // the axes and pitch that SetBillboardCameraUniforms reads.
        if (m_Imposter->UpdateImposter(camera) && m_BillboardMaterial->HasProperty(mainTex))
            m_BillboardMaterial->SetTexture(mainTex, m_Imposter->GetTexture());
        SetBillboardCameraUniforms(camera);
        for (TreeBinaryTree* leaf : m_VisibleLeaves)
            if (leaf->billboardMesh != nullptr)
                DrawBillboardMesh(*leaf->billboardMesh, layer, camera);
        if (!m_SingleBillboards.empty())
        {
            // Made on first need and then refilled each frame, hence marked dynamic.
            if (m_CrossFadeMesh == nullptr)
            {
                m_CrossFadeMesh = NewBillboardMesh("tree billboard");
                m_CrossFadeMesh->MarkDynamic();
            }
            // The list is already sorted, so the indices simply follow its order.
            BuildBillboardMesh(*m_CrossFadeMesh, m_SingleBillboards, true);
            DrawBillboardMesh(*m_CrossFadeMesh, layer, camera);
        }
        float first = 0.0f;
        // Only the second value, the squash, is wanted here; the first goes to the billboard
        // shader.
        m_Imposter->GetPitchValues(first, squashScale);
    }

    const float time = GetTimeManager().GetTimeSinceLevelLoad();
    m_FullDetail.erase(std::remove_if(m_FullDetail.begin(), m_FullDetail.end(),
                                      [&](int tree) { return trees[size_t(tree)].temporaryDistance >= m_SquaredCrossFadeEnd; }),
                       m_FullDetail.end());
    for (int tree : m_FullDetail)
        SetupFullDetailTree(tree, cameraForward, time, squashScale, layer);
}

// Walks the partition and sorts what it finds into leaf meshes, full-detail trees and single
// billboards. Without imposter support the two squared limits are equal, so the branch for leaf
// billboards is never reached and no tree becomes a single billboard.
void TreeRenderer::CullNode(TreeBinaryTree* node, const Plane* planes, const Vector3f& camera)
{
    if (node == nullptr)
        return;
    // Even the nearest point of the box is too far, so the whole branch is dropped.
    if (SquaredHorizontalDistance(node->bounds, camera) > m_SquaredTreeDistance)
        return;
    if (!node->IsLeaf())
    {
        // The side of the splitting plane the camera is on decides which child is visited first.
        const bool rightFirst = Dot(node->planeNormal, camera) + node->planeDistance > 0.0f;
        CullNode(rightFirst ? node->right.get() : node->left.get(), planes, camera);
        CullNode(rightFirst ? node->left.get() : node->right.get(), planes, camera);
        return;
    }
    std::vector<TreeInstance>& trees = m_Database->GetInstances();
    // The whole leaf lies past the fade, so its trees share one mesh and get no distances of their
    // own: temporaryDistance keeps its old value.
    if (SquaredHorizontalDistance(node->bounds, camera) > m_SquaredCrossFadeEnd)
    {
        if (!IntersectAABBPlanes(node->bounds, planes, 6))
            return;
        const int sector = BillboardSector(node->bounds, camera);
        node->sortSector = sector;
        EnsureLeafBillboardMesh(*node);
        // The triangles are sorted again only when the camera has moved to another sector around
        // the leaf. That keeps a standing view cheap, as neither corners nor indices are touched.
        if (sector == node->lastSortSector || node->billboardMesh == nullptr)
            return;
        node->lastSortSector = sector;
        SortLeafBillboards(*m_Database, node->instances, sector, m_Order);
        BillboardIndices(m_Order, m_Indices);
        node->billboardMesh->SetIndices(m_Indices.data(), uint32_t(m_Indices.size()), 0, kPrimitiveTriangles, kMeshIndices16Bit);
        return;
    }
    for (int index : node->instances)
    {
        // A leaf within or across the fade is split tree by tree. With billboard 50, fade 20 and
        // tree distance 200, a tree at 60 has 3600, below 4900, and gets full detail; one at 80
        // becomes a single billboard, and one at 200 is dropped.
        TreeInstance& tree = trees[size_t(index)];
        const Vector3f p = TreeWorldPosition(tree, m_TerrainPosition, m_TerrainSize);
        const float s = (p.x - camera.x) * (p.x - camera.x) + (p.z - camera.z) * (p.z - camera.z);
        // Stored in the database's own instance, because the sort in Render and the fade in
        // SetupFullDetailTree read it later in the frame.
        tree.temporaryDistance = s;
        if (s >= m_SquaredTreeDistance)
            continue;
        if (s < m_SquaredCrossFadeEnd)
        {
            // No frustum test here, so trees outside the view are set up and handed out as well.
            m_FullDetail.push_back(index);
            continue;
        }
        const auto& prototypes = m_Database->GetPrototypes();
        // A tree whose kind does not exist is tested as a bare point.
        const AABB box = tree.index >= 0 && size_t(tree.index) < prototypes.size()
                             ? TreeWorldBox(tree, prototypes[size_t(tree.index)], p)
                             : AABB(p, Vector3f(0.0f, 0.0f, 0.0f));
        if (IntersectAABBPlanes(box, planes, 6))
            m_SingleBillboards.push_back(index);
    }
}

void TreeRenderer::EnsureLeafBillboardMesh(TreeBinaryTree& leaf)
{
    // A leaf shown last frame carries another mark and keeps its mesh and sort order. Only one
    // coming into view is built.
    if (leaf.visibility == kLeafNotVisible)
    {
        leaf.DestroyBillboardMesh();
        leaf.billboardMesh = NewBillboardMesh("tree billboard");
        BuildBillboardMesh(*leaf.billboardMesh, leaf.instances, false);
        // The new mesh has no triangles yet; -1 marks it as unsorted, so that CullNode fills in
        // the indices.
        leaf.lastSortSector = -1;
    }
    leaf.visibility = kLeafVisible;
    m_VisibleLeaves.push_back(&leaf);
}

// Corners follow the order of the given trees. Leaf meshes pass false and get their triangles from
// the sector sort in CullNode, while the single billboards pass true. m_Corners, m_Order and
// m_Indices are scratch space shared with CullNode and overwritten by each build.
void TreeRenderer::BuildBillboardMesh(Mesh& mesh, const std::vector<int>& trees, bool generateIndices)
{
    const std::vector<TreeImposterArea> none;
    const AABB bounds = BuildBillboardCorners(*m_Database, m_Imposter != nullptr ? m_Imposter->GetAreas() : none, trees,
                                              m_TerrainPosition, m_TerrainSize, m_Corners);
    const uint32_t count = uint32_t(m_Corners.size());
    // The corner records are split up, since the mesh takes each attribute as its own array.
    std::vector<Vector3f> positions(count);
    std::vector<ColorRGBA32> colors(count);
    std::vector<Vector2f> uv0(count), uv1(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = m_Corners[i].position;
        colors[i] = m_Corners[i].color;
        uv0[i] = m_Corners[i].uv0;
        uv1[i] = m_Corners[i].uv1;
    }
    // The old triangles may name corners the new list lacks.
    mesh.SetIndices(nullptr, 0, 0, kPrimitiveTriangles, kMeshIndices16Bit | kMeshIndicesReserveOnly);
    mesh.SetVertices(positions.data(), count);
    mesh.SetColors32(colors.data(), count);
    mesh.SetUv(0, uv0.data(), count);
    mesh.SetUv(1, uv1.data(), count);
    mesh.SetBounds(bounds);
    if (generateIndices)
    {
        m_Order.resize(trees.size());
        // The plain order 0, 1, 2 and so on: the trees are drawn as listed.
        for (size_t i = 0; i < m_Order.size(); ++i)
            m_Order[i] = int(i);
        BillboardIndices(m_Order, m_Indices);
        mesh.SetIndices(m_Indices.data(), uint32_t(m_Indices.size()), 0, kPrimitiveTriangles, kMeshIndices16Bit);
    }
}

void TreeRenderer::SetBillboardCameraUniforms(const Camera& camera)
{
    static const int right = GetFastPropertyNameID("_TreeBillboardCameraRight");
    static const int up = GetFastPropertyNameID("_TreeBillboardCameraUp");
    static const int front = GetFastPropertyNameID("_TreeBillboardCameraFront");
    static const int position = GetFastPropertyNameID("_TreeBillboardCameraPos");
    static const int distances = GetFastPropertyNameID("_TreeBillboardDistances");
    if (m_Imposter == nullptr || !m_Imposter->IsSupported())
        return;
    float first = 0.0f, second = 0.0f;
    m_Imposter->GetPitchValues(first, second);
    // These are the axes of the last redraw, not of the current camera, which may have turned by
    // less than the redraw angle since. The billboards thus stay aligned with the picture they
    // show, while the position below is the current one.
    const Matrix4x4f& axes = m_Imposter->GetCameraToWorld();
    const Vector3f r = axes.GetAxisX(), u = axes.GetAxisY(), f = axes.GetAxisZ();
    const Vector3f p = ComponentTransform(camera).GetPosition();
    m_BillboardProperties.Clear();
    m_BillboardProperties.SetVector(right, Vector4f(r.x, r.y, r.z, 0.0f));
    // The fourth components carry the pitch values: the squash goes with the up axis and the
    // look-down value with the position.
    m_BillboardProperties.SetVector(up, Vector4f(u.x, u.y, u.z, second));
    m_BillboardProperties.SetVector(front, Vector4f(f.x, f.y, f.z, 0.0f));
    m_BillboardProperties.SetVector(position, Vector4f(p.x, p.y, p.z, first));
    m_BillboardProperties.SetVector(distances, Vector4f(m_SquaredTreeDistance, 0.0f, 0.0f, 0.0f));
}

// The matrix is the identity, as the corners were built with the terrain's position and size.
// Every billboard draw takes the same m_BillboardProperties, so SetBillboardCameraUniforms must
// have filled them this frame.
void TreeRenderer::DrawBillboardMesh(Mesh& mesh, int layer, Camera& camera)
{
    MeshIntermediateRenderer* renderer =
        AddMeshIntermediateRenderer(Matrix4x4f(), &mesh, m_BillboardMaterial, layer, true, true, 0, &camera);
    renderer->SetPropertyBlock(m_BillboardProperties);
}

// Sets bend, colour, squash and shadows on the renderers of one tree for this frame. It relies on
// temporaryDistance from CullNode and on the distances resolved in Render.
void TreeRenderer::SetupFullDetailTree(int index, const Vector3f& cameraForward, float time, float squashScale, int layer)
{
    static const int bendID = GetFastPropertyNameID("_TerrainEngineBendTree");
    static const int colorID = GetFastPropertyNameID("_Color");
    static const int cutoffID = GetFastPropertyNameID("_Cutoff");
    static const int scaleID = GetFastPropertyNameID("_Scale");
    static const int squashNormalID = GetFastPropertyNameID("_SquashPlaneNormal");
    static const int squashAmountID = GetFastPropertyNameID("_SquashAmount");
    static const int windID = GetFastPropertyNameID("_Wind");
    const RendererRange& range = m_Ranges[size_t(index)];
    const TreeInstance& tree = m_Database->GetInstances()[size_t(index)];
    // A tree with renderers had a valid kind when they were made, and that is what the unchecked
    // prototype lookup below rests on.
    if (range.first < 0 || range.count == 0)
        return;
    const TreeDatabase::Prototype& prototype = m_Database->GetPrototypes()[size_t(tree.index)];
    if (prototype.mesh.Resolve() == nullptr)
        return;
    const float fade = TreeCrossFade(tree.temporaryDistance, m_Distances);
    const Vector3f p = TreeWorldPosition(tree, m_TerrainPosition, m_TerrainSize);
    const Vector3f& e = prototype.bounds.m_Extent;
    const Vector4f wind =
        ComputeWindForceAt(AABB(p, Vector3f(e.x * tree.widthScale, e.y * tree.heightScale, e.z * tree.widthScale)), time);

    // Only the horizontal wind leans the tree; the guard below avoids dividing by a length near
    // zero.
    const float length = std::sqrt(wind.x * wind.x + wind.z * wind.z);
    Quaternionf bend = Quaternionf::identity();
    if (length > 0.00001f)
    {
        // Seven degrees at full fade, bend factor 1 and wind 1, so wind of 0.5 gives 3.5 degrees.
        // The lean shrinks to nothing as the tree fades.
        const float theta = 7.0f * fade * prototype.bendFactor * length * 0.0174533f;
        const float s = std::sin(theta * 0.5f);
        // The axis is horizontal and at right angles to the wind, so the top leans downwind: wind
        // along x turns about negative z.
        bend = Quaternionf(wind.z / length * s, 0.0f, -wind.x / length * s, std::cos(theta * 0.5f));
    }
    // The tree's position goes into the noise, so trees apart from each other do not sway in step.
    const float n1 = PerlinNoise2D(p.x * 0.22f - 4.7f * time, p.x * 9.005f);
    const float n2 = PerlinNoise2D(p.z * 0.22f - 4.3f * time, p.z * 9.005f);
    const float amount = fade * prototype.bendFactor * 0.0174533f * wind.w;
    // The noise is shifted and scaled so that -0.69 gives 0 and 0.793 gives 1. At that upper value
    // the sway is 0.7 degrees about x and 0.5 about z for full fade, bend factor 1 and wind.w of
    // 1.
    const Quaternionf sway =
        EulerToQuaternion(Vector3f((n1 + 0.69f) / 1.483f * 0.7f * amount, 0.0f, (n2 + 0.69f) / 1.483f * 0.5f * amount));
    Matrix4x4f bendMatrix;
    QuaternionToMatrix4x4(bend * sway, bendMatrix);

    // The four channels are read as an array from r, so they must lie one after another in the
    // order r, g, b, a.
    const uint8_t* color = &tree.color.r;
    const uint8_t* lightmap = &tree.lightmapColor.r;
    float tint[4];
    // Adding 1 makes a lightmap value of 255 leave the colour unchanged: 200 * 256 >> 8 is 200. A
    // value of 127 halves it to 100, and 0 gives 0.
    for (int c = 0; c < 4; ++c)
        tint[c] = float((int(color[c]) * (int(lightmap[c]) + 1)) >> 8) / 255.0f;
    // Trees within the fade neither cast nor receive shadows.
    const bool full = fade >= 1.0f;
    for (int k = 0; k < range.count; ++k)
    {
        const ColorRGBAf base =
            size_t(k) < prototype.colors.size() ? prototype.colors[size_t(k)] : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        const float inverseCutoff =
            size_t(k) < prototype.inverseAlphaCutoffs.size() ? prototype.inverseAlphaCutoffs[size_t(k)] : 1.0f;
        // The same block serves every submesh, so it is emptied before each one.
        m_TreeProperties.Clear();
        m_TreeProperties.SetMatrix(bendID, bendMatrix);
        m_TreeProperties.SetColor(colorID, ColorRGBAf(base.r * tint[0], base.g * tint[1], base.b * tint[2], base.a * tint[3]));
        // The record holds the value the imposter uses as _HalfOverCutoff, and dividing turns it
        // back into a cutoff: 1 gives 0.5 and 1.25 gives 0.4.
        m_TreeProperties.SetFloat(cutoffID, 0.5f / inverseCutoff, 1, 0);
        m_TreeProperties.SetVector(scaleID, Vector4f(tree.widthScale, tree.heightScale, tree.widthScale, 1.0f));
        // The plane faces along the view, and its fourth component is half the scaled width times
        // the squash: width 4, scale 1.5 and squash 0.1 give 0.3.
        m_TreeProperties.SetVector(squashNormalID, Vector4f(cameraForward.x, cameraForward.y, cameraForward.z,
                                                            0.5f * prototype.treeWidth * tree.widthScale * squashScale));
        // Runs from 1 at full detail down to 0.04 at the end of the fade, so the tree never
        // becomes completely flat; a fade of 0.5 gives 0.52.
        m_TreeProperties.SetFloat(squashAmountID, fade + (1.0f - fade) * 0.04f, 1, 0);
        m_TreeProperties.SetVector(windID, wind);
        SceneNode& node = m_SceneNodes[size_t(range.first + k)];
        auto* renderer = static_cast<TreeMeshIntermediateRenderer*>(node.renderer);
        renderer->SetLayer(layer);
        renderer->SetCastShadows(full);
        renderer->SetReceiveShadows(full);
        renderer->SetLightmapIndex(m_LightmapIndex != -1 ? 254 : 255);
        renderer->SetPropertyBlock(m_TreeProperties);
        // CollectTreeRenderers copies the nodes, so the node's layer has to agree with the
        // renderer's.
        node.layer = layer;
    }
}
