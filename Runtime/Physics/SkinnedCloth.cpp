// SkinnedCloth: the kit cloth in a cloth scene, the hand-over with the
// skinned-mesh renderer, the coefficients and their fading, and the root's
// inertia.
#include "Runtime/Physics/SkinnedCloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Ties a kit cloth to the skinned mesh renderer on its game object. AfterSkinning gathers the
// renderer's vertices into the shared simulation arrays and gives them to the kit as constraints;
// AfterSimulation later turns the simulated values by the inverse root rotation and writes them
// into the same buffers. Advance turns the root's motion into an acceleration and moves the fade
// that scales the distance limits. Create and Release also set and clear the link with the
// renderer. Without an AfterSkinning before it, AfterSimulation does nothing.
static_assert(sizeof(ClothConstrainCoefficients) == sizeof(NxClothConstrainCoefficients), "one record layout for the kit");

namespace
{
// The offset is computed in size_t so that a large index times the stride isn't cut to 32 bits,
// and memcpy asks no alignment of the vertex buffer.
Vector3f ReadVector(const uint8_t* base, int stride, uint32_t index)
{
    Vector3f v;
    std::memcpy(&v, base + size_t(index) * size_t(stride), sizeof(v));
    return v;
}

void WriteVector(uint8_t* base, int stride, uint32_t index, const Vector3f& v)
{
    std::memcpy(base + size_t(index) * size_t(stride), &v, sizeof(v));
}
}

SkinnedCloth::SkinnedCloth(MemLabelId label, ObjectCreationMode mode)
    : Cloth(label, mode)
    , m_LateUpdateNode(this)
{
}

SkinnedCloth::~SkinnedCloth()
{
    BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
    // Runs while the members still exist, so that the linked renderer is told to let go of this
    // cloth before it is gone.
    SkinnedCloth::Release();
}

template<class TransferFunction>
void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Coefficients, "m_Coefficients", 1);
}

IMPLEMENT_OBJECT_SERIALIZE(SkinnedCloth)
IMPLEMENT_ENGINE_CLASS(SkinnedCloth)

void SkinnedCloth::Reset()
{
    Super::Reset();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
}

void SkinnedCloth::AddToManager()
{
    Super::AddToManager();
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, 0);
}

void SkinnedCloth::RemoveFromManager()
{
    Super::RemoveFromManager();
    BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
}

SkinnedMeshRenderer* SkinnedCloth::GetRenderer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr
               ? static_cast<SkinnedMeshRenderer*>(gameObject->QueryComponentImplementation(kClassSkinnedMeshRenderer))
               : nullptr;
}

Vector3f SkinnedCloth::RootPosition() const
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    Transform* root = renderer != nullptr ? renderer->GetRootTransform() : nullptr;
    return root != nullptr ? root->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

void SkinnedCloth::LinkRenderer(bool linked)
{
    SkinnedMeshRenderer* previous = CheckedObjectCast<SkinnedMeshRenderer>(FindObjectByInstanceID(m_LinkedRenderer));
    SkinnedMeshRenderer* renderer = linked ? GetRenderer() : nullptr;
    // The old renderer is released only while it still names this cloth; if another cloth has
    // taken it over, that link stays.
    if (previous != nullptr && previous != renderer && previous->GetCloth() == this)
        previous->SetCloth(nullptr);
    m_LinkedRenderer = 0;
    if (renderer == nullptr)
        return;
    renderer->SetCloth(this);
    m_LinkedRenderer = renderer->GetInstanceID();
}

void SkinnedCloth::Create()
{
    Release();
    SkinnedMeshRenderer* renderer = GetRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return;
    // The motion history restarts at the current root, so the first Advance doesn't take the
    // distance from an old position for speed.
    m_LastRootPosition = RootPosition();
    m_LastRootVelocityNeg = Vector3f(0.0f, 0.0f, 0.0f);
    // The link is made before the steps that can fail, so the early returns below leave it in
    // place until Release or a disable removes it.
    LinkRenderer(true);
    m_Mesh = PPtr<Mesh>(mesh);
    if (!SetupClothMesh(false, true, 1))
        return;
    NxScene* scene = GetPhysicsManager().GetClothScene();
    NxClothDesc desc;
    if (scene == nullptr || !FillClothDesc(desc, false))
        return;
    // Skinned cloth meets nothing of the scene.
    desc.flags |= NX_CLF_DISABLE_COLLISION;
    if (CreateKitCloth(*scene, desc))
    {
        // Keeps the coefficients already loaded or set. Missing entries get the struct's defaults,
        // such as a maxDistance of 0.05, and surplus ones are cut off.
        m_Coefficients.resize(m_VertexCount);
        ApplyCoefficients();
    }
    m_OutPositions = m_OutNormals = m_OutTangents = nullptr;
    m_OutStride = 0;
    // A pause begun before this call still counts, so the new kit cloth has to be put to sleep as
    // well.
    if (m_PauseCount != 0)
        Sleep();
}

void SkinnedCloth::Release()
{
    Super::Release();
    LinkRenderer(false);
    // With these null, AfterSimulation returns early instead of writing through buffers handed
    // over before the release.
    m_OutPositions = m_OutNormals = m_OutTangents = nullptr;
}

void SkinnedCloth::ApplyCoefficients()
{
    if (m_KitCloth == nullptr || m_Coefficients.empty())
        return;
    if (m_Fade == 1.0f)
    {
        // At full fade the stored records go in directly; the cast relies on both structs having
        // the same layout and size.
        m_KitCloth->setConstrainCoefficients(reinterpret_cast<const NxClothConstrainCoefficients*>(m_Coefficients.data()),
                                             sizeof(ClothConstrainCoefficients));
        return;
    }
    std::vector<NxClothConstrainCoefficients> faded(m_Coefficients.size());
    for (size_t i = 0; i < faded.size(); ++i)
    {
        const ClothConstrainCoefficients& c = m_Coefficients[i];
        faded[i].maxDistance = c.maxDistance * m_Fade;
        faded[i].maxDistanceBias = c.maxDistanceBias;
        faded[i].collisionSphereRadius = c.collisionSphereRadius;
        faded[i].collisionSphereDistance = c.collisionSphereDistance;
    }
    m_KitCloth->setConstrainCoefficients(faded.data(), sizeof(NxClothConstrainCoefficients));
}

// Reads as many records as m_Coefficients holds, so the caller must supply at least that many. An
// empty vector copies nothing.
void SkinnedCloth::SetCoefficients(const ClothConstrainCoefficients* coefficients)
{
    std::copy(coefficients, coefficients + m_Coefficients.size(), m_Coefficients.begin());
    ApplyCoefficients();
}

void SkinnedCloth::SetEnabledFading(bool enabled, float interpolationTime)
{
    if (enabled && !GetEnabled())
        SetEnabled(true);
    // Has to follow SetEnabled, which sets its own target and a fade time of 0.1.
    m_FadeTarget = enabled ? 1.0f : 0.0f;
    m_FadeTime = interpolationTime;
}

void SkinnedCloth::SetEnabled(bool enabled)
{
    // Setting the same state again must not restart the fade or the motion history.
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    if (!enabled)
    {
        LinkRenderer(false);
        return;
    }
    // Starts with the limits at zero, so the cloth comes in on the skinned pose and loosens over
    // the fade time instead of jumping.
    m_Fade = 0.0f;
    m_FadeTarget = 1.0f;
    m_FadeTime = 0.1f;
    m_FirstFrame = true;
    LinkRenderer(true);
    m_LastRootPosition = RootPosition();
    m_LastRootVelocityNeg = Vector3f(0.0f, 0.0f, 0.0f);
}

void SkinnedCloth::LateUpdate() { Advance(GetTimeManager().GetDeltaTime()); }

void SkinnedCloth::Advance(float dt)
{
    if (m_KitCloth != nullptr)
    {
        const Vector3f base = RandomizedAcceleration();
        // A zero delta time gives zero velocity and acceleration instead of a division by zero.
        const float inverseDt = dt > 0.0f ? 1.0f / dt : 0.0f;
        const Vector3f root = RootPosition();
        // Velocities are kept negated, since drag works against the motion. If the root goes from
        // x 0 to 1 in 0.5 s after standing still, velocityNeg is -2 and the acceleration 4. With
        // the default scales the kit gets base + 0.5 * 2 * -2 - 4, which is base - 6 in x. The
        // drag thus grows with the square of the speed.
        const Vector3f velocityNeg = (m_LastRootPosition - root) * inverseDt;
        const Vector3f acceleration = (m_LastRootVelocityNeg - velocityNeg) * inverseDt * m_WorldAccelerationScale;
        m_LastRootPosition = root;
        m_LastRootVelocityNeg = velocityNeg;
        m_KitCloth->setExternalAcceleration(base + m_WorldVelocityScale * Magnitude(velocityNeg) * velocityNeg - acceleration);
    }
    // The exact comparison works because the step below is clamped to the target and so lands on
    // it.
    if (m_Fade == m_FadeTarget)
        return;
    if (m_FadeTime == 0.0f)
    {
        m_Fade = m_FadeTarget;
    }
    else
    {
        const float step = dt / m_FadeTime;
        // A step of dt / m_FadeTime: at 0.02 s per frame and a fade time of 0.1 s the fade moves
        // by 0.2, taking about five frames from 0 to 1.
        m_Fade = m_Fade < m_FadeTarget ? std::min(m_FadeTarget, m_Fade + step) : std::max(m_FadeTarget, m_Fade - step);
    }
    ApplyCoefficients();
    // Disables the component only once the fade-out has reached zero, when the vertices are
    // already back on the skinned pose.
    if (m_Fade == 0.0f && m_FadeTarget == 0.0f)
        SetEnabled(false);
}

// ---- Hand-over with the renderer ----

void SkinnedCloth::AfterSkinning(void* positions, void* normals, void* tangents, int stride)
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr || positions == nullptr || stride < int(sizeof(Vector3f)))
        return;
    // The renderer's mesh may have been swapped or changed its vertex count since Create, and the
    // duplicate table would no longer match the buffers.
    if (PPtr<Mesh>(mesh) != m_Mesh || mesh->GetVertexCount() != m_Duplicates.size())
        Create();
    // Checked again because Create can return without a kit cloth.
    if (m_KitCloth == nullptr || mesh->GetVertexCount() != m_Duplicates.size())
        return;
    Transform* root = renderer->GetRootTransform();
    Matrix3x3f rotation;
    // The conjugate of a unit quaternion is its inverse. Without a root the identity is used,
    // which leaves the results unturned.
    QuaternionToMatrix3x3(Conjugate(root != nullptr ? root->GetRotation() : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)), rotation);
    m_InverseRootRotation = rotation;
    const uint8_t* source = static_cast<const uint8_t*>(positions);
    const uint8_t* sourceNormals = static_cast<const uint8_t*>(normals);
    for (uint32_t r = 0; r < m_Duplicates.size(); ++r)
    {
        // Several render vertices can share one simulation vertex. With duplicates {0, 1, 0},
        // render vertices 0 and 2 both write to vertex 0 and the later one stays.
        const uint32_t s = m_Duplicates[r];
        m_Positions[s] = ReadVector(source, stride, r);
        if (sourceNormals != nullptr)
            m_Normals[s] = ReadVector(sourceNormals, stride, r);
    }
    if (m_FirstFrame)
    {
        // Once after enabling, the particles themselves are placed on the skinned pose; afterwards
        // only the constraints move and the simulation carries the particles.
        m_FirstFrame = false;
        m_KitCloth->setPositions(m_Positions.data(), sizeof(Vector3f));
    }
    m_KitCloth->setConstrainPositions(m_Positions.data(), sizeof(Vector3f));
    if (sourceNormals != nullptr)
        m_KitCloth->setConstrainNormals(m_Normals.data(), sizeof(Vector3f));
    m_OutPositions = static_cast<uint8_t*>(positions);
    m_OutNormals = static_cast<uint8_t*>(normals);
    m_OutTangents = static_cast<uint8_t*>(tangents);
    m_OutStride = stride;
}

void SkinnedCloth::AfterSimulation()
{
    if (m_OutPositions == nullptr)
        return;
    const uint32_t room = uint32_t(m_Positions.size());
    for (uint32_t r = 0; r < m_Duplicates.size(); ++r)
    {
        const uint32_t s = m_Duplicates[r];
        // A render vertex whose simulation vertex lies outside the array keeps its skinned values.
        if (s >= room)
            continue;
        WriteVector(m_OutPositions, m_OutStride, r, m_InverseRootRotation.MultiplyVector3(m_Positions[s]));
        if (m_OutNormals != nullptr)
            WriteVector(m_OutNormals, m_OutStride, r, m_InverseRootRotation.MultiplyVector3(m_Normals[s]));
        // Tangents aren't simulated: the skinned ones are only turned by the same rotation as the
        // rest. Just the first three floats are rewritten, so whatever follows them in the buffer
        // stays.
        if (m_OutTangents != nullptr)
            WriteVector(m_OutTangents, m_OutStride, r,
                        m_InverseRootRotation.MultiplyVector3(ReadVector(m_OutTangents, m_OutStride, r)));
    }
    // The buffers are the renderer's for this frame only: the next frame's
    // skinning hands over new ones (or none).
    m_OutPositions = m_OutNormals = m_OutTangents = nullptr;
}
