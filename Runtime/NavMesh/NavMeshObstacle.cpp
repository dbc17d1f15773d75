// NavMeshObstacle: its settings, its crowd cylinder and carve registration kept in
// step with the transform, and when a carving obstacle has moved far enough to be
// carved again.
#include "Runtime/NavMesh/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/NavMesh/CrowdSimulation.h"
#include "Runtime/NavMesh/NavMeshCarving.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Keeps an obstacle known to navigation in two forms: a cylinder in the crowd, held by
// m_CrowdHandle, and a shape registered with the carving object, held by m_CarveIndex; -1 in
// either means absent. Transform messages go straight on to the crowd, while for carving they
// collect as dirty bits. NeedsRecarve weighs those bits against the state saved at the last carve,
// and RecordCarveState saves a new state and clears them. The crowd and the carving object are
// looked up through the manager at each use and may be missing.
const float kMinimumSize = 1e-5f;

Transform& TransformOf(NavMeshObstacle& obstacle) { return *static_cast<Transform*>(obstacle.GetGameObject().QueryTransform()); }

CrowdSimulation* Crowd()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetCrowd() : nullptr;
}

NavMeshCarving* Carving()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetCarving() : nullptr;
}
}

NavMeshObstacle::NavMeshObstacle(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Velocity(0.0f, 0.0f, 0.0f)
    , m_CarvedPosition(0.0f, 0.0f, 0.0f)
    , m_CarvedRotation(Quaternionf::identity())
    , m_CarvedScale(0.0f, 0.0f, 0.0f)
{
    // Radius, height, threshold and carve flag have no initialisers of their own; this call gives
    // them their first values.
    Reset();
}

void NavMeshObstacle::Reset()
{
    Super::Reset();
    m_MoveThreshold = 0.0f;
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_Carve = false;
}

void NavMeshObstacle::ResetAndNotify()
{
    Super::ResetAndNotify();
    AABB bounds;
    if (GetRendererMeshBounds(GetGameObject(), bounds))
    {
        // The size is measured from the origin of the bounds towards the positive side, not across
        // the box. Centre (0, 0, 0) with extent (0.5, 1, 0.3) gives radius 0.5 and height 2.
        const Vector3f top = bounds.m_Center + bounds.m_Extent;
        SetRadius(std::max(top.x, top.z));
        SetHeight(2.0f * top.y);
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    // Transfer writes the fields directly, past the limits in the setters, so the limits are
    // applied again here.
    m_Radius = std::max(m_Radius, kMinimumSize);
    m_Height = std::max(m_Height, kMinimumSize);
    // NeedsRecarve squares the threshold, so a negative one would otherwise act like its positive
    // twin.
    m_MoveThreshold = std::max(m_MoveThreshold, 0.0f);
}

template<class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    transfer.Transfer(m_Carve, "m_Carve");
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshObstacle)
IMPLEMENT_ENGINE_CLASS(NavMeshObstacle)

void NavMeshObstacle::InitializeClass()
{
    RegisterMessageCallback(
        kClassNavMeshObstacle, kOnTransformChanged,
        [](void* receiver, int, MessageArgs& args) {
            // The receiver is an Object passed as a void pointer, so the cast goes back through
            // Object before going down to the obstacle.
            static_cast<NavMeshObstacle*>(static_cast<Object*>(receiver))->OnTransformChanged(static_cast<int>(args.data));
        },
        kMessageParamInt);
    RegisterMessageCallback(
        kClassNavMeshObstacle, kOnDidVelocityChange,
        [](void* receiver, int, MessageArgs& args) {
            // Here args.data carries the address of a vector, not a plain value as in the
            // transform message.
            static_cast<NavMeshObstacle*>(static_cast<Object*>(receiver))
                ->SetVelocity(*reinterpret_cast<const Vector3f*>(args.data));
        },
        kMessageParamVelocity);
}

uint32_t NavMeshObstacle::CalculateSupportedMessages() { return kWantsDidVelocityChange; }

void NavMeshObstacle::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading can change m_Carve without SetCarving, so the registration is brought into line
    // here, but not while the manager index is -1.
    if (m_ManagerIndex != -1)
        UpdateCarveRegistration();
    PushCrowdState();
}

void NavMeshObstacle::PushCrowdState()
{
    CrowdSimulation* crowd = Crowd();
    if (crowd == nullptr || m_CrowdHandle == -1)
        return;
    crowd->SetObstaclePosition(m_CrowdHandle, TransformOf(*this).GetPosition());
    const Vector3f dimensions = GetScaledDimensions();
    crowd->SetObstacleSize(m_CrowdHandle, dimensions.x, dimensions.y);
}

void NavMeshObstacle::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->RegisterObstacle(*this);
    // The crowd comes first: for a carving obstacle UpdateCarveRegistration then takes it out
    // again once a carving object exists. The reverse order would leave it in both.
    AddToCrowd();
    UpdateCarveRegistration();
}

void NavMeshObstacle::RemoveFromManager()
{
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->UnregisterObstacle(*this);
    if (m_CarveIndex != -1)
    {
        if (NavMeshCarving* carving = Carving())
            carving->RemoveObstacle(&m_CarveIndex);
    }
}

void NavMeshObstacle::AddToCrowd()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    CrowdSimulation* crowd = Crowd();
    if (!IsWorldPlaying() || manager == nullptr || manager->GetNavMeshQuery() == nullptr || crowd == nullptr)
        return;
    if (!crowd->AddObstacle(&m_CrowdHandle))
        return;
    PushCrowdState();
}

void NavMeshObstacle::RemoveFromCrowd()
{
    if (m_CrowdHandle == -1)
        return;
    if (CrowdSimulation* crowd = Crowd())
        crowd->RemoveObstacle(&m_CrowdHandle);
    // Cleared even when there is no crowd left to tell, because OnNavMeshLoaded adds the obstacle
    // to the next crowd only if the handle is -1.
    m_CrowdHandle = -1;
}

void NavMeshObstacle::UpdateCarveRegistration()
{
    NavMeshCarving* carving = Carving();
    if (carving == nullptr)
        return;
    // m_Carve is the wish and m_CarveIndex the fact. Where they differ the obstacle changes over;
    // where they agree only the dirty bit below is set.
    if (m_Carve && m_CarveIndex == -1)
    {
        carving->AddObstacle(*this, &m_CarveIndex);
        RemoveFromCrowd();
    }
    else if (!m_Carve && m_CarveIndex != -1)
    {
        carving->RemoveObstacle(&m_CarveIndex);
        AddToCrowd();
    }
    // Needed without a changeover too: NeedsRecarve compares the transform alone, so a radius or
    // height changed by loading would go unnoticed.
    m_DirtyBits |= kForceRecarve;
}

void NavMeshObstacle::OnNavMeshLoaded()
{
    if (m_CrowdHandle == -1)
        AddToCrowd();
    // Enabled before the first load made the carving object: register now.
    if (m_Carve && m_CarveIndex == -1)
        UpdateCarveRegistration();
    // The saved carve state belongs to an earlier mesh, so the distance moved since then says
    // nothing about this one.
    m_DirtyBits |= kForceRecarve;
}

void NavMeshObstacle::OnNavMeshUnloaded() { RemoveFromCrowd(); }

void NavMeshObstacle::OnTransformChanged(int mask)
{
    if ((mask & kPositionChanged) != 0)
        m_DirtyBits |= kMoved;
    if ((mask & kRotationChanged) != 0)
        m_DirtyBits |= kRotated;
    if ((mask & kScaleChanged) != 0)
        m_DirtyBits |= kScaled;
    // The bits above are set even without a crowd, since carving reads them. Rotation is not
    // passed on, as the cylinder is described by position, radius and height.
    CrowdSimulation* crowd = Crowd();
    if (crowd == nullptr || m_CrowdHandle == -1)
        return;
    if ((mask & kPositionChanged) != 0)
        crowd->SetObstaclePosition(m_CrowdHandle, TransformOf(*this).GetPosition());
    if ((mask & kScaleChanged) != 0)
    {
        const Vector3f dimensions = GetScaledDimensions();
        crowd->SetObstacleSize(m_CrowdHandle, dimensions.x, dimensions.y);
    }
}

void NavMeshObstacle::SetRadius(float radius)
{
    m_Radius = std::max(radius, kMinimumSize);
    PushCrowdSize();
}

void NavMeshObstacle::SetHeight(float height)
{
    m_Height = std::max(height, kMinimumSize);
    PushCrowdSize();
}

void NavMeshObstacle::PushCrowdSize()
{
    CrowdSimulation* crowd = Crowd();
    if (crowd == nullptr || m_CrowdHandle == -1)
        return;
    const Vector3f dimensions = GetScaledDimensions();
    crowd->SetObstacleSize(m_CrowdHandle, dimensions.x, dimensions.y);
}

void NavMeshObstacle::SetCarving(bool carve)
{
    // Without this exit, setting the same value again would force a needless recarve.
    if (carve == m_Carve)
        return;
    m_Carve = carve;
    UpdateCarveRegistration();
}

void NavMeshObstacle::SetVelocity(const Vector3f& velocity)
{
    m_Velocity = velocity;
    CrowdSimulation* crowd = Crowd();
    if (crowd != nullptr && m_CrowdHandle != -1)
        crowd->SetObstacleVelocity(m_CrowdHandle, velocity);
}

Vector3f NavMeshObstacle::GetScaledDimensions()
{
    const Vector3f scale = TransformOf(*this).GetLossyScale();
    // The larger horizontal scale keeps the cylinder round, and the absolute values allow for
    // mirrored objects. Scale (-2, 3, 1) with radius 0.5 and height 2 gives radius 1 and height 6.
    const float radius = std::max(std::fabs(scale.x), std::fabs(scale.z)) * m_Radius;
    return Vector3f(radius, std::fabs(scale.y) * m_Height, radius);
}

void NavMeshObstacle::GetCarveShape(Matrix4x4f& matrix, Vector3f& extents)
{
    TransformOf(*this).GetLocalToWorldMatrix(matrix);
    AABB bounds;
    if (GetRendererMeshBounds(GetGameObject(), bounds))
        extents = bounds.m_Extent;
    else
        extents = Vector3f(m_Radius, m_Height, m_Radius);
}

bool NavMeshObstacle::NeedsRecarve()
{
    if (m_DirtyBits == 0)
        return false;
    if ((m_DirtyBits & kForceRecarve) != 0)
        return true;
    Transform& transform = TransformOf(*this);
    // Squared to match the squared distances below. A threshold of 0.5 becomes 0.25, so a move of
    // 0.4 (0.16) is ignored and one of 0.6 (0.36) recarves.
    const float threshold = m_MoveThreshold * m_MoveThreshold;
    if ((m_DirtyBits & kMoved) != 0 && SqrMagnitude(transform.GetPosition() - m_CarvedPosition) > threshold)
        return true;
    if ((m_DirtyBits & kRotated) != 0)
    {
        // The dot product is the cosine of half the angle. Its sign is dropped because a
        // quaternion and its negative are the same rotation, and the cap at 1 keeps rounding from
        // giving acos an invalid argument.
        const float angle = 2.0f * std::acos(std::min(std::fabs(Dot(m_CarvedRotation, transform.GetRotation())), 1.0f));
        // Estimates how far the turn shifts the shape's outer parts, squared. With extents (0.5,
        // 2, 0.5) and scale (1, 1, 1), 0.2 radians gives 0.04 * 4.5 * 3 = 0.54.
        if (angle * angle * m_CarvedExtentSize * SqrMagnitude(m_CarvedScale) > threshold)
            return true;
    }
    if ((m_DirtyBits & kScaled) != 0 && m_CarvedExtentSize * SqrMagnitude(m_CarvedScale - transform.GetLossyScale()) > threshold)
        return true;
    // The bits stay set, so small moves add up against the carved position until they pass the
    // threshold.
    return false;
}

void NavMeshObstacle::RecordCarveState(CarveObstacle& record)
{
    Transform& transform = TransformOf(*this);
    m_CarvedPosition = transform.GetPosition();
    m_CarvedRotation = transform.GetRotation();
    m_CarvedScale = transform.GetLossyScale();
    GetCarveShape(record.matrix, record.extents);
    // The squared length of the unscaled half-size, which is why NeedsRecarve multiplies it by a
    // scale term.
    m_CarvedExtentSize = SqrMagnitude(record.extents);
    m_DirtyBits = 0;
}
