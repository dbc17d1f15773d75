// Intermediate renderers: renderers drawn for one frame without a game object
// behind them, fixed at creation (matrix, bounds, material, layer, shadow
// flags), and the flat lists that hold them: the renderer scene's, culled by
// every camera and emptied at the end of the frame, and each camera's, culled by
// that camera only and emptied after it has rendered.
#pragma once

#include <cstddef>
#include <vector>
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Objects/Object.h"

class MaterialPropertyBlock;

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;
    IntermediateRenderer(const IntermediateRenderer&) = delete;
    IntermediateRenderer& operator=(const IntermediateRenderer&) = delete;

    // Layers of 32 and above become 0; the transform kind and scale come from
    // the matrix, the world bounds from the local bounds through it.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, InstanceID material, int layer, bool castShadows,
                    bool receiveShadows);
    // Ends the renderer: destroys it and gives its memory back where it came from.
    virtual void Release() = 0;

    // The transform information never changes.
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    int32_t GetMaterial(int) const override { return m_Material; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    // For renderers kept across frames; layers of 32 and above become 0.
    void SetLayer(int layer) { m_Layer = layer >= 0 && layer < 32 ? layer : 0; }

    // The values that override the material's when drawn (a copy of the block).
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    const MaterialPropertyBlock* GetPropertyBlock() const { return m_CustomProperties; }
    uint32_t GetCustomPropertiesHash() const { return m_CustomPropertiesHash; }
    // Sorting order in the high 16 bits, sorting layer position in the low ones.
    void SetSortingWord(uint32_t word) { m_SortingWord = word; }

protected:
    // Hands the custom properties to the device, when there are any.
    void ApplyCustomProperties() const;

private:
    MaterialPropertyBlock* m_CustomProperties = nullptr;
    uint32_t m_CustomPropertiesHash = 0;
    InstanceID m_Material = 0;
    int m_Layer = 0;
};

// Scene-node records (occlusion index -1, no LOD group) beside the renderers'
// world bounds. Clearing truncates: the arrays keep their memory.
class IntermediateRenderers
{
public:
    IntermediateRenderers() = default;
    ~IntermediateRenderers() { Clear(0); }
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    void AddRenderer(IntermediateRenderer* renderer, int layer);
    // Releases every renderer from the index on and shortens both arrays to it.
    void Clear(size_t firstIndex = 0);

    const SceneNode* GetSceneNodes() const { return m_SceneNodes.data(); }
    const AABB* GetBoundingBoxes() const { return m_BoundingBoxes.data(); }
    size_t GetRendererCount() const { return m_SceneNodes.size(); }

private:
    std::vector<SceneNode> m_SceneNodes;
    std::vector<AABB> m_BoundingBoxes;
};

// The list every camera culls this frame; the renderer scene owns it.
IntermediateRenderers& GetSceneIntermediateRenderers();
