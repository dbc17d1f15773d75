// NavMeshAgent (class 195): the component that moves a game object over the
// navigation mesh as one agent of the crowd, between its settings and requests
// and the transform it writes back once per frame.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/NavMesh/CrowdSimulation.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Scene/Behaviour.h"

class Transform;

class NavMeshAgent : public Behaviour
{
    DECLARE_ENGINE_CLASS(NavMeshAgent, Behaviour)

public:
    // The flags byte.
    enum Flags : uint8_t
    {
        kUpdatePosition = 1 << 0, // the simulated position is written to the transform
        kUpdateRotation = 1 << 1, // the heading is written to the transform
        kWithinStoppingDistance = 1 << 2,
        kStopped = 1 << 3,
        kRotationHalted = 1 << 4, // set by a halting Stop; suppresses rotation updates
        kHasRequestedDestination = 1 << 5,
    };

    NavMeshAgent(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    static void InitializeClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Called by the manager.
    void OnNavMeshChanged();
    // In the crowd after the mesh changed: keep the agent and its request.
    void RelocateOnNavMesh();
    void AddToCrowd();
    void RemoveFromCrowd();
    void UpdateState();
    void UpdateTransform(float deltaTime);
    void OnTransformChanged(int mask);

    // Settings; the refreshing ones push the crowd parameters again.
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetBaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float offset);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed);
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float speed);
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float acceleration);
    float GetStoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float distance) { m_StoppingDistance = distance; }
    int GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int priority);
    int GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int type);
    uint32_t GetWalkableMask() const { return m_WalkableMask; }
    void SetWalkableMask(uint32_t mask);
    bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
    void SetAutoTraverseOffMeshLink(bool value);
    bool GetAutoBraking() const { return m_AutoBraking; }
    void SetAutoBraking(bool value);
    bool GetAutoRepath() const { return m_AutoRepath; }
    void SetAutoRepath(bool value) { m_AutoRepath = value; }
    bool GetUpdatePosition() const { return (m_Flags & kUpdatePosition) != 0; }
    void SetUpdatePosition(bool value);
    bool GetUpdateRotation() const { return (m_Flags & kUpdateRotation) != 0; }
    void SetUpdateRotation(bool value);
    uint8_t GetFlags() const { return m_Flags; }

    void UpdateActiveAgentParameters();
    void FillCrowdAgentParams(CrowdAgentParams& params);
    // (the larger of |scale.x| and |scale.z|, |scale.y|) of the world scale.
    void GetScaleFactors(float* horizontal, float* vertical);

    // Requests and state. The guarded ones log "<Name>" can only be called on an
    // active agent that has been placed on a NavMesh. outside the crowd.
    bool SetDestination(const Vector3f& target);
    Vector3f GetDestination();
    const Vector3f& GetRequestedDestination() const { return m_RequestedDestination; }
    float GetRemainingDistance();
    bool HasPath();
    bool IsPathPending();
    bool IsPathStale();
    bool IsPathValid();
    int GetPathStatus();
    Vector3f GetPathEndPosition();
    Vector3f GetSteeringTarget();
    Vector3f GetVelocity();
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetDesiredVelocity();
    Vector3f GetNextPosition();
    void SetNextPosition(const Vector3f& position);
    bool Warp(const Vector3f& position);
    void Move(const Vector3f& offset);
    void Stop(bool stopUpdates);
    void Resume();
    void ResetPath();
    void SetLayerCost(unsigned layer, float cost);
    float GetLayerCost(unsigned layer);

    // Whole paths, queries from the agent's position and off-mesh links.
    bool SetPath(const NavMeshPath& path);
    void CopyPath(NavMeshPath& path);
    int CalculatePolygonPath(const Vector3f& target, NavMeshPath& path);
    bool DistanceToEdge(NavMeshHit& hit);
    bool Raycast(const Vector3f& target, NavMeshHit& hit);
    bool SamplePathPosition(uint32_t areaMask, float maxDistance, NavMeshHit& hit);
    bool IsOnOffMeshLink();
    void CompleteOffMeshLink();
    void ActivateCurrentOffMeshLink(bool activated);
    bool GetCurrentOffMeshLinkData(OffMeshLinkData& data);
    bool GetNextOffMeshLinkData(OffMeshLinkData& data);
    uint32_t GetCurrentPolygonMask();
    int32_t GetCachedLinkOwner() const { return m_CachedLinkOwner; }

    bool IsInCrowd() const { return m_CrowdHandle != -1; }
    CrowdAgentHandle GetCrowdHandle() const { return m_CrowdHandle; }
    int& ManagerIndex() { return m_ManagerIndex; }

private:
    bool CheckInCrowd(const char* operation) const;
    bool FillOffMeshLinkData(OffMeshLinkData& data, NavMeshPolyRef link);
    Vector3f FootPoint();
    Vector3f TransformPositionForFootPoint(const Vector3f& foot);
    void UpdateStopping(float remaining);
    void UpdateAutoRepath(float remaining);
    void UpdateRotation(float deltaTime);
    float ReadYaw();
    CrowdSimulation* Crowd() const;

    Vector3f m_Destination;
    Vector3f m_RequestedDestination;
    float m_Radius;
    float m_Height;
    float m_BaseOffset;
    float m_Speed;
    float m_AngularSpeed;
    float m_CachedYaw;
    float m_Acceleration;
    float m_StoppingDistance;
    CrowdAgentHandle m_CrowdHandle = -1;
    int32_t m_CachedLinkOwner = 0;
    int m_ManagerIndex = -1;
    NavMeshPolyRef m_TargetPolygon = 0xFFFFFFFFu;
    int32_t m_ObstacleAvoidanceType;
    uint32_t m_WalkableMask;
    int32_t m_AvoidancePriority;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    uint8_t m_Flags = 0;
};
