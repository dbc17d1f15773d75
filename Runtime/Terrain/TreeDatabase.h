// The trees of a terrain: the kinds (prototypes, each a prefab), the placed
// instances (positions normalized to the terrain) and, per kind, the runtime
// record the tree drawing takes its mesh, materials and sizes from.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"

class GameObject;
class Material;
class Mesh;
class TerrainData;

struct TreePrototype
{
    PPtr<GameObject> prefab;
    float bendFactor = 1.0f;

    static const char* GetTypeString() { return "TreePrototype"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(prefab, "prefab");
        transfer.Transfer(bendFactor, "bendFactor");
    }
};

// 36 bytes, laid out as the scripts' TreeInstance: the last float is the tree
// drawing's working distance, never stored.
struct TreeInstance
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    ColorRGBA32 lightmapColor = ColorRGBA32(255, 255, 255, 255);
    int32_t index = 0;
    float temporaryDistance = 0.0f;

    static const char* GetTypeString() { return "TreeInstance"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(TreeInstance) == 36, "tree instances cross to scripts byte for byte");

class TreeDatabase
{
public:
    // What one kind of tree draws with, built from its prefab.
    class Prototype
    {
    public:
        Prototype() = default;
        ~Prototype();
        Prototype(const Prototype&) = delete;
        Prototype& operator=(const Prototype&) = delete;
        Prototype(Prototype&& other) noexcept;
        Prototype& operator=(Prototype&& other) noexcept;

        // Takes what it can from the prototype's prefab, with the warnings and
        // errors a kind that cannot be drawn gets.
        void Set(const TreePrototype& source, TerrainData& owner);
        // False when the copy's shader has no billboard shader.
        bool SetMaterial(int index, Material& material);

        PPtr<GameObject> prefab;
        PPtr<Mesh> mesh;
        std::vector<float> inverseAlphaCutoffs;
        std::vector<Material*> materials;
        std::vector<ColorRGBAf> colors;
        std::vector<Material*> billboardMaterials;
        float treeHeight = 1.0f;
        float treeVisibleHeight = 1.0f;
        float treeWidth = 1.0f;
        float treeAspectRatio = 1.0f;
        AABB bounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
        float bendFactor = 0.0f;

    private:
        void DestroyMaterials();
    };

    explicit TreeDatabase(TerrainData* owner);
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    TerrainData& GetOwner() const { return *m_Owner; }
    std::vector<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    std::vector<TreeInstance>& GetInstances() { return m_TreeInstances; }
    const std::vector<TreeInstance>& GetInstances() const { return m_TreeInstances; }
    const std::vector<Prototype>& GetPrototypes() const { return m_Prototypes; }

    // Rebuilds every runtime record, then a full refresh for the users.
    void RefreshPrototypes();
    void SetTreePrototypes(const std::vector<TreePrototype>& prototypes);
    void RemoveTreePrototype(int index);
    // After the instances were replaced wholesale.
    void UpdateTreeInstances();
    // Appends the tree standing on the surface; false (with an error) for an
    // index without a prototype.
    bool AddTree(const TreeInstance& tree);
    // Trees of the kind (-1: any) within the radius of the terrain-space
    // position (x, z); answers how many went.
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);
    void RecalculateTreePositions();
    // Positions clamped into 0..1, trees without a prototype removed (one
    // error per distinct index).
    void ValidateTrees();

private:
    float SurfaceHeight(const Vector3f& normalized) const;

    TerrainData* m_Owner;
    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<TreeInstance> m_TreeInstances;
    std::vector<Prototype> m_Prototypes;
};
