// Intermediate renderers: initialisation from a matrix and local bounds, their
// custom properties, and the lists that own them for a frame or a camera.
#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Core/Files/MurmurHash.h"
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
// Sets up renderers that have no game object and keeps them in lists that own them. Initialize
// derives all transform data once from the matrix and local bounds; SetPropertyBlock may then
// attach a private copy of material overrides, which ApplyCustomProperties passes to the device.
// Adding a renderer to a list records its world bounds at that moment, so it must be initialized
// first.
const uint32_t kCustomPropertiesHashSeed = 0x9747B28C;
const float kTransformTypeTolerance = 0.00001f;
}

IntermediateRenderer::IntermediateRenderer()
    : BaseRenderer(kRendererIntermediate)
{
}

IntermediateRenderer::~IntermediateRenderer() { delete m_CustomProperties; }

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, InstanceID material, int layer,
                                      bool castShadows, bool receiveShadows)
{
    m_Material = material;
    m_Layer = layer >= 0 && layer < 32 ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    m_TransformInfo.worldMatrix = matrix;
    float uniformScale = 1.0f;
    // ComputeTransformType also writes uniformScale, so it must run before the inverse is taken; a
    // uniform scale of 2 gives an invScale of 0.5.
    m_TransformInfo.transformType = ComputeTransformType(matrix, uniformScale, kTransformTypeTolerance);
    m_TransformInfo.invScale = 1.0f / uniformScale;
    m_TransformInfo.localAABB = localBounds;
    m_TransformInfo.worldAABB = TransformAABB(localBounds, matrix);
    UpdateTransformInfo();
    // Everything is already computed and UpdateTransformInfo is empty here, so the flags are
    // cleared to show that no update is pending.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

void IntermediateRenderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    if (m_CustomProperties == nullptr)
        m_CustomProperties = new MaterialPropertyBlock(block);
    else
        *m_CustomProperties = block;
    // The hash covers the stored copy's values and takes a length in bytes: 3 values give 12. It
    // must be recomputed whenever the block changes.
    m_CustomPropertiesHash = ComputeMurmurHash2A(
        m_CustomProperties->GetValues(), int(m_CustomProperties->GetValueCount() * sizeof(uint32_t)), kCustomPropertiesHashSeed);
}

void IntermediateRenderer::ApplyCustomProperties() const
{
    if (m_CustomProperties == nullptr)
        return;
    GfxMaterialProperties properties;
    m_CustomProperties->FillGfxProperties(properties);
    GetGfxDevice().SetMaterialProperties(properties);
}

void IntermediateRenderers::AddRenderer(IntermediateRenderer* renderer, int layer)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    m_SceneNodes.push_back(node);
    // Bounds are pushed in step with the node, so index i means the same renderer in both arrays.
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    m_BoundingBoxes.push_back(bounds);
}

void IntermediateRenderers::Clear(size_t firstIndex)
{
    // Without this return, resize would grow the arrays with empty nodes when firstIndex is past
    // the end.
    if (firstIndex >= m_SceneNodes.size())
        return;
    // Renderers are released while their nodes still exist. With 5 entries and firstIndex 3,
    // entries 3 and 4 are released and 0 to 2 stay.
    for (size_t i = firstIndex; i < m_SceneNodes.size(); ++i)
        static_cast<IntermediateRenderer*>(m_SceneNodes[i].renderer)->Release();
    m_SceneNodes.resize(firstIndex);
    m_BoundingBoxes.resize(firstIndex);
}

IntermediateRenderers& GetSceneIntermediateRenderers() { return GetRendererScene().GetIntermediateRenderers(); }
