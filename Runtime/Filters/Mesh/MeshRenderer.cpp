// MeshRenderer: the cached mesh and its change messages, the pre-scaled copy for
// non-uniform scale, local bounds, and the single and batched draw paths.
#include "Runtime/Filters/Mesh/MeshRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Settings/BuildSettings.h"

namespace
{
// Keeps a renderer's mesh pointer in step with the mesh it refers to and draws that mesh alone or
// merged with neighbouring items. Messages from the transform and the mesh mostly just set dirty
// flags; GetMeshForRendering acts on them at the next draw, when it may rebuild the pre-scaled
// copy. RenderMultiple cuts its item list into runs: it prepares the item at the cursor, lets a
// collector extend the run while items stay compatible, then sends the run to the device as a
// static or dynamic batch, or draws it item by item. InitializeClass connects the message handlers
// and the batch draw to the engine.
const float kScaleMatrixEpsilon = 0.00001f;
const unsigned kStaticBatchIndexLimit = 0xC000;
const int kDynamicBatchIndexLimit = 32000;
const int kDynamicBatchVertexLimit = 65536;
const uint32_t kDynamicBatchMaxVertices = 300;
const uint32_t kDynamicBatchMaxChannelVertices = 900;
const int kHiddenObjectFlags = 13;

MeshRenderer& RendererOf(const BatchInstanceData& item) { return *static_cast<MeshRenderer*>(item.renderer); }

// The void pointer is read back as an Object first and only then cast down to the renderer, so the
// down-cast starts from the base class pointer.
MeshRenderer& ReceiverOf(void* receiver) { return *static_cast<MeshRenderer*>(static_cast<Object*>(receiver)); }

// The unsigned cast makes a negative subset huge, so it clamps to the last sub-mesh as well: with
// 3 sub-meshes both 5 and -1 give sub-mesh 2. The mesh must have at least one sub-mesh, or the
// count minus one wraps around; PrepareItem ensures this through DrawableMesh.
const SubMesh& GetSubMeshClamped(const Mesh& mesh, int subset)
{
    return mesh.GetSubMeshFast(std::min(uint32_t(subset), mesh.GetSubMeshCount() - 1));
}

bool MatricesWithin(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > epsilon)
            return false;
    return true;
}

// A mesh with no sub-mesh has nothing to draw or batch.
Mesh* DrawableMesh(MeshRenderer& renderer)
{
    Mesh* mesh = renderer.GetMeshForRendering();
    return mesh != nullptr && mesh->GetSubMeshCount() != 0 ? mesh : nullptr;
}
}

struct MeshRenderer::ScaledMesh
{
    // The scale matrix the copy was last built with, not the last one asked for. Small scale
    // changes are measured against it, so they cannot add up unnoticed.
    Matrix4x4f matrix;
    Mesh* mesh = nullptr;
};

// The scaled mesh starts dirty, so the first GetMeshForRendering with a mesh and no subset indices
// looks at the transform's scale.
MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererMesh, label, mode)
    , m_MeshNode(this)
    , m_CachedMesh(nullptr)
    , m_ScaledMesh(nullptr)
    , m_ScaledMeshDirty(true)
    , m_MeshWasModified(false)
{
}

MeshRenderer::~MeshRenderer()
{
    FreeScaledMesh();
    m_MeshNode.Unlink();
}

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::Deactivate(int operation)
{
    Super::Deactivate(operation);
    FreeScaledMesh();
}

void MeshRenderer::SetSubsetIndex(int materialIndex, int subsetIndex)
{
    Super::SetSubsetIndex(materialIndex, subsetIndex);
    // With subset indices set, GetMeshForRendering returns early and would go on handing out a
    // leftover copy. Without the copy it returns the cached mesh that the indices refer to.
    FreeScaledMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_MeshReference = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_MeshReference.Resolve();
    // An unchanged mesh leaves the subset indices, the scaled copy and the user node as they are,
    // so repeated awakes keep a static batch intact.
    if (mesh == m_CachedMesh)
        return;
    // A new mesh ends any static batch.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    // Both flags are needed: the first makes GetMeshForRendering look at the scale again, the
    // second stops it from keeping a copy of the old mesh just because the scale matrix still
    // matches.
    m_ScaledMeshDirty = true;
    m_MeshWasModified = true;
    m_CachedMesh = mesh;
    m_TransformDirty = true;
    MarkSceneNodeDirty();
    // The node leaves the old mesh's user list before it joins the new one, so change messages
    // come from the current mesh only.
    m_MeshNode.Unlink();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
}

// Runs on kOnDidModifyMesh. The mesh pointer is the same but its contents are not, so the scaled
// copy must be refilled even under an unchanged scale.
void MeshRenderer::MeshChanged()
{
    m_MeshWasModified = true;
    m_ScaledMeshDirty = true;
    m_TransformDirty = true;
    MarkSceneNodeDirty();
}

Mesh* MeshRenderer::GetScaledMesh() const { return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : nullptr; }

Mesh* MeshRenderer::GetMeshForRendering()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    // Statically batched renderers never build a copy here. For the others a clear flag means that
    // nothing relevant has changed since the last call, which keeps the repeated calls made while
    // batching cheap.
    if (!m_ScaledMeshDirty || !m_SubsetIndices.empty())
        return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : m_CachedMesh;
    m_ScaledMeshDirty = false;
    Matrix4x4f matrix;
    Matrix4x4f scaleMatrix;
    float uniformScale = 1.0f;
    Transform* transform = GetTransform();
    const int type = transform != nullptr ? transform->CalculateTransformMatrixSplitScale(matrix, scaleMatrix, uniformScale) : 0;
    // Only non-uniform scale needs a copy. For other transforms, or a mesh without vertices, an
    // existing copy is released and the cached mesh is drawn directly.
    if ((type & kNonUniformScaleTransformType) == 0 || m_CachedMesh->GetVertexCount() == 0)
    {
        FreeScaledMesh();
        m_MeshWasModified = false;
        return m_CachedMesh;
    }
    // The copy survives if the mesh is unmodified and no matrix element moved by more than the
    // epsilon: an element going from 2 to 2.000001 keeps it, one going from 2 to 2.001 rebuilds
    // it.
    if (m_ScaledMesh != nullptr && !m_MeshWasModified && MatricesWithin(m_ScaledMesh->matrix, scaleMatrix, kScaleMatrixEpsilon))
        return m_ScaledMesh->mesh;
    if (m_ScaledMesh == nullptr)
    {
        // The hidden mesh is created once and refilled on later rebuilds, so its pointer and
        // instance ID stay the same until FreeScaledMesh.
        m_ScaledMesh = new ScaledMesh();
        Mesh* hidden = static_cast<Mesh*>(NewObjectForFactory<Mesh>(kMemBaseObject, kCreateObjectDefault));
        AllocateAndAssignInstanceID(hidden);
        hidden->Reset();
        hidden->AwakeFromLoad(kInstantiateOrStateChangeAwake);
        hidden->SetHideFlags(kHiddenObjectFlags);
        m_ScaledMesh->mesh = hidden;
    }
    m_MeshWasModified = false;
    m_ScaledMesh->matrix = scaleMatrix;
    m_ScaledMesh->mesh->CopyTransformed(*m_CachedMesh, scaleMatrix);
    return m_ScaledMesh->mesh;
}

void MeshRenderer::FreeScaledMesh()
{
    if (m_ScaledMesh != nullptr)
    {
        // The renderer owns both parts. The mesh is an engine object with an instance ID and goes
        // through the engine's destroy call, while the wrapper is a plain allocation.
        if (m_ScaledMesh->mesh != nullptr)
            DestroyObjectHighLevel(m_ScaledMesh->mesh, true);
        delete m_ScaledMesh;
        m_ScaledMesh = nullptr;
    }
    m_ScaledMeshDirty = false;
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& local = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr)
    {
        local = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    if (m_SubsetIndices.empty())
    {
        // These are the bounds of the cached mesh, without the scale that may be baked into the
        // copy.
        local = m_CachedMesh->GetLocalAABB();
        return;
    }
    // Statically batched: the sub-meshes of the combined mesh this renderer draws.
    // A subset past the sub-meshes adds nothing.
    const uint32_t subMeshCount = m_CachedMesh->GetSubMeshCount();
    MinMaxAABB bounds;
    for (int i = 0; i < GetMaterialCount(); ++i)
    {
        // A negative index becomes a huge unsigned value and is skipped by the range test below.
        const uint32_t subset = uint32_t(GetSubsetIndex(i));
        if (subset >= subMeshCount)
            continue;
        const AABB& box = m_CachedMesh->GetSubMeshFast(subset).localAABB;
        if (GetMaterialCount() == 1)
        {
            local = box;
            return;
        }
        bounds.Encapsulate(box.GetMin());
        bounds.Encapsulate(box.GetMax());
    }
    // If no slot named an existing sub-mesh, nothing was encapsulated and the result is an empty
    // box at the origin. With 5 sub-meshes and slots naming 2 and 7, the result is the box of
    // sub-mesh 2.
    local = bounds.IsValid() ? bounds.ToAABB() : AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

void MeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = GetMeshForRendering();
    if (mesh == nullptr)
        return;
    ApplyPropertyBlock();
    DrawMeshRaw(channels, *mesh, subsetIndex);
}

int MeshRenderer::GetStaticBatchIndex() const
{
    if (m_SubsetIndices.empty() || m_CachedMesh == nullptr)
        return 0;
    // Renderers that share one combined mesh answer the same value, which is what lets
    // CollectStaticRun group them.
    return m_CachedMesh->GetInstanceID();
}

uint32_t MeshRenderer::GetMeshID() const { return m_CachedMesh != nullptr ? uint32_t(m_CachedMesh->GetMeshID()) : 0u; }

bool CanDynamicBatchMesh(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    // Both limits apply. With 3 channels 300 vertices pass, as 3 * 300 = 900; with 4 channels the
    // product allows 225 vertices, and 226 would give 904.
    return mesh.GetStreamCompression() == 0 && !mesh.GetIndexBuffer().empty() && vertexCount <= kDynamicBatchMaxVertices &&
           uint32_t(std::popcount(channelMask)) * vertexCount <= kDynamicBatchMaxChannelVertices;
}

namespace
{
// The draw state of one item of a run.
struct BatchItem
{
    Mesh* mesh = nullptr;
    // Null marks an item that cannot be drawn. The sub-mesh is filled in only after this is set,
    // so callers test this field before they touch subMesh.
    VBO* vbo = nullptr;
    const SubMesh* subMesh = nullptr;
    // The channels that are both requested and present in the VBO. Items of one run must agree on
    // it, because a batch has a single vertex layout.
    uint32_t usedMask = 0;
};

// Fills the item step by step and stops at the first thing that is absent. It goes through
// GetMeshForRendering, so it may rebuild a scaled copy.
BatchItem PrepareItem(const BatchInstanceData& data, uint32_t mask)
{
    BatchItem item;
    item.mesh = DrawableMesh(RendererOf(data));
    if (item.mesh == nullptr)
        return item;
    item.vbo = item.mesh->GetSharedVBO(mask);
    if (item.vbo == nullptr)
        return item;
    item.subMesh = &GetSubMeshClamped(*item.mesh, data.subsetIndex);
    item.usedMask = mask & item.mesh->GetChannelsInVBO();
    return item;
}

void DrawOneByOne(const BatchInstanceData* items, size_t count, const ChannelAssigns& channels, const MeshRenderer& first,
                  float inverseScale)
{
    GfxDevice& device = GetGfxDevice();
    for (size_t i = 0; i < count; ++i)
    {
        Mesh* mesh = DrawableMesh(RendererOf(items[i]));
        if (mesh == nullptr || mesh->GetSharedVBO(channels.GetSourceMap()) == nullptr)
            continue;
        // The whole run draws with the first renderer's property block. The inverse scale is put
        // back each time because a dynamic batch earlier in the same RenderMultiple call leaves it
        // at 1.
        first.ApplyPropertyBlock();
        device.SetInverseScale(inverseScale);
        SetupObjectMatrix(items[i].xform, items[i].xformType);
        DrawMeshRaw(channels, *mesh, items[i].subsetIndex);
    }
}

// Extends a static run from items[0]; answers its length.
size_t CollectStaticRun(const BatchInstanceData* items, size_t count, const BatchItem& first, int batchKey, uint32_t mask)
{
    const int topology = first.subMesh->topology;
    const bool strip = topology == kPrimitiveTriangleStrip;
    // Strips are budgeted with one extra index for the first and three for each later one: strips
    // of 10 and 20 indices count as 11 + 23 = 34.
    unsigned indexCount = first.subMesh->indexCount + (strip ? 1 : 0);
    size_t n = 1;
    while (n < count)
    {
        const BatchInstanceData& data = items[n];
        // The batch is closed with the transform and type of the first item, so the type must
        // match; the key ensures that the items come from the same combined mesh.
        if (data.xformType != items[0].xformType || RendererOf(data).GetStaticBatchIndex() != batchKey)
            break;
        const BatchItem next = PrepareItem(data, mask);
        if (next.vbo == nullptr || next.subMesh->topology != topology || next.vbo != first.vbo || next.usedMask != first.usedMask)
            break;
        const unsigned added = next.subMesh->indexCount + (strip ? 3 : 0);
        // A total of exactly 49152 is still accepted. The first item is not tested, so a run of
        // one may be larger.
        if (indexCount + added > kStaticBatchIndexLimit)
            break;
        indexCount += added;
        ++n;
    }
    return n;
}

// Extends a dynamic run from items[0]; answers its length and totals.
size_t CollectDynamicRun(const BatchInstanceData* items, size_t count, const BatchItem& first, uint32_t mask, int& vertexTotal,
                         int& indexTotal)
{
    const int topology = first.subMesh->topology;
    const bool strip = topology == kPrimitiveTriangleStrip;
    vertexTotal = int(first.subMesh->vertexCount);
    indexTotal = int(first.subMesh->indexCount) + (strip ? 1 : 0);
    size_t n = 1;
    while (n < count)
    {
        const BatchInstanceData& data = items[n];
        if (data.xformType != items[0].xformType || RendererOf(data).GetStaticBatchIndex() != 0)
            break;
        const BatchItem next = PrepareItem(data, mask);
        // The VBO test comes first because subMesh is null without one. Unlike a static run, the
        // VBOs may differ here, since vertices are copied from each mesh.
        if (next.vbo == nullptr || next.subMesh->topology != topology ||
            !CanDynamicBatchMesh(*next.mesh, mask, next.subMesh->vertexCount) || next.usedMask != first.usedMask)
            break;
        const int vertices = vertexTotal + int(next.subMesh->vertexCount);
        const int indices = indexTotal + int(next.subMesh->indexCount) + (strip ? 3 : 0);
        // The vertex total stays at or below 65535, while the index total may reach exactly 32000.
        // By vertices alone, 218 items of 300 fit (65400) and a 219th does not (65700).
        if (vertices >= kDynamicBatchVertexLimit || indices > kDynamicBatchIndexLimit)
            break;
        vertexTotal = vertices;
        indexTotal = indices;
        ++n;
    }
    return n;
}
}

void MeshRenderer::RenderMultiple(const BatchInstanceData* items, size_t count, const ChannelAssigns& channels)
{
    if (count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const uint32_t mask = channels.GetSourceMap();
    // Read before anything is drawn, since drawing below changes the device's inverse scale.
    const float inverseScale = device.GetBuiltinParamValues().GetVector(kShaderVecScale).w;
    const MeshRenderer& firstRenderer = RendererOf(items[0]);
    firstRenderer.ApplyPropertyBlock();
    BuildSettings* buildSettings = GetBuildSettingsPtr();
    const bool dynamicBatching = buildSettings == nullptr || buildSettings->enableDynamicBatching;

    size_t cursor = 0;
    while (cursor < count)
    {
        const BatchInstanceData* run = items + cursor;
        const BatchItem first = PrepareItem(*run, mask);
        // An item with no mesh, sub-mesh or VBO is passed over alone, so the collectors can rely
        // on a complete first item.
        if (first.vbo == nullptr)
        {
            ++cursor;
            continue;
        }
        const int topology = first.subMesh->topology;
        const int batchKey = RendererOf(*run).GetStaticBatchIndex();
        const unsigned firstIndexCount = first.subMesh->indexCount + (topology == kPrimitiveTriangleStrip ? 1 : 0);
        size_t length = 1;
        if (batchKey != 0)
        {
            // The length is at least 1, so the cursor moves on whichever way the run is drawn.
            length = CollectStaticRun(run, count - cursor, first, batchKey, mask);
            IndexBufferData indexData;
            first.mesh->GetIndexBufferData(indexData);
            if (length >= 2 && indexData.indices != nullptr)
            {
                device.BeginStaticBatching(channels, topology);
                for (size_t i = 0; i < length; ++i)
                {
                    const SubMesh& sub = *PrepareItem(run[i], mask).subMesh;
                    // The run shares one combined mesh, so the first item's index data serves all
                    // its items. The start is given in bytes here, whereas the dynamic path below
                    // gives it in indices.
                    device.StaticBatchMesh(sub.firstVertex, sub.vertexCount, indexData.indices, sub.firstByte, sub.indexCount);
                }
                device.EndStaticBatching(*first.vbo, run[0].xform, run[0].xformType);
                // The mesh remembers the fence, and Mesh methods such as SetVertices wait on it
                // before they change data the device may still read.
                first.mesh->SetCpuFence(device.InsertCPUFence());
            }
            else
                DrawOneByOne(run, length, channels, firstRenderer, inverseScale);
            cursor += length;
            continue;
        }

        const bool qualifies = dynamicBatching && CanDynamicBatchMesh(*first.mesh, mask, first.subMesh->vertexCount) &&
                               int(firstIndexCount) < kDynamicBatchIndexLimit && topology != kPrimitiveLineStrip;
        int vertexTotal = 0;
        int indexTotal = 0;
        if (qualifies)
            length = CollectDynamicRun(run, count - cursor, first, mask, vertexTotal, indexTotal);
        // Checked after collection, so a run held back by the tangent limit is still drawn whole,
        // item by item.
        const bool tangentsForbidden =
            (mask & (1u << kShaderChannelTangent)) != 0 && GetGraphicsCaps().noDynamicBatchingOfTangents;
        if (!qualifies || length < 2 || tangentsForbidden)
        {
            DrawOneByOne(run, length, channels, firstRenderer, inverseScale);
            cursor += length;
            continue;
        }
        if (vertexTotal == 0 || indexTotal == 0)
        {
            cursor += length;
            continue;
        }
        // The coming fence is asked for up front so the meshes can be marked inside the loop; the
        // matching InsertCPUFence follows once the batch has ended.
        const uint32_t fence = device.GetNextCPUFence();
        device.BeginDynamicBatching(channels, first.usedMask, vertexTotal, indexTotal, topology);
        for (size_t i = 0; i < length; ++i)
        {
            const BatchItem item = PrepareItem(run[i], mask);
            VertexBufferData vertexData;
            item.mesh->GetVertexBufferData(vertexData, first.usedMask);
            IndexBufferData indexData;
            item.mesh->GetIndexBufferData(indexData);
            item.mesh->SetCpuFence(fence);
            // Indices are 16-bit, so the byte offset is halved: firstByte 600 means index 300.
            device.DynamicBatchMesh(run[i].xform, vertexData, int(item.subMesh->firstVertex), int(item.subMesh->vertexCount),
                                    indexData.indices, int(item.subMesh->firstByte / 2), int(item.subMesh->indexCount));
        }
        // Each item's own transform went into DynamicBatchMesh, so the merged draw must not apply
        // one item's inverse scale to all.
        device.SetInverseScale(1.0f);
        const int type = run[0].xformType;
        // If bit 0 is set, the two low bits are replaced by bit 1 alone: 1 and 3 become 2, and 5
        // becomes 6. A type with bit 0 clear, such as 4, passes through.
        device.EndDynamicBatching((type & 1) != 0 ? ((type & ~3) | 2) : type);
        device.InsertCPUFence();
        cursor += length;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)
IMPLEMENT_ENGINE_CLASS(MeshRenderer)

template<class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    // Only base class data is transferred. The mesh reference is not part of it and arrives
    // through SetSharedMesh.
    Super::Transfer(transfer);
}

void MeshRenderer::InitializeClass()
{
    RegisterMessageCallback(
        kClassMeshRenderer, kOnTransformChanged,
        [](void* receiver, int, MessageArgs& args) {
            MeshRenderer& renderer = ReceiverOf(receiver);
            // Moving or rotating leaves the copy valid, because only the scale is baked into it.
            if ((static_cast<int>(args.data) & kScaleChanged) != 0)
                renderer.m_ScaledMeshDirty = true;
            renderer.TransformChanged(static_cast<int>(args.data));
        },
        kMessageParamInt);
    RegisterMessageCallback(
        kClassMeshRenderer, kOnDidModifyMeshBounds,
        [](void* receiver, int, MessageArgs&) {
            // Changed bounds alone do not touch vertex data, so the scaled copy stays and only the
            // bounds and scene node are refreshed.
            MeshRenderer& renderer = ReceiverOf(receiver);
            renderer.m_TransformDirty = true;
            renderer.MarkSceneNodeDirty();
        },
        0);
    // Drops the pointer before it can dangle. The reference is kept, so a later UpdateCachedMesh
    // can resolve it again.
    RegisterMessageCallback(
        kClassMeshRenderer, kOnDidModifyMeshDelete,
        [](void* receiver, int, MessageArgs&) { ReceiverOf(receiver).m_CachedMesh = nullptr; }, 0);
    RegisterMessageCallback(
        kClassMeshRenderer, kOnDidModifyMesh, [](void* receiver, int, MessageArgs&) { ReceiverOf(receiver).MeshChanged(); }, 0);
    SetRendererBatchDraw(kBatchMeshRenderer, &MeshRenderer::RenderMultiple);
}

void MeshRenderer::CleanupClass() { SetRendererBatchDraw(kBatchMeshRenderer, nullptr); }
