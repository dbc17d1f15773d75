// TrailRenderer: the sampled points and their ageing, bounds that only grow
// while sampling and are refreshed from the drawn strip, and the draw.
#include "Runtime/Filters/Misc/TrailRenderer.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Records where a game object has been and draws those places as a ribbon. A transform-changed
// message sets m_SamplePosition, and the next UpdateSceneRegistration drops expired points and may
// push the current position. m_Points and m_Times are pushed, popped and cleared together, so
// entry n of one belongs to entry n of the other. Render builds the strip from a copy of the
// points and replaces m_Bounds with the box of what it drew, which UpdateTransformInfo passes on
// as the world box.
const uint32_t kStripChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
// 2000 / 12 gives 166. Render moves to the heap at count >= 166, so at most 165 points use the
// stack.
const int kStackPoints = 2000 / int(sizeof(Vector3f));
// Destroyed by the next delayed-call pass, whatever its time.
const float kDestroyAtOnce = -100.0f;

// The five colour keys, stored as "Gradient" with one child per key.
struct TrailColors
{
    // Points at the trail's own m_Colors, so reading through this wrapper writes straight into the
    // renderer.
    ColorRGBA32* keys;

    static const char* GetTypeString() { return "Gradient"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
        for (int i = 0; i < 5; ++i)
            transfer.Transfer(keys[i], kNames[i]);
    }
};

// Gives 0 when no time hook is set. Time then stands still, and points do not age under a lifetime
// of zero or more.
float CurrentGameTime()
{
    const RenderingTimeHooks& hooks = RenderingTimeHooksSlot().Table();
    return hooks.getCurrentTime != nullptr ? float(hooks.getCurrentTime()) : 0.0f;
}

// Compares bytes, not values: a NaN equals an identical NaN, so it does not mark the node at every
// draw, while 0 and -0 count as different.
bool SameBits(const MinMaxAABB& a, const MinMaxAABB& b) { return std::memcmp(&a, &b, sizeof(MinMaxAABB)) == 0; }
}

TrailRenderer::TrailRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererTrail, label, mode)
    , m_SamplePosition(false)
    , m_HadTrail(false)
    , m_DestroyQueued(false)
    , m_Bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f))
    , m_Time(0.0f)
    , m_MinVertexDistance(0.0f)
    , m_Autodestruct(false)
{
}

void TrailRenderer::Reset()
{
    Super::Reset();
    m_SamplePosition = true;
    m_Points.clear();
    m_Times.clear();
    // Four opaque keys and a transparent fifth keep the ribbon solid up to t = 0.75 and fade it
    // over the last quarter.
    for (int i = 0; i < 4; ++i)
        m_Colors[i] = ColorRGBA32(255, 255, 255, 255);
    m_Colors[4] = ColorRGBA32(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
}

void TrailRenderer::UpdateSceneRegistration()
{
    Super::UpdateSceneRegistration();
    const float now = CurrentGameTime();
    // The oldest point is at the back, so the loop can stop at the first one still young enough.
    // With m_Time = 5, a point taken at 10 is still kept at 15 and goes just after.
    while (!m_Times.empty() && now > m_Time + m_Times.back())
    {
        m_Points.pop_back();
        m_Times.pop_back();
    }

    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform =
        gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform)) : nullptr;
    if (m_SamplePosition && transform != nullptr)
    {
        const Vector3f position = transform->GetPosition();
        // Compares squares to avoid a root: a distance of 0.1 is tested as 0.01. It is measured
        // from the last recorded point, so small steps add up until one is recorded.
        if (m_Points.empty() || SqrMagnitude(position - m_Points.front()) > m_MinVertexDistance * m_MinVertexDistance)
        {
            m_Points.push_front(position);
            m_Times.push_front(now);
        }
        const float half = std::max(m_Parameters.startWidth, m_Parameters.endWidth) * 0.5f;
        // The list cannot be empty here, since an empty one has just received the position.
        const Vector3f& newest = m_Points.front();
        m_Bounds.Encapsulate(newest - Vector3f(half, half, half));
        m_Bounds.Encapsulate(newest + Vector3f(half, half, half));
        MarkSceneNodeDirty();
    }

    if (m_Points.size() >= 2)
    {
        // Remembered so that autodestruct waits for a trail to have existed. Without it, an object
        // that has not moved yet would be destroyed at its first update.
        m_HadTrail = true;
    }
    else if (m_Autodestruct && m_HadTrail && !m_DestroyQueued && gameObject != nullptr && IsWorldPlaying())
    {
        // One destruction is queued; the object is gone at the next delayed-call pass.
        m_DestroyQueued = true;
        DestroyObjectDelayed(gameObject, kDestroyAtOnce);
    }
    SetPendingUpdate(true);
    // Cleared even when no point was added. The next transform change asks again.
    m_SamplePosition = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform =
        gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform)) : nullptr;
    m_TransformInfo.invScale = 1.0f;
    m_TransformInfo.worldMatrix.SetIdentity();
    m_TransformInfo.transformType = transform != nullptr ? transform->CalculateTransformMatrix(m_TransformInfo.worldMatrix) : 0;
    // The points are recorded in world space, so m_Bounds already is the world box, and the local
    // one is derived by undoing position and rotation.
    m_TransformInfo.worldAABB = m_Bounds.ToAABB();
    m_TransformInfo.localAABB =
        transform != nullptr ? InverseTransformAABB(m_TransformInfo.worldAABB, transform->GetPosition(), transform->GetRotation())
                             : m_TransformInfo.worldAABB;
}

void TrailRenderer::Render(int, const ChannelAssigns& channels)
{
    const int count = int(m_Points.size());
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform =
        gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform)) : nullptr;
    if (count < 2 || camera == nullptr || transform == nullptr)
        return;

    Vector3f stackPoints[kStackPoints];
    std::vector<Vector3f> heapPoints;
    Vector3f* points = stackPoints;
    if (count >= kStackPoints)
    {
        heapPoints.resize(size_t(count));
        points = heapPoints.data();
    }
    // The strip builder needs a contiguous array, which a list is not. Working on a copy also lets
    // the first point be replaced below without changing the recorded history.
    std::copy(m_Points.begin(), m_Points.end(), points);
    // The ribbon starts exactly at the object.
    points[0] = transform->GetPosition();

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kStripChannels, 2 * count, 0, kDrawTriangleStripNoIndices, &vertices, &indices) || vertices == nullptr)
        return;
    MinMaxAABB box;
    m_Parameters.outVertices = vertices;
    m_Parameters.bounds = &box;
    // Selects the five keys over the start and end colours. It points at a member of this object,
    // so unlike the two pointers below it may stay set after the draw.
    m_Parameters.colorTable = m_Colors;
    m_Parameters.viewMatrix = camera->GetWorldToCameraMatrix();
    BuildCameraFacingStrip(m_Parameters, points, count);
    m_Parameters.outVertices = nullptr;
    m_Parameters.bounds = nullptr;
    vbo.ReleaseChunk(2 * count, 0);

    // The box holds only the centre line, and the ribbon reaches up to half the larger width to
    // either side.
    const float half = std::max(m_Parameters.startWidth, m_Parameters.endWidth) * 0.5f;
    box.m_Min -= Vector3f(half, half, half);
    box.m_Max += Vector3f(half, half, half);
    // m_Bounds can shrink here once old points are gone. The node is marked only on a real change,
    // so a resting trail does not dirty it at each draw.
    if (!SameBits(box, m_Bounds))
    {
        m_Bounds = box;
        MarkSceneNodeDirty();
    }

    // The vertices are already in camera space, so the camera's own matrix takes them back to the
    // world.
    device.SetWorldMatrix(camera->GetCameraToWorldMatrix());
    ApplyPropertyBlock();
    vbo.DrawChunk(channels);
}

void TrailRenderer::InitializeClass()
{
    RegisterMessageCallback(
        kClassTrailRenderer, kOnTransformChanged,
        [](void* receiver, int, MessageArgs& args) {
            TrailRenderer& trail = *static_cast<TrailRenderer*>(static_cast<Object*>(receiver));
            trail.TransformChanged(static_cast<int>(args.data));
            // Only asks for a sample. The position is read in the next update, so several moves
            // before it cost one sample.
            trail.m_SamplePosition = true;
        },
        kMessageParamInt);
}

IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)
IMPLEMENT_ENGINE_CLASS(TrailRenderer)

template<class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time", 0x800);
    // The widths are stored one by one, not through LineParameters, so its two unused colours stay
    // out of the data. The recorded points and times are not stored either.
    transfer.Transfer(m_Parameters.startWidth, "m_StartWidth", 0x800);
    transfer.Transfer(m_Parameters.endWidth, "m_EndWidth", 0x800);
    TrailColors colors{m_Colors};
    transfer.Transfer(colors, "m_Colors", 0x800);
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    if constexpr (TransferFunction::IsReading())
    {
        // With autodestruct off, an earlier trail is forgotten on loading, so turning it on later
        // needs two points at once before it can act.
        if (!m_Autodestruct)
            m_HadTrail = false;
    }
}
