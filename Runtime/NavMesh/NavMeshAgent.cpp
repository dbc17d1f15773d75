// NavMeshAgent: settings and their clamps, the crowd agent's life, requests, and
// the per-frame state and transform write-back.
#include "Runtime/NavMesh/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Doubles as the "not set" mark: destinations start at it, and a cached yaw equal to it makes
// UpdateRotation read the heading from the transform again.
const float kInfinity = std::numeric_limits<float>::infinity();
const float kMinimumSize = 1e-5f;
const float kMaximumSpeed = 1e15f;
const float kTwoPi = 6.28318530717958647692f;
const float kPi = 3.14159265358979323846f;
// Marks "no target chosen" in m_TargetPolygon. It differs from 0, which SetDestination takes as
// "no polygon found", so the two must not be mixed.
const NavMeshPolyRef kNoPolygon = 0xFFFFFFFFu;

Transform& TransformOf(NavMeshAgent& agent) { return *static_cast<Transform*>(agent.GetGameObject().QueryTransform()); }

// The comparison is written so that NaN fails it and comes back as the minimum; PositiveOrZero
// turns NaN into 0 the same way.
float AtLeastMinimumSize(float value) { return value > kMinimumSize ? value : kMinimumSize; }
float PositiveOrZero(float value) { return value > 0.0f ? value : 0.0f; }
}

NavMeshAgent::NavMeshAgent(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Destination(kInfinity, kInfinity, kInfinity)
    , m_RequestedDestination(kInfinity, kInfinity, kInfinity)
{
    m_Flags &= uint8_t(~(kWithinStoppingDistance | kStopped | kHasRequestedDestination));
    Reset();
}

// Restores the default settings but leaves m_CrowdHandle alone, so an agent already in the crowd
// keeps its old parameters until UpdateActiveAgentParameters runs.
void NavMeshAgent::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_Acceleration = 8.0f;
    m_AngularSpeed = 120.0f;
    m_Speed = 3.5f;
    m_AvoidancePriority = 50;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = kAllNavMeshLayers;
    m_StoppingDistance = 0.0f;
    m_CachedLinkOwner = 0;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_CachedYaw = kInfinity;
    // Keeps the stopped, within-stopping-distance and requested-destination bits as they are; both
    // kinds of transform update come on and a rotation halt is lifted.
    m_Flags = uint8_t((m_Flags | kUpdatePosition | kUpdateRotation) & ~kRotationHalted);
}

// Brings loaded or freshly set values into range. Several setters store their argument raw and
// rely on UpdateActiveAgentParameters calling this before anything reaches the crowd.
void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, 0, 99);
    m_Speed = std::min(PositiveOrZero(m_Speed), kMaximumSpeed);
    m_StoppingDistance = PositiveOrZero(m_StoppingDistance);
    m_Acceleration = PositiveOrZero(m_Acceleration);
    m_AngularSpeed = PositiveOrZero(m_AngularSpeed);
    m_Height = AtLeastMinimumSize(m_Height);
    m_Radius = AtLeastMinimumSize(m_Radius);
}

template<class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    // The order of the calls is the order of the data, and the strings are the stored field names,
    // so changing either breaks reading of saved agents. Note that the priority is stored without
    // the m_ prefix.
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    // The three bools before this take less than a full word, so the stream is aligned again
    // before the next float.
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshAgent)
IMPLEMENT_ENGINE_CLASS(NavMeshAgent)

void NavMeshAgent::InitializeClass()
{
    RegisterMessageCallback(
        kClassNavMeshAgent, kOnTransformChanged,
        [](void* receiver, int, MessageArgs& args) {
            // The untyped receiver goes back to Object first and then down to the agent, so that
            // the compiler can apply any pointer adjustment between the two types.
            static_cast<NavMeshAgent*>(static_cast<Object*>(receiver))->OnTransformChanged(static_cast<int>(args.data));
        },
        kMessageParamInt);
}

// Loaded values are clamped here, and if the agent is already in the crowd they are pushed to it
// as well.
void NavMeshAgent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateActiveAgentParameters();
}

// May return null when there is no manager. Many methods dereference the result directly once they
// have seen a handle other than -1, so an agent with a handle depends on the manager and its crowd
// still existing.
CrowdSimulation* NavMeshAgent::Crowd() const
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetCrowd() : nullptr;
}

// The guard for requests that make no sense outside the crowd. It logs an error naming the
// operation, and the caller then returns its own neutral value such as false, 0 or infinity.
bool NavMeshAgent::CheckInCrowd(const char* operation) const
{
    if (m_CrowdHandle != -1)
        return true;
    const std::string message =
        std::string("\"") + operation + "\" can only be called on an active agent that has been placed on a NavMesh.";
    ErrorString(message);
    return false;
}

// Registration comes first and does not depend on placement: an agent that finds no mesh now stays
// registered and can join later through OnNavMeshChanged.
void NavMeshAgent::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->RegisterAgent(*this);
    AddToCrowd();
}

void NavMeshAgent::RemoveFromManager()
{
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->UnregisterAgent(*this);
}

void NavMeshAgent::OnNavMeshChanged()
{
    if (m_CrowdHandle == -1)
    {
        AddToCrowd();
        return;
    }
    RelocateOnNavMesh();
}

void NavMeshAgent::RelocateOnNavMesh()
{
    // Polygon references of the former mesh mean nothing on the new one. Clearing the target also
    // makes the SetDestination below issue a full move request instead of adjusting the old
    // target.
    m_TargetPolygon = kNoPolygon;
    if (!Crowd()->RelocateAgent(m_CrowdHandle))
    {
        // With no place on the new mesh the agent leaves the crowd but stays registered, so a
        // later mesh change gives it another chance to join.
        RemoveFromCrowd();
        return;
    }
    if (m_AutoRepath && (m_Flags & kHasRequestedDestination) != 0)
    {
        // SetDestination ends a stop and turns position updates on, which is right for a user's
        // call but not for this internal repeat. The flags are saved so that an agent halted
        // before the mesh changed is still halted afterwards.
        const uint8_t saved = m_Flags;
        SetDestination(m_RequestedDestination);
        m_Flags = uint8_t((m_Flags & ~kStopped) | (saved & kStopped));
        SetUpdatePosition((saved & kUpdatePosition) != 0);
    }
}

namespace
{
// What a user must mend: the scene's reference, or the mesh it names.
std::string WhyNoNavMesh()
{
    // Checks from the outside in, so the first missing piece is the one reported: settings,
    // reference, loaded object, then its Detour data.
    const NavMeshSettings* settings = GetNavMeshSettingsPtr();
    if (settings == nullptr)
        return " (the scene has no NavMeshSettings)";
    if (settings->GetNavMesh().IsNull())
        return " (the scene's NavMeshSettings references no NavMesh)";
    const NavMesh* mesh = settings->GetNavMesh().Resolve();
    if (mesh == nullptr)
        return " (the NavMesh that the scene's NavMeshSettings references is not loaded)";
    if (mesh->GetDetourNavMesh() == nullptr)
        return " (the NavMesh '" + std::string(mesh->GetName()) + "' of the scene's NavMeshSettings failed to load)";
    // Everything on the mesh side is present, so the warning goes out without a reason added.
    return std::string();
}
}

// Places the agent at its foot point and starts it with itself as destination. Failure logs a
// warning and returns; callers such as Warp look at m_CrowdHandle to learn the outcome.
void NavMeshAgent::AddToCrowd()
{
    if (!IsWorldPlaying())
        return;
    CrowdSimulation* crowd = Crowd();
    if (crowd == nullptr || crowd->GetNavMeshQuery() == nullptr)
    {
        WarningString("Failed to create agent because there is no valid NavMesh" + WhyNoNavMesh());
        return;
    }
    CrowdAgentParams params;
    FillCrowdAgentParams(params);
    if (!crowd->AddAgent(&m_CrowdHandle, FootPoint(), params))
    {
        WarningStringObject("Failed to create agent because it is not close enough to the NavMesh", GetInstanceID());
        return;
    }
    CrowdAgent& agent = crowd->GetAgent(m_CrowdHandle);
    m_TargetPolygon = agent.corridor.GetFirstPolygon();
    // Until a request is made, the destination reads as the agent's own place on the mesh.
    // kHasRequestedDestination is not set here, since nobody asked for this target.
    m_Destination = m_RequestedDestination = agent.corridor.GetPosition();
    // Forces the first rotation update to start from the transform's real heading rather than one
    // cached in an earlier stay.
    m_CachedYaw = kInfinity;
    float costs[kNavMeshLayerCount];
    NavMeshLayers* layers = GetNavMeshLayersPtr();
    // Area costs belong to the single crowd agent, so they are copied in on every join; without a
    // layers object each layer costs 1. Costs changed through SetLayerCost are therefore replaced
    // after a Warp.
    for (int i = 0; i < kNavMeshLayerCount; ++i)
        costs[i] = layers != nullptr ? layers->GetLayerCost(unsigned(i)) : 1.0f;
    crowd->SetAreaCosts(m_CrowdHandle, costs, kNavMeshLayerCount);
}

void NavMeshAgent::RemoveFromCrowd()
{
    if (m_CrowdHandle == -1)
        return;
    if (CrowdSimulation* crowd = Crowd())
        crowd->RemoveAgent(&m_CrowdHandle);
    // Cleared here as well, so the agent counts as outside even when the crowd has already gone
    // and RemoveAgent could not be called.
    m_CrowdHandle = -1;
    m_TargetPolygon = kNoPolygon;
}

void NavMeshAgent::GetScaleFactors(float* horizontal, float* vertical)
{
    // Absolute values keep sizes positive under mirroring, and the wider horizontal axis wins: a
    // scale of (-2, 1, 3) gives 3 and 1.
    const Vector3f scale = TransformOf(*this).GetLossyScale();
    *horizontal = std::max(std::fabs(scale.x), std::fabs(scale.z));
    *vertical = std::fabs(scale.y);
}

void NavMeshAgent::FillCrowdAgentParams(CrowdAgentParams& params)
{
    float horizontal = 1.0f, vertical = 1.0f;
    GetScaleFactors(&horizontal, &vertical);
    // The size is clamped again after scaling, because a scale of 0 would otherwise turn a valid
    // radius or height into 0.
    params.radius = AtLeastMinimumSize(m_Radius * horizontal);
    params.height = AtLeastMinimumSize(m_Height * vertical);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    // The crowd's scale runs the other way: the default 50 is sent as 49, and 0 is sent as 99.
    // CheckConsistency keeps the input within 0 to 99, so the result stays in that range too.
    params.priority = 99 - m_AvoidancePriority;
    // Bit 1 stands for obstacle avoidance, 2 for automatic link traversal and 4 for auto braking;
    // the defaults set all three, giving 7.
    params.updateFlags =
        uint8_t((m_ObstacleAvoidanceType != 0 ? 1 : 0) | (m_AutoTraverseOffMeshLink ? 2 : 0) | (m_AutoBraking ? 4 : 0));
    params.obstacleAvoidanceType = uint8_t(m_ObstacleAvoidanceType);
    params.walkableMask = m_WalkableMask;
}

// The common end of the setters, of loading and of scale changes: clamp first, then rebuild the
// whole parameter set and hand it over. Outside the crowd only the clamping happens, and
// AddToCrowd sends the values later.
void NavMeshAgent::UpdateActiveAgentParameters()
{
    CheckConsistency();
    if (m_CrowdHandle == -1)
        return;
    if (CrowdSimulation* crowd = Crowd())
    {
        CrowdAgentParams params;
        FillCrowdAgentParams(params);
        crowd->UpdateAgentParameters(m_CrowdHandle, params);
    }
}

void NavMeshAgent::SetRadius(float radius)
{
    m_Radius = AtLeastMinimumSize(radius);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetHeight(float height)
{
    m_Height = AtLeastMinimumSize(height);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetSpeed(float speed)
{
    m_Speed = std::min(PositiveOrZero(speed), kMaximumSpeed);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAngularSpeed(float speed)
{
    // Stored raw; the call below clamps it to 0 or more, as it does for the acceleration.
    m_AngularSpeed = speed;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAcceleration(float acceleration)
{
    m_Acceleration = acceleration;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAvoidancePriority(int priority)
{
    // Clamped by the call below: 150 becomes 99, which reaches the crowd as 0.
    m_AvoidancePriority = priority;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetObstacleAvoidanceType(int type)
{
    m_ObstacleAvoidanceType = type;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetWalkableMask(uint32_t mask)
{
    if (mask == m_WalkableMask)
        return;
    m_WalkableMask = mask;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAutoTraverseOffMeshLink(bool value)
{
    m_AutoTraverseOffMeshLink = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAutoBraking(bool value)
{
    m_AutoBraking = value;
    UpdateActiveAgentParameters();
}

// The point on the ground below the pivot. The offset goes through the whole transform, so scale
// and rotation count: with offset 1, a vertical scale of 2 and an upright pivot at height 5, the
// foot is at height 3.
Vector3f NavMeshAgent::FootPoint() { return TransformOf(*this).TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f)); }

// The reverse of FootPoint: adds the current pivot-to-foot difference to a foot position. In the
// example of FootPoint that difference is 2, so a foot at height 0 puts the pivot at 2.
Vector3f NavMeshAgent::TransformPositionForFootPoint(const Vector3f& foot)
{
    Transform& transform = TransformOf(*this);
    return foot + (transform.GetPosition() - FootPoint());
}

void NavMeshAgent::SetBaseOffset(float offset)
{
    // Must be stored before the transform is moved, since the position is worked out through
    // FootPoint with the new offset. The simulated foot stays put and the pivot moves.
    m_BaseOffset = offset;
    if (m_CrowdHandle != -1 && GetUpdatePosition())
    {
        if (CrowdSimulation* crowd = Crowd())
            TransformOf(*this).SetPosition(TransformPositionForFootPoint(crowd->GetAgent(m_CrowdHandle).position));
    }
}

void NavMeshAgent::SetUpdatePosition(bool value)
{
    // An unchanged value must not reach the code below, which would move the simulated agent to
    // the transform.
    if (value == GetUpdatePosition())
        return;
    m_Flags = uint8_t(value ? (m_Flags | kUpdatePosition) : (m_Flags & ~kUpdatePosition));
    // While updates were off, the transform and the simulation may have drifted apart. The
    // transform wins: the crowd agent is moved to it before write-back starts again.
    if (value && m_CrowdHandle != -1)
    {
        if (CrowdSimulation* crowd = Crowd())
            crowd->MoveAgent(m_CrowdHandle, FootPoint());
    }
}

// UpdateRotation uses this value together with atan2 results, so it has to be in radians.
float NavMeshAgent::ReadYaw() { return QuaternionToEuler(TransformOf(*this).GetRotation()).y; }

void NavMeshAgent::SetUpdateRotation(bool value)
{
    m_Flags = uint8_t(value ? (m_Flags | kUpdateRotation) : (m_Flags & ~kUpdateRotation));
    // Turning then continues from the heading the transform has now, not from the one cached
    // before updates were switched off.
    if (value)
        m_CachedYaw = ReadYaw();
}

// Snaps the target to the nearest polygon the agent's filter accepts and passes it to the crowd.
// True means the request was taken; the path itself may still be pending, see IsPathPending.
bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    if (!CheckInCrowd("SetDestination"))
        return false;
    // Recorded before anything can fail, so UpdateAutoRepath can try the same raw target again
    // after a failed request.
    m_RequestedDestination = target;
    m_Flags |= kHasRequestedDestination;
    CrowdSimulation& crowd = *Crowd();
    NavMeshPolyRef polygon = 0;
    Vector3f nearest;
    crowd.GetNavMeshQuery()->FindNearestPoly(target, crowd.GetSearchExtents(), crowd.GetAgentFilter(m_CrowdHandle), &polygon,
                                             &nearest);
    if (polygon == 0)
        return false;
    // A target in the same polygon on a fresh path just shifts the end point. A different polygon,
    // no target or a stale path needs a new move request.
    if (m_TargetPolygon == kNoPolygon || m_TargetPolygon != polygon || IsPathStale())
    {
        if (!crowd.RequestMoveTarget(m_CrowdHandle, polygon, nearest))
            return false;
        m_TargetPolygon = polygon;
    }
    else if (!crowd.AdjustMoveTarget(m_CrowdHandle, m_TargetPolygon, nearest))
    {
        return false;
    }
    // The snapped point, whereas m_RequestedDestination keeps what the caller passed.
    m_Destination = nearest;
    // A new destination ends a stop, including the position halt of Stop(true). The rotation halt
    // is lifted by the next UpdateStopping, once it sees kStopped gone.
    if ((m_Flags & kStopped) != 0)
    {
        m_Flags &= uint8_t(~kStopped);
        SetUpdatePosition(true);
    }
    return true;
}

Vector3f NavMeshAgent::GetDestination()
{
    // The corridor's target is used only once the request has settled; before that the last
    // accepted point is returned.
    if (HasPath() && !IsPathPending())
        return Crowd()->GetAgent(m_CrowdHandle).corridor.GetTarget();
    return m_Destination;
}

float NavMeshAgent::GetRemainingDistance()
{
    if (!CheckInCrowd("GetRemainingDistance"))
        return kInfinity;
    return Crowd()->GetRemainingDistance(m_CrowdHandle);
}

bool NavMeshAgent::HasPath()
{
    if (m_CrowdHandle == -1 || m_TargetPolygon == kNoPolygon)
        return false;
    const CrowdAgent& agent = Crowd()->GetAgent(m_CrowdHandle);
    // An agent on a link or waiting for one counts as having a path without looking at its
    // corners; a walking one needs at least one corner left to steer to.
    return agent.state == kCrowdAgentOnOffMeshLink || agent.state == kCrowdAgentWaitingForLink ||
           (agent.state == kCrowdAgentWalking && agent.cornerCount > 0);
}

bool NavMeshAgent::IsPathPending() { return m_CrowdHandle != -1 && Crowd()->GetAgent(m_CrowdHandle).hasMoveRequest != 0; }

bool NavMeshAgent::IsPathStale() { return m_CrowdHandle != -1 && Crowd()->GetAgent(m_CrowdHandle).IsPathStale(); }

bool NavMeshAgent::IsPathValid() { return m_CrowdHandle != -1 && Crowd()->GetAgent(m_CrowdHandle).corridor.IsValid(); }

int NavMeshAgent::GetPathStatus()
{
    if (m_CrowdHandle == -1)
        return kPathInvalid;
    const PathCorridor& corridor = Crowd()->GetAgent(m_CrowdHandle).corridor;
    if (!corridor.IsValid())
        return kPathInvalid;
    return corridor.IsPartial() ? kPathPartial : kPathComplete;
}

Vector3f NavMeshAgent::GetPathEndPosition()
{
    // Outside the crowd there is no corridor: the agent's own position stands in.
    if (m_CrowdHandle == -1)
        return TransformOf(*this).GetPosition();
    return Crowd()->GetAgent(m_CrowdHandle).corridor.GetTarget();
}

Vector3f NavMeshAgent::GetSteeringTarget()
{
    if (m_CrowdHandle == -1)
        return TransformOf(*this).GetPosition();
    return Crowd()->GetSteeringTarget(m_CrowdHandle);
}

Vector3f NavMeshAgent::GetVelocity()
{
    // This is the measured velocity. GetDesiredVelocity reads newVelocity instead, and
    // UpdateRotation turns by a third value, velocity.
    return m_CrowdHandle == -1 ? Vector3f(0, 0, 0) : Crowd()->GetAgent(m_CrowdHandle).measuredVelocity;
}

void NavMeshAgent::SetVelocity(const Vector3f& velocity)
{
    if (m_CrowdHandle != -1)
        Crowd()->SetAgentVelocity(m_CrowdHandle, velocity);
}

Vector3f NavMeshAgent::GetDesiredVelocity()
{
    return m_CrowdHandle == -1 ? Vector3f(0, 0, 0) : Crowd()->GetAgent(m_CrowdHandle).newVelocity;
}

// Where the transform would be if the simulated position were written to it, which is useful while
// position updates are off.
Vector3f NavMeshAgent::GetNextPosition()
{
    if (m_CrowdHandle == -1)
        return TransformOf(*this).GetPosition();
    return TransformPositionForFootPoint(Crowd()->GetAgent(m_CrowdHandle).position);
}

void NavMeshAgent::SetNextPosition(const Vector3f& position)
{
    if (m_CrowdHandle == -1)
        return;
    Transform& transform = TransformOf(*this);
    // The base offset as a world vector, with rotation and scale applied. Subtracting it turns the
    // caller's pivot position into the foot position the crowd works with.
    const Vector3f up = transform.TransformPoint(Vector3f(0.0f, m_BaseOffset, 0.0f)) - transform.GetPosition();
    Crowd()->MoveAgentOnMesh(m_CrowdHandle, position - up);
}

bool NavMeshAgent::Warp(const Vector3f& position)
{
    // Leaving first drops the old path and sets the handle to -1, so a transform message caused by
    // the move is ignored by OnTransformChanged. If rejoining fails, the object stays at the new
    // position outside the crowd.
    RemoveFromCrowd();
    TransformOf(*this).SetPosition(position);
    AddToCrowd();
    return m_CrowdHandle != -1;
}

void NavMeshAgent::Move(const Vector3f& offset)
{
    if (!CheckInCrowd("Move"))
        return;
    CrowdSimulation& crowd = *Crowd();
    crowd.MoveAgentOnMesh(m_CrowdHandle, crowd.GetAgent(m_CrowdHandle).position + offset);
    // The position is read back from the crowd rather than added to the transform, so the
    // transform ends up where the agent really did.
    if (GetUpdatePosition())
        TransformOf(*this).SetPosition(TransformPositionForFootPoint(crowd.GetAgent(m_CrowdHandle).position));
}

// The path and the requested destination are kept for Resume. Without stopUpdates only the flag is
// set, and UpdateStopping tells the crowd to brake; with it the velocity drops to zero at once and
// transform writes cease.
void NavMeshAgent::Stop(bool stopUpdates)
{
    if (!CheckInCrowd("Stop"))
        return;
    m_Flags |= kStopped;
    if (stopUpdates)
    {
        Crowd()->SetAgentVelocity(m_CrowdHandle, Vector3f(0, 0, 0));
        m_Flags = uint8_t((m_Flags & ~kUpdatePosition) | kRotationHalted);
    }
}

void NavMeshAgent::Resume()
{
    if (!CheckInCrowd("Resume"))
        return;
    m_Flags &= uint8_t(~kStopped);
    // Turns position updates on whatever they were before the stop, and if they were off also
    // moves the crowd agent to the transform.
    SetUpdatePosition(true);
}

void NavMeshAgent::ResetPath()
{
    if (!CheckInCrowd("ResetPath"))
        return;
    Crowd()->ResetMoveTarget(m_CrowdHandle);
    // Clearing kHasRequestedDestination matters most: otherwise auto repath would bring the
    // dropped destination back.
    m_Flags &= uint8_t(~(kWithinStoppingDistance | kStopped | kHasRequestedDestination));
    m_TargetPolygon = kNoPolygon;
}

void NavMeshAgent::SetLayerCost(unsigned layer, float cost)
{
    if (!CheckInCrowd("SetLayerCost"))
        return;
    // The index is unsigned, so this one comparison also rejects negative values that a caller
    // converted.
    if (layer >= unsigned(kNavMeshLayerCount))
    {
        ErrorString("Index out of bounds");
        return;
    }
    Crowd()->SetAreaCost(m_CrowdHandle, int(layer), cost);
}

float NavMeshAgent::GetLayerCost(unsigned layer)
{
    if (!CheckInCrowd("GetLayerCost"))
        return 0.0f;
    if (layer >= unsigned(kNavMeshLayerCount))
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return Crowd()->GetAgentFilter(m_CrowdHandle).m_AreaCost[layer];
}

void NavMeshAgent::UpdateStopping(float remaining)
{
    // The comparison is strict, so with the default stopping distance of 0 an agent with 0 left to
    // go is not "within". An infinite remaining distance never is either.
    const bool within = remaining < m_StoppingDistance && HasPath();
    m_Flags = uint8_t(within ? (m_Flags | kWithinStoppingDistance) : (m_Flags & ~kWithinStoppingDistance));
    // The place where a rotation halt ends, after Resume, SetDestination or ResetPath has cleared
    // kStopped.
    if ((m_Flags & kStopped) == 0)
        m_Flags &= uint8_t(~kRotationHalted);
    Crowd()->SetAgentStopping(m_CrowdHandle, (m_Flags & (kWithinStoppingDistance | kStopped)) != 0);
}

void NavMeshAgent::UpdateAutoRepath(float remaining)
{
    const CrowdAgent& agent = Crowd()->GetAgent(m_CrowdHandle);
    // An invalid corridor is replanned at once. A partial, stale one waits until the agent has
    // nearly used it up: with a radius of 0.5 it repaths at 0.4 remaining but not at 0.6. Agents
    // crossing a link are left alone in that second case.
    const bool repath = !IsPathValid() || (agent.state != kCrowdAgentOnOffMeshLink && agent.corridor.IsPartial() &&
                                           agent.IsPathStale() && !(remaining > agent.radius));
    if (!repath)
        return;
    // Without a known target polygon SetDestination cannot settle for adjusting the old target and
    // has to request a new path.
    m_TargetPolygon = kNoPolygon;
    SetDestination(m_RequestedDestination);
}

void NavMeshAgent::UpdateState()
{
    if (m_CrowdHandle == -1)
        return;
    const float remaining = Crowd()->GetRemainingDistance(m_CrowdHandle);
    UpdateStopping(remaining);
    if (m_AutoRepath && (m_Flags & kHasRequestedDestination) != 0)
        UpdateAutoRepath(remaining);
}

void NavMeshAgent::UpdateRotation(float deltaTime)
{
    if (m_CachedYaw == kInfinity)
        m_CachedYaw = ReadYaw();
    const Vector3f velocity = Crowd()->GetAgent(m_CrowdHandle).velocity;
    const float speedSqr = velocity.x * velocity.x + velocity.z * velocity.z;
    // The speed is squared, so this cuts off at about 0.03 units per second; below that the
    // direction is mostly noise and the heading is held.
    if (speedSqr > 0.001f)
    {
        // x comes first, so yaw 0 faces +z and a positive yaw turns towards +x.
        const float targetYaw = std::atan2(velocity.x, velocity.z);
        float diff = targetYaw - m_CachedYaw;
        // Wraps the difference into one turn and then to the shorter way round. From 3.0 to -3.0
        // the raw difference is -6.0, which becomes about 0.28, a small turn forwards.
        diff = diff - std::floor(diff / kTwoPi) * kTwoPi;
        if (diff > kPi)
            diff -= kTwoPi;
        // The first term is the angular speed converted from degrees to radians, 120 giving about
        // 2.09. The second eases the turn out: at speed 3 with 0.28 left the rate is about 1.13,
        // so that one applies.
        const float rate = std::min(m_AngularSpeed / 360.0f * 2.0f * kPi, std::fabs(diff) * (std::sqrt(speedSqr) + 1.0f));
        // A long frame cannot carry the heading past its target.
        const float step = std::min(rate * deltaTime, std::fabs(diff));
        m_CachedYaw += diff >= 0.0f ? step : -step;
    }
    Transform& transform = TransformOf(*this);
    // A quaternion about the y axis from half the yaw, so any pitch or roll on the object is
    // replaced. The write is silent because UpdateTransform sends one message for position and
    // rotation together.
    transform.SetPositionAndRotationSilently(transform.GetPosition(),
                                             Quaternionf(0.0f, std::sin(m_CachedYaw * 0.5f), 0.0f, std::cos(m_CachedYaw * 0.5f)));
}

void NavMeshAgent::UpdateTransform(float deltaTime)
{
    if (m_CrowdHandle == -1)
        return;
    Transform& transform = TransformOf(*this);
    int mask = 0;
    if (GetUpdatePosition())
    {
        transform.SetPositionSilently(TransformPositionForFootPoint(Crowd()->GetAgent(m_CrowdHandle).position));
        mask |= kPositionChanged;
    }
    if (GetUpdateRotation() && (m_Flags & kRotationHalted) == 0)
    {
        UpdateRotation(deltaTime);
        mask |= kRotationChanged;
    }
    if (mask == 0)
        return;
    // Agents do not hear the change they made themselves.
    MessageDispatchTable* table = GetMessageHandler();
    // Hearing it would move the crowd agent back onto the transform and throw away the cached yaw.
    // The switch covers the whole class, so it must be turned on again right after the send or no
    // agent would notice outside changes.
    if (table != nullptr)
        table->SetMessageEnabled(kOnTransformChanged.messageID, kClassNavMeshAgent, false);
    transform.SendTransformChanged(mask);
    if (table != nullptr)
        table->SetMessageEnabled(kOnTransformChanged.messageID, kClassNavMeshAgent, true);
}

// Handles changes made by others: the crowd agent follows the new position, the yaw is read again
// at the next rotation update, and a new scale changes the radius and height sent to the crowd.
void NavMeshAgent::OnTransformChanged(int mask)
{
    if (m_CrowdHandle == -1)
        return;
    if ((mask & kPositionChanged) != 0)
        Crowd()->MoveAgent(m_CrowdHandle, FootPoint());
    if ((mask & kRotationChanged) != 0)
        m_CachedYaw = kInfinity;
    if ((mask & kScaleChanged) != 0)
        UpdateActiveAgentParameters();
}

namespace
{
NavMesh* SceneNavMesh()
{
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    return settings != nullptr ? settings->GetNavMesh().Resolve() : nullptr;
}

bool IsFiniteTarget(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}

bool NavMeshAgent::SetPath(const NavMeshPath& path)
{
    if (!CheckInCrowd("SetPath"))
        return false;
    // The old path goes even if the new one is then rejected. It also clears the requested
    // destination, so auto repath will not replace a path set by hand.
    ResetPath();
    if (path.m_Status == kPathInvalid || path.m_PolygonCount == 0)
        return false;
    CrowdSimulation& crowd = *Crowd();
    crowd.SetAgentPath(m_CrowdHandle, path.m_SourcePosition, path.m_TargetPosition, path.m_Polygons, path.m_PolygonCount,
                       path.m_Status == kPathPartial);
    const NavMeshPolyRef last = crowd.GetAgent(m_CrowdHandle).corridor.GetLastPolygon();
    // The path counts as accepted only if the corridor ends in the polygon the caller gave.
    // Otherwise m_TargetPolygon stays unset and HasPath reports false.
    if (last != path.m_Polygons[path.m_PolygonCount - 1])
        return false;
    m_TargetPolygon = last;
    return true;
}

void NavMeshAgent::CopyPath(NavMeshPath& path)
{
    if (m_CrowdHandle == -1)
    {
        path.m_PolygonCount = 0;
        path.m_Status = kPathInvalid;
        return;
    }
    const PathCorridor& corridor = Crowd()->GetAgent(m_CrowdHandle).corridor;
    // A corridor longer than the path's array is cut to its capacity, while the target copied
    // below is still that of the whole corridor.
    path.m_PolygonCount = std::min(corridor.GetPathCount(), int(kNavMeshPathMaxPolygons));
    std::copy(corridor.GetPath(), corridor.GetPath() + path.m_PolygonCount, path.m_Polygons);
    path.m_SourcePosition = corridor.GetPosition();
    path.m_TargetPosition = corridor.GetTarget();
    path.m_Status = GetPathStatus();
}

int NavMeshAgent::CalculatePolygonPath(const Vector3f& target, NavMeshPath& path)
{
    if (!CheckInCrowd("CalculatePolygonPath"))
        return 0;
    NavMesh* navMesh = SceneNavMesh();
    // NaN or infinite targets are turned away before they reach the mesh query.
    if (!IsFiniteTarget(target) || navMesh == nullptr)
        return 0;
    CrowdSimulation& crowd = *Crowd();
    return navMesh->CalculatePolygonPath(path, crowd.GetAgent(m_CrowdHandle).corridor.GetPosition(), target,
                                         crowd.GetAgentFilter(m_CrowdHandle));
}

bool NavMeshAgent::DistanceToEdge(NavMeshHit& hit)
{
    if (!CheckInCrowd("DistanceToEdge"))
        return false;
    NavMesh* navMesh = SceneNavMesh();
    CrowdSimulation& crowd = *Crowd();
    return navMesh != nullptr && navMesh->DistanceToEdge(hit, crowd.GetAgent(m_CrowdHandle).corridor.GetPosition(),
                                                         crowd.GetAgentFilter(m_CrowdHandle));
}

bool NavMeshAgent::Raycast(const Vector3f& target, NavMeshHit& hit)
{
    if (!CheckInCrowd("Raycast"))
        return false;
    NavMesh* navMesh = SceneNavMesh();
    CrowdSimulation& crowd = *Crowd();
    return navMesh != nullptr && navMesh->Raycast(hit, crowd.GetAgent(m_CrowdHandle).corridor.GetPosition(), target,
                                                  crowd.GetAgentFilter(m_CrowdHandle));
}

// Looks ahead along the path for the first place the area mask forbids, by casting a ray from
// corner to corner for at most maxDistance. Returns true if something blocks the way, with
// hit.distance measured along the path.
bool NavMeshAgent::SamplePathPosition(uint32_t areaMask, float maxDistance, NavMeshHit& hit)
{
    if (!CheckInCrowd("SamplePathPosition"))
        return false;
    CrowdSimulation& crowd = *Crowd();
    const CrowdAgent& agent = crowd.GetAgent(m_CrowdHandle);
    // A copy, so narrowing the mask by areaMask does not change the agent's own filter.
    QueryFilter filter = crowd.GetAgentFilter(m_CrowdHandle);
    filter.m_WalkableMask &= areaMask;
    Vector3f start = agent.corridor.GetPosition();
    // Nothing to walk: no corners, or a distance that is zero, negative or NaN. The hit describes
    // the agent's own position.
    if (agent.cornerCount == 0 || !(maxDistance > 0.0f))
    {
        hit = {agent.position, Vector3f(0, 0, 0), 0.0f, GetCurrentPolygonMask(), 0};
        return false;
    }
    DetourNavMesh* mesh = Crowd()->GetNavMeshQuery()->GetMesh();
    // The agent already stands on a forbidden polygon, so the hit is right here at distance 0.
    if ((mesh->GetPolyFlags(agent.corridor.GetFirstPolygon()) & filter.m_WalkableMask) == 0)
    {
        hit = {agent.corridor.GetPosition(), Vector3f(0, 0, 0), 0.0f, GetCurrentPolygonMask(), 1};
        return true;
    }
    NavMesh* navMesh = SceneNavMesh();
    if (navMesh == nullptr)
        return false;
    float walked = 0.0f;
    for (int i = 0; i < agent.cornerCount && i < 4; ++i)
    {
        const Vector3f corner = agent.cornerVerts[i];
        const float remaining = maxDistance - walked;
        const float segment = Magnitude(corner - start);
        const bool last = segment >= remaining;
        // The last segment is shortened to what is left. With maxDistance 5 and segments of 3 and
        // 4, the second has 2 remaining and ends halfway, at 2/4 of its length.
        const Vector3f end = last ? start + (corner - start) * (remaining / segment) : corner;
        const bool blocked = navMesh->Raycast(hit, start, end, filter);
        if (last)
        {
            // Only a hit right where the shortened segment starts counts on it.
            if (blocked && hit.distance == 0.0f)
            {
                hit.distance = walked;
                return true;
            }
            hit.distance = maxDistance;
            return false;
        }
        if (blocked)
        {
            // The ray measures from the start of its own segment, so the length already walked is
            // added.
            hit.distance += walked;
            return true;
        }
        walked += segment;
        start = end;
    }
    return false;
}

bool NavMeshAgent::IsOnOffMeshLink()
{
    return m_CrowdHandle != -1 && Crowd()->GetAgent(m_CrowdHandle).state == kCrowdAgentOnOffMeshLink;
}

void NavMeshAgent::CompleteOffMeshLink()
{
    if (CheckInCrowd("CompleteOffMeshLink"))
        Crowd()->CompleteOffMeshLink(m_CrowdHandle);
}

// Fills everything but the two end points, which the callers supply. On failure the data is left
// untouched.
bool NavMeshAgent::FillOffMeshLinkData(OffMeshLinkData& data, NavMeshPolyRef link)
{
    DetourNavMeshQuery* query = Crowd()->GetNavMeshQuery();
    int32_t owner = 0;
    bool activated = false;
    if (query == nullptr || !query->GetMesh()->GetOffMeshLinkInfo(link, &owner, &activated))
        return false;
    data.valid = 1;
    data.activated = activated ? 1 : 0;
    data.instanceID = owner;
    data.linkType = query->GetMesh()->GetOffMeshLinkType(link);
    return true;
}

bool NavMeshAgent::GetCurrentOffMeshLinkData(OffMeshLinkData& data)
{
    data = OffMeshLinkData();
    if (!IsOnOffMeshLink())
        return false;
    const CrowdAgentLinkState& link = Crowd()->GetAgentLinkState(m_CrowdHandle);
    if (!FillOffMeshLinkData(data, link.linkRef))
    {
        data = OffMeshLinkData();
        return false;
    }
    data.startPos = link.startPosition;
    data.endPos = link.endPosition;
    return true;
}

bool NavMeshAgent::GetNextOffMeshLinkData(OffMeshLinkData& data)
{
    data = OffMeshLinkData();
    if (m_CrowdHandle == -1)
        return false;
    const PathCorridor& corridor = Crowd()->GetAgent(m_CrowdHandle).corridor;
    if (!corridor.IsValid() || corridor.GetPathCount() < 2)
        return false;
    DetourNavMesh* mesh = Crowd()->GetNavMeshQuery()->GetMesh();
    // Starts at 1 because the end points are looked up from the polygon before the link. The first
    // link found decides the result, even if its data cannot be read.
    for (int i = 1; i < corridor.GetPathCount(); ++i)
    {
        const NavMeshPolyRef link = corridor.GetPath()[i];
        if (!mesh->IsOffMeshConnection(link))
            continue;
        if (!FillOffMeshLinkData(data, link) ||
            !mesh->GetOffMeshConnectionEndPoints(corridor.GetPath()[i - 1], link, &data.startPos, &data.endPos))
        {
            data = OffMeshLinkData();
            return false;
        }
        return true;
    }
    return false;
}

void NavMeshAgent::ActivateCurrentOffMeshLink(bool activated)
{
    if (!IsOnOffMeshLink())
        return;
    const NavMeshPolyRef link = Crowd()->GetAgentLinkState(m_CrowdHandle).linkRef;
    int32_t owner = 0;
    if (activated)
    {
        // The owner remembered by the last deactivation is used up here, so an activation without
        // one before it finds 0 and acts on the mesh polygon.
        owner = m_CachedLinkOwner;
        m_CachedLinkOwner = 0;
    }
    else
    {
        bool current = false;
        Crowd()->GetNavMeshQuery()->GetMesh()->GetOffMeshLinkInfo(link, &owner, &current);
        m_CachedLinkOwner = owner;
    }
    // The owning component is preferred when it still exists; for an owner of 0 or a destroyed
    // object the link polygon itself is switched.
    if (OffMeshLink* component = owner != 0 ? dynamic_cast<OffMeshLink*>(FindObjectByInstanceID(owner)) : nullptr)
    {
        component->SetActivated(activated);
        return;
    }
    Crowd()->GetNavMeshQuery()->GetMesh()->SetOffMeshPolyActive(link, activated);
}

uint32_t NavMeshAgent::GetCurrentPolygonMask()
{
    if (m_CrowdHandle == -1)
        return 0xFFFFu;
    // On a link the link's own polygon is what the agent occupies, not the first one of the
    // corridor.
    const NavMeshPolyRef polygon = IsOnOffMeshLink() ? Crowd()->GetAgentLinkState(m_CrowdHandle).linkRef
                                                     : Crowd()->GetAgent(m_CrowdHandle).corridor.GetFirstPolygon();
    return Crowd()->GetNavMeshQuery()->GetMesh()->GetPolyFlags(polygon);
}
