// LineRenderer: editing the points, bounds from the points' box, and the draw
// through the camera-facing strip in camera space.
#include "Runtime/Filters/Misc/LineRenderer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Position, colour and first texture coordinate.
const uint32_t kStripChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
// Point copies up to this size stay on the stack.
const int kStackPoints = 1984 / int(sizeof(Vector3f));
}

// A new object has no points and fully zero colours, so it draws nothing until Reset or loading
// supplies points.
LineRenderer::LineRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererLine, label, mode)
    , m_UseWorldSpace(false)
{
    m_Parameters.startColor = ColorRGBA32(0u);
    m_Parameters.endColor = ColorRGBA32(0u);
    m_HasGeometry = false;
}

// Sets the geometry flag to match the two default points, the fewest that Render will draw.
void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    m_Parameters.startColor = ColorRGBA32(0xFFFFFFFFu);
    m_Parameters.endColor = ColorRGBA32(0xFFFFFFFFu);
    m_Positions.assign({Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)});
    m_HasGeometry = true;
}

void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading writes m_Positions directly, past SetVertexCount, so the flag has to be worked out
    // again from the loaded size.
    SetHasGeometry(m_Positions.size() >= 2);
    if ((mode & 1) == 0)
        MarkSceneNodeDirty();
}

void LineRenderer::UpdateSceneRegistration()
{
    Super::UpdateSceneRegistration();
    // The node's bounds are refreshed in the same frame.
    if (m_BoundsDirty)
        MarkSceneNodeDirty();
}

// Keeps the points that still fit and adds new ones at the origin: going from 2 to 4 keeps both
// and appends two at (0, 0, 0), which are drawn there until SetPosition moves them.
void LineRenderer::SetVertexCount(int count)
{
    if (count < 0)
    {
        ErrorString("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!");
        count = 0;
    }
    SetPendingUpdate(true);
    m_Positions.resize(size_t(count), Vector3f(0.0f, 0.0f, 0.0f));
    SetHasGeometry(count >= 2);
    MarkSceneNodeDirty();
}

// Never grows the list, so SetVertexCount must come first. With 3 points the valid indices are 0
// to 2.
void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    SetPendingUpdate(true);
    if (index < 0 || index >= int(m_Positions.size()))
        ErrorString("LineRenderer.SetPosition index out of bounds!");
    else
        m_Positions[size_t(index)] = position;
    MarkSceneNodeDirty();
}

void LineRenderer::SetWidth(float start, float end)
{
    m_Parameters.startWidth = start;
    m_Parameters.endWidth = end;
    MarkSceneNodeDirty();
}

// No marking is needed: bounds do not depend on colour, and Render reads m_Parameters afresh at
// each draw. The colours are stored as ColorRGBA32, so GetParameters returns the converted values.
void LineRenderer::SetColors(const ColorRGBAf& start, const ColorRGBAf& end)
{
    m_Parameters.startColor = ColorRGBA32::FromColorRGBAf(start);
    m_Parameters.endColor = ColorRGBA32::FromColorRGBAf(end);
}

// The stored points are not converted. The same numbers are simply read in the other space, so the
// line can jump and its bounds must be rebuilt.
void LineRenderer::SetUseWorldSpace(bool worldSpace)
{
    m_UseWorldSpace = worldSpace;
    SetPendingUpdate(true);
    MarkSceneNodeDirty();
}

// Refreshes the matrix and the boxes under separate dirty flags. The matrix comes first because
// the local-space branch below uses it to derive the world box.
void LineRenderer::UpdateTransformInfo()
{
    Transform* transform = GetTransform();
    if (m_TransformDirty)
    {
        m_TransformInfo.invScale = 1.0f;
        m_TransformInfo.worldMatrix.SetIdentity();
        m_TransformInfo.transformType = transform != nullptr ? transform->GetLocalToWorldMatrix(m_TransformInfo.worldMatrix) : 0;
    }
    if (!m_BoundsDirty)
        return;
    // The width is not added: culling sees the points' box.
    MinMaxAABB box;
    for (const Vector3f& p : m_Positions)
        box.Encapsulate(p);
    // With no points the box never becomes valid, so a zero-size box at the origin stands in for
    // it.
    const AABB points = box.IsValid() ? box.ToAABB() : AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    // The box in the space the points are stored in is taken directly from them, and the other one
    // is derived from it through the transform.
    if (m_UseWorldSpace)
    {
        Matrix4x4f worldToLocal;
        if (transform != nullptr)
            transform->GetWorldToLocalMatrix(worldToLocal);
        m_TransformInfo.worldAABB = points;
        m_TransformInfo.localAABB = TransformAABB(points, worldToLocal);
    }
    else
    {
        m_TransformInfo.localAABB = points;
        m_TransformInfo.worldAABB = TransformAABB(points, m_TransformInfo.worldMatrix);
    }
}

// Brings the points to world space, lets BuildCameraFacingStrip write them into a chunk of the
// dynamic buffer, then draws that chunk. It returns without drawing when there are fewer than two
// points, no current camera or no chunk.
void LineRenderer::Render(int, const ChannelAssigns& channels)
{
    const int count = int(m_Positions.size());
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (count < 2 || camera == nullptr)
        return;

    // A Vector3f takes 12 bytes, so 1984 / 12 gives 165 points on the stack, and the 166th moves
    // the copy to the heap. heapPoints is declared out here so that its memory outlives the if
    // block and is still there when the strip is built.
    Vector3f stackPoints[kStackPoints];
    std::vector<Vector3f> heapPoints;
    Vector3f* points = stackPoints;
    if (count > kStackPoints)
    {
        heapPoints.resize(size_t(count));
        points = heapPoints.data();
    }
    // A null transform means the points are used as they stand, either because they are in world
    // space already or because there is no Transform.
    Transform* transform = m_UseWorldSpace ? nullptr : GetTransform();
    for (int i = 0; i < count; ++i)
        points[i] = transform != nullptr ? transform->TransformPoint(m_Positions[size_t(i)]) : m_Positions[size_t(i)];

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // Two vertices per point and no indices. m_Parameters is still untouched here, so a failed
    // request leaves no pointer behind.
    if (!vbo.GetChunk(kStripChannels, 2 * count, 0, kDrawTriangleStripNoIndices, &vertices, &indices) || vertices == nullptr)
        return;
    MinMaxAABB bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    m_Parameters.outVertices = vertices;
    m_Parameters.bounds = &bounds;
    m_Parameters.viewMatrix = camera->GetWorldToCameraMatrix();
    BuildCameraFacingStrip(m_Parameters, points, count);
    // Both pointers are cleared because they outlive their targets otherwise: the chunk is about
    // to be released and bounds is a local variable.
    m_Parameters.outVertices = nullptr;
    m_Parameters.bounds = nullptr;
    vbo.ReleaseChunk(2 * count, 0);

    // The strip is in camera space.
    device.SetWorldMatrix(camera->GetCameraToWorldMatrix());
    ApplyPropertyBlock();
    vbo.DrawChunk(channels);
}

IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)
IMPLEMENT_ENGINE_CLASS(LineRenderer)

template<class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions", 2048);
    // Goes through LineParameters::Transfer, which stores only the widths and colours. The
    // pointers and the matrix belong to a single draw and are not saved.
    transfer.Transfer(m_Parameters, "m_Parameters", 2048);
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
}
