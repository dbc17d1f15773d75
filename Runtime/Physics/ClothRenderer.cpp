// ClothRenderer: the upload of the cloth's render arrays into its dynamic
// buffer, the draw, the bounds, and pausing the cloth while invisible.
#include "Runtime/Physics/ClothRenderer.h"

#include <cstring>
#include "Runtime/GfxDevice/BatchingHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Serialization/TransferImplementation.h"

// No vertex buffer is made here. AwakeFromLoad creates it once there is a graphics device, and
// until then Render returns early.
ClothRenderer::ClothRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererCloth, label, mode)
    , m_Bounds(AABB::zero)
{
}

ClothRenderer::~ClothRenderer()
{
    // The buffer belongs to the graphics device and can only be deleted through it. If the device
    // is gone, the pointer is just dropped.
    if (m_VBO != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
    EndPause();
}

template<class TransferFunction>
void ClothRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
}

IMPLEMENT_OBJECT_SERIALIZE(ClothRenderer)
IMPLEMENT_ENGINE_CLASS(ClothRenderer)

void ClothRenderer::Reset()
{
    Super::Reset();
    m_PauseWhenNotVisible = true;
}

void ClothRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Awake can run more than once for one renderer, so an existing buffer is kept. Vertices and
    // indices are both marked dynamic because new simulation results rewrite them.
    if (m_VBO == nullptr && IsGfxDevice())
    {
        m_VBO = GetGfxDevice().CreateVBO();
        m_VBO->SetStreamUsage(0, kStreamUsageDynamic);
        m_VBO->SetIndicesDynamic(true);
    }
    // With no channel recorded as uploaded, the next Render that gets as far as the channel test
    // has to upload, since positions are always wanted.
    m_UploadedChannels = 0;
    SetHasGeometry(true);
}

void ClothRenderer::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // Gives back the pause this renderer holds, so the cloth's count doesn't stay one too high
    // after the renderer stops.
    EndPause();
}

// Looks the component up on each call, so no pointer can outlive the cloth. Callers must expect
// null, with or without a game object.
InteractiveCloth* ClothRenderer::GetCloth() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr
               ? static_cast<InteractiveCloth*>(gameObject->QueryComponentImplementation(kClassInteractiveCloth))
               : nullptr;
}

// ---- Pausing ----

void ClothRenderer::EndPause()
{
    // The flag pairs each +1 with a single -1, so repeated calls are harmless. If a disabled cloth
    // is also invisible its count is 2, and ending this pause leaves 1, so it keeps sleeping.
    if (!m_PausedByVisibility)
        return;
    m_PausedByVisibility = false;
    if (InteractiveCloth* cloth = GetCloth())
        cloth->ChangePause(false);
}

void ClothRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    if (!m_PauseWhenNotVisible || m_PausedByVisibility)
        return;
    InteractiveCloth* cloth = GetCloth();
    // The flag stays false when there is no cloth, so a later EndPause can't take away a pause
    // that was never added.
    if (cloth == nullptr)
        return;
    m_PausedByVisibility = true;
    cloth->ChangePause(true);
}

void ClothRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    EndPause();
}

void ClothRenderer::SetPauseWhenNotVisible(bool pause)
{
    // Switching the option off ends a running pause at once. Switching it on while the renderer is
    // already invisible has no effect until the next time it becomes invisible.
    m_PauseWhenNotVisible = pause;
    if (!pause)
        EndPause();
}

// ---- Geometry ----

void ClothRenderer::RecomputeBounds(const InteractiveCloth* cloth)
{
    const uint32_t count = cloth != nullptr ? cloth->GetRenderVertexCount() : 0;
    // An empty cloth gets a zero box and leaves the dirty flag as it was, so a pending recompute
    // is tried again later.
    if (count == 0)
    {
        m_Bounds = AABB::zero;
        return;
    }
    const Vector3f* positions = cloth->GetRenderPositions();
    // Starting from the first position keeps the origin out of the box: x values 5 and 7 give 5 to
    // 7, not 0 to 7.
    MinMaxAABB box(positions[0], positions[0]);
    for (uint32_t i = 1; i < count; ++i)
        box.Encapsulate(positions[i]);
    m_Bounds = box.ToAABB();
    m_ClothBoundsDirty = false;
}

void ClothRenderer::UpdateTransformInfo()
{
    // The render positions are drawn without a further transform, so the matrix is identity and
    // one box serves as both local and world bounds.
    m_TransformInfo.worldMatrix.SetIdentity();
    m_TransformInfo.transformType = 0;
    m_TransformInfo.invScale = 1.0f;
    if (m_ClothBoundsDirty)
        RecomputeBounds(GetCloth());
    m_TransformInfo.localAABB = m_Bounds;
    m_TransformInfo.worldAABB = m_Bounds;
}

uint32_t ClothRenderer::GetAvailableChannels(uint32_t wanted) const
{
    const InteractiveCloth* cloth = GetCloth();
    // Colors are offered even when the cloth has none, because Upload fills the gaps with white.
    uint32_t available = kChannelPositions | kChannelNormals | kChannelColors;
    if (cloth != nullptr)
    {
        const size_t count = cloth->GetRenderVertexCount();
        // A channel counts only if it covers every render vertex: 80 coordinates for 100 vertices
        // leave it out. The test for 0 keeps an empty array from passing as 0 >= 0.
        if (count != 0 && cloth->GetUV0().size() >= count)
            available |= kChannelUV0;
        if (count != 0 && cloth->GetUV1().size() >= count)
            available |= kChannelUV1;
        if (count != 0 && cloth->GetTangents().size() >= count)
            available |= kChannelTangents;
    }
    return (wanted | kChannelPositions) & available;
}

void ClothRenderer::Upload(InteractiveCloth& cloth, uint32_t channels)
{
    const uint32_t count = cloth.GetRenderVertexCount();
    std::vector<ColorRGBA32>& colors = cloth.GetColors();
    if ((channels & kChannelColors) != 0 && colors.size() < count)
        colors.resize(count, ColorRGBA32(255, 255, 255, 255));

    VertexBufferData data;
    int stride = 0;
    // Offsets grow in channel order, and the vertex loop below must write in that same order and
    // with the same sizes. Positions, normals, colors and the first UV set take 12 + 12 + 4 + 8
    // bytes, a stride of 36.
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((channels & (1u << channel)) == 0)
            continue;
        data.channels[channel].stream = 0;
        data.channels[channel].offset = uint8_t(stride);
        data.channels[channel].format = uint8_t(GetDefaultChannelFormat(channel));
        data.channels[channel].dimension = uint8_t(GetDefaultChannelDimension(channel));
        stride += GetDefaultChannelSize(channel);
    }
    data.streams[0].channelMask = channels;
    data.streams[0].offset = 0;
    data.streams[0].stride = uint8_t(stride);
    m_Vertices.resize(size_t(count) * size_t(stride));
    const Vector3f* positions = cloth.GetRenderPositions();
    const Vector3f* normals = cloth.GetRenderNormals();
    for (uint32_t v = 0; v < count; ++v)
    {
        uint8_t* out = m_Vertices.data() + size_t(v) * size_t(stride);
        // Writes one value and moves the cursor past it, so the order of the tests below is the
        // memory layout.
        auto put = [&](const void* value, size_t size) {
            std::memcpy(out, value, size);
            out += size;
        };
        if ((channels & kChannelPositions) != 0)
            put(&positions[v], sizeof(Vector3f));
        if ((channels & kChannelNormals) != 0)
            put(&normals[v], sizeof(Vector3f));
        if ((channels & kChannelColors) != 0)
            put(&colors[v], sizeof(ColorRGBA32));
        if ((channels & kChannelUV0) != 0)
            put(&cloth.GetUV0()[v], sizeof(Vector2f));
        if ((channels & kChannelUV1) != 0)
            put(&cloth.GetUV1()[v], sizeof(Vector2f));
        if ((channels & kChannelTangents) != 0)
            put(&cloth.GetTangents()[v], sizeof(Vector4f));
    }
    data.data = m_Vertices.data();
    data.dataSize = m_Vertices.size();
    data.vertexCount = int(count);
    m_VBO->UpdateVertexData(data);

    const uint16_t* indices = cloth.GetRenderIndices();
    // The copy records what the buffer holds, and Render takes its draw count from it.
    m_UploadedIndices.assign(indices, indices + cloth.GetRenderIndexCount());
    IndexBufferData indexData;
    indexData.indices = m_UploadedIndices.empty() ? nullptr : m_UploadedIndices.data();
    indexData.count = int(m_UploadedIndices.size());
    indexData.topologyMask = 1u << kPrimitiveTriangles;
    m_VBO->UpdateIndexData(indexData);
    m_UploadedChannels = channels;
}

void ClothRenderer::Render(int, const ChannelAssigns& channels)
{
    InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr || m_VBO == nullptr)
        return;
    const bool newData = cloth->GetKitVertexCount() != 0;
    if (cloth->GetRenderVertexCount() == 0 && !newData)
        return;
    const uint32_t wanted = GetAvailableChannels(channels.GetSourceMap());
    // Uploads when a wanted channel is missing, the simulation has new results or the device lost
    // the buffer. Otherwise the buffer is drawn as it stands.
    const bool reupload = (wanted & ~m_UploadedChannels) != 0 || newData || m_VBO->IsVertexBufferLost();
    if (newData)
    {
        cloth->UpdateRenderData();
        // Clearing the count marks this result as taken, so another Render before new results
        // arrive doesn't process it again.
        cloth->ResetKitVertexCount();
        RecomputeBounds(cloth);
        // The scene's node takes the new bounds for the next culling.
        MarkSceneNodeDirty();
    }
    // Channels already present are kept in the upload. If one pass wants normals and the next
    // wants UVs, the second upload holds both, and the passes don't keep replacing each other's
    // data.
    if (reupload)
        Upload(*cloth, wanted | m_UploadedChannels);
    const uint32_t indexCount = uint32_t(m_UploadedIndices.size());
    if (indexCount == 0)
        return;
    ApplyPropertyBlock();
    m_VBO->Draw(channels, 0, indexCount, kPrimitiveTriangles, 0, cloth->GetRenderVertexCount());
}
