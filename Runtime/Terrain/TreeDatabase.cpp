// The tree database: the stored records, the runtime record of each kind made
// from its prefab, and placing, validating, adding and removing trees.
#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>
#include <set>
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Keeps a terrain's tree instances and, for each stored prototype, a runtime record at the same
// index with the mesh, sizes and privately owned material copies. Instances refer to both lists by
// that index, so ValidateTrees drops those whose index is out of range. Positions are fractions of
// the terrain, with y taken from the heightmap when a tree is added or positions are recalculated.
// Changes are validated first and only then announced to the terrain data's users, who therefore
// see a consistent list.
const int kHideAndDontSave = 13;
}

// Reading and writing share this function, so the order of the calls is the order of the stored
// fields.
template<class TransferFunction>
void TreeInstance::Transfer(TransferFunction& transfer)
{
    TransferFlowMapping(transfer, position, "position");
    transfer.Transfer(widthScale, "widthScale");
    transfer.Transfer(heightScale, "heightScale");
    transfer.Transfer(color, "color");
    transfer.Transfer(lightmapColor, "lightmapColor");
    transfer.Transfer(index, "index");
}

// The template's body is visible only in this source file, so each transfer type used from
// elsewhere has to be instantiated here.
template void TreeInstance::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void TreeInstance::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void TreeInstance::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void TreeInstance::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);

// ---- The runtime record of a kind ----

TreeDatabase::Prototype::~Prototype() { DestroyMaterials(); }

// Delegates to the assignment, which first destroys the materials held here; a new record's lists
// are empty, so nothing is destroyed.
TreeDatabase::Prototype::Prototype(Prototype&& other) noexcept { *this = std::move(other); }

TreeDatabase::Prototype& TreeDatabase::Prototype::operator=(Prototype&& other) noexcept
{
    if (this == &other)
        return *this;
    DestroyMaterials();
    prefab = other.prefab;
    mesh = other.mesh;
    inverseAlphaCutoffs = std::move(other.inverseAlphaCutoffs);
    materials = std::move(other.materials);
    colors = std::move(other.colors);
    billboardMaterials = std::move(other.billboardMaterials);
    treeHeight = other.treeHeight;
    treeVisibleHeight = other.treeVisibleHeight;
    treeWidth = other.treeWidth;
    treeAspectRatio = other.treeAspectRatio;
    bounds = other.bounds;
    bendFactor = other.bendFactor;
    // The copies now belong to this record. Emptying the source's lists keeps its destructor from
    // destroying them.
    other.materials.clear();
    other.billboardMaterials.clear();
    return *this;
}

// The four lists run parallel by material index, so they are emptied together.
void TreeDatabase::Prototype::DestroyMaterials()
{
    for (Material* material : billboardMaterials)
        if (material != nullptr)
            DestroyObject(material);
    for (Material* material : materials)
        if (material != nullptr)
            DestroyObject(material);
    billboardMaterials.clear();
    materials.clear();
    inverseAlphaCutoffs.clear();
    colors.clear();
}

// False means only that the shader names no billboard shader; both copies are in place even then,
// the billboard one with its original shader. An index out of range changes nothing and returns
// true.
bool TreeDatabase::Prototype::SetMaterial(int index, Material& material)
{
    if (index < 0 || size_t(index) >= materials.size())
        return true;
    static const int colorID = GetFastPropertyNameID("_Color");
    static const int cutoffID = GetFastPropertyNameID("_Cutoff");
    colors[size_t(index)] = material.HasProperty(colorID) ? material.GetColor(colorID) : ColorRGBAf(1, 1, 1, 1);
    // A cutoff of 0.25 gives 2, and one of 0.5 gives 1, the same as a material without the
    // property.
    inverseAlphaCutoffs[size_t(index)] = material.HasProperty(cutoffID) ? 0.5f / material.GetFloat(cutoffID) : 1.0f;
    // The old copy goes before the new one is made, so the material passed in must not be the copy
    // held at this index.
    if (materials[size_t(index)] != nullptr)
        DestroyObject(materials[size_t(index)]);
    materials[size_t(index)] = Material::CreateCopy(material, kHideAndDontSave);
    if (billboardMaterials[size_t(index)] != nullptr)
        DestroyObject(billboardMaterials[size_t(index)]);
    Material* billboard = Material::CreateCopy(material, kHideAndDontSave);
    billboardMaterials[size_t(index)] = billboard;
    Shader* shader = billboard->GetShader();
    Shader* billboardShader = shader != nullptr ? shader->GetDependency("BillboardShader") : nullptr;
    if (billboardShader == nullptr)
        return false;
    billboard->SetShader(billboardShader);
    return true;
}

// A failed check logs and returns with the material lists and sizes untouched. In
// RefreshPrototypes that leaves an empty record in its slot, so the indices of the kinds after it
// do not shift.
void TreeDatabase::Prototype::Set(const TreePrototype& source, TerrainData& owner)
{
    prefab = source.prefab;
    GameObject* gameObject = prefab.Resolve();
    if (gameObject == nullptr)
    {
        ErrorStringObject(
            FormatString("A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the "
                         "%s asset in a scene and make it reference only tree prefabs that exist.",
                         owner.GetName()),
            owner.GetInstanceID());
        return;
    }
    const std::string name = gameObject->GetName();
    auto* filter = static_cast<MeshFilter*>(gameObject->QueryComponentImplementation(kClassMeshFilter));
    auto* renderer = static_cast<Renderer*>(gameObject->QueryComponentImplementation(kClassRenderer));
    Mesh* treeMesh = filter != nullptr ? filter->GetSharedMesh().Resolve() : nullptr;
    if (renderer == nullptr || treeMesh == nullptr)
    {
        WarningStringObject("The tree " + name + " couldn't be instanced because the prefab contains no valid mesh renderer",
                            gameObject->GetInstanceID());
        return;
    }
    mesh = PPtr<Mesh>(treeMesh);
    const int count = renderer->GetMaterialCount();
    // All materials are checked before any is copied, so a missing one never leaves a half-filled
    // set. The mesh is already set by then.
    for (int i = 0; i < count; ++i)
        if (PPtr<Material>(renderer->GetMaterial(i)).Resolve() == nullptr)
        {
            WarningStringObject("The tree " + name + " couldn't be instanced because one of the materials is missing",
                                gameObject->GetInstanceID());
            return;
        }
    // Sized before the loop, because SetMaterial ignores an index beyond the lists.
    inverseAlphaCutoffs.assign(size_t(count), 1.0f);
    materials.assign(size_t(count), nullptr);
    colors.assign(size_t(count), ColorRGBAf(1, 1, 1, 1));
    billboardMaterials.assign(size_t(count), nullptr);
    for (int i = 0; i < count; ++i)
        if (!SetMaterial(i, *PPtr<Material>(renderer->GetMaterial(i)).Resolve()))
            WarningStringObject("The tree " + name +
                                    " must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work "
                                    "correctly.",
                                gameObject->GetInstanceID());
    bounds = treeMesh->GetLocalAABB();
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    treeHeight = 2.0f * e.y;
    treeVisibleHeight = c.y + e.y;
    // Takes the farthest reach from the pivot on x or z, so an off-centre mesh still fits. With
    // centre (0.5, 4, 0) and extent (2, 5, 2), the height is 10, the part above the pivot 9, the
    // reach 2.5, the width 4.75 and the aspect ratio 0.475.
    treeWidth = 1.9f * std::max({std::fabs(c.x - e.x), std::fabs(c.x + e.x), std::fabs(c.z - e.z), std::fabs(c.z + e.z)});
    treeAspectRatio = treeWidth / treeHeight;
    bendFactor = source.bendFactor;
}

// ---- The database ----

TreeDatabase::TreeDatabase(TerrainData* owner)
    : m_Owner(owner)
{
}

void TreeDatabase::RefreshPrototypes()
{
    // Clearing first destroys the old records' material copies; resizing alone would keep them.
    m_Prototypes.clear();
    m_Prototypes.resize(m_TreePrototypes.size());
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
        m_Prototypes[i].Set(m_TreePrototypes[i], *m_Owner);
    m_Owner->NotifyUsers(kTerrainFullRefresh);
}

void TreeDatabase::SetTreePrototypes(const std::vector<TreePrototype>& prototypes)
{
    m_TreePrototypes = prototypes;
    // Runs before the refresh, whose notice must not reach users while trees point past the new
    // list. Only the range is checked: a tree whose index still fits takes on whatever prototype
    // now stands there.
    ValidateTrees();
    RefreshPrototypes();
}

// Changes neither prototypes nor trees; it only logs the error.
void TreeDatabase::RemoveTreePrototype(int) { ErrorStringObject("only implemented in editor", m_Owner->GetInstanceID()); }

void TreeDatabase::UpdateTreeInstances()
{
    ValidateTrees();
    m_Owner->NotifyUsers(kTerrainTreesChanged);
}

void TreeDatabase::ValidateTrees()
{
    // A set, so each bad index is reported once however many trees used it. With 3 prototypes and
    // trees of index 5, 5 and -1, three trees go and two messages follow, for -1 and 5.
    std::set<int> invalid;
    const int prototypeCount = int(m_TreePrototypes.size());
    for (TreeInstance& tree : m_TreeInstances)
    {
        tree.position.x = std::clamp(tree.position.x, 0.0f, 1.0f);
        tree.position.y = std::clamp(tree.position.y, 0.0f, 1.0f);
        tree.position.z = std::clamp(tree.position.z, 0.0f, 1.0f);
        if (tree.index < 0 || tree.index >= prototypeCount)
            invalid.insert(tree.index);
    }
    if (invalid.empty())
        return;
    // The remaining trees keep their order but move to lower places, so indices held elsewhere go
    // stale. No notice is sent from here; that is left to the callers.
    m_TreeInstances.erase(std::remove_if(m_TreeInstances.begin(), m_TreeInstances.end(),
                                         [&](const TreeInstance& tree) { return invalid.count(tree.index) != 0; }),
                          m_TreeInstances.end());
    for (int index : invalid)
        ErrorStringObject(FormatString("Tree removed: invalid prototype index %d", index), m_Owner->GetInstanceID());
}

// Gives the height as a fraction of the vertical scale, the form tree positions are stored in: 150
// with a scale of 600 gives 0.25.
float TreeDatabase::SurfaceHeight(const Vector3f& normalized) const
{
    const Heightmap& heightmap = m_Owner->GetHeightmap();
    return heightmap.GetInterpolatedHeight(normalized.x, normalized.z) / heightmap.GetScale().y;
}

// The caller's y is replaced by the surface height. As the index is checked up front, validation
// cannot drop the new tree, and it stays last in the list, where TreeBinaryTree::Insert looks for
// it.
bool TreeDatabase::AddTree(const TreeInstance& tree)
{
    if (tree.index < 0 || tree.index >= int(m_TreePrototypes.size()))
    {
        ErrorStringObject(FormatString("Cannot add tree instance: invalid prototype index %d", tree.index),
                          m_Owner->GetInstanceID());
        return false;
    }
    m_TreeInstances.push_back(tree);
    m_TreeInstances.back().position.y = SurfaceHeight(tree.position);
    ValidateTrees();
    m_Owner->NotifyUsers(kTerrainTreesChanged);
    return true;
}

// Puts each tree back on the surface at its unchanged x and z, for use after the heights have
// changed.
void TreeDatabase::RecalculateTreePositions()
{
    for (TreeInstance& tree : m_TreeInstances)
        tree.position.y = SurfaceHeight(tree.position);
    ValidateTrees();
    m_Owner->NotifyUsers(kTerrainTreesChanged);
}

// Position and radius are in terrain fractions, and position.y is compared with the tree's z. A
// prototype index of -1 matches every kind. With radius 0.1, a tree 0.03 off on x and 0.04 on z
// gives 0.0025 against 0.01 and is removed.
int TreeDatabase::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    const float radiusSquared = radius * radius;
    const size_t before = m_TreeInstances.size();
    std::vector<TreeInstance> kept;
    kept.reserve(before);
    for (const TreeInstance& tree : m_TreeInstances)
    {
        const float dx = tree.position.x - position.x, dz = tree.position.z - position.y;
        if ((prototypeIndex != -1 && prototypeIndex != tree.index) || dx * dx + dz * dz > radiusSquared)
            kept.push_back(tree);
    }
    // Counted before validation, so trees dropped there are not included. When nothing matched,
    // the list stays as it is and no notice goes out.
    const int removed = int(before - kept.size());
    if (removed == 0)
        return 0;
    m_TreeInstances.swap(kept);
    ValidateTrees();
    m_Owner->NotifyUsers(kTerrainTreesChanged);
    return removed;
}
