// NavMeshObstacle (class 208): a game object that agents must go around, either as
// a moving cylinder the crowd avoids or as a shape cut out of the mesh tiles.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Scene/Behaviour.h"

struct CarveObstacle;

class NavMeshObstacle : public Behaviour
{
    DECLARE_ENGINE_CLASS(NavMeshObstacle, Behaviour)

public:
    // The change bits a carving obstacle collects until it is carved again.
    enum DirtyBits : uint32_t
    {
        kMoved = 1 << 0,
        kRotated = 1 << 1,
        kScaled = 1 << 2,
        kForceRecarve = 1 << 3, // construction, a carve-mode change and every mesh load
    };

    NavMeshObstacle(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    static void InitializeClass();

    void Reset() override;
    // The reset to context, after Reset on a component made at run time (added
    // to a game object): a cylinder around the drawn mesh when there is one.
    void ResetAndNotify() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Rigid bodies send their velocity to objects that ask for it.
    uint32_t CalculateSupportedMessages() override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    bool GetCarving() const { return m_Carve; }
    void SetCarving(bool carve);
    float GetMoveThreshold() const { return m_MoveThreshold; }
    void SetMoveThreshold(float threshold) { m_MoveThreshold = threshold; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void SetVelocity(const Vector3f& velocity);

    // (radius, height, radius) after the world scale.
    Vector3f GetScaledDimensions();
    // The local-to-world matrix and the local half-size box that is carved.
    void GetCarveShape(Matrix4x4f& matrix, Vector3f& extents);

    // Called by the manager.
    void OnNavMeshLoaded();
    void OnNavMeshUnloaded();
    void OnTransformChanged(int mask);

    // Called by the carving object.
    bool NeedsRecarve();
    void RecordCarveState(CarveObstacle& record);
    int& CarveIndex() { return m_CarveIndex; }
    int& ManagerIndex() { return m_ManagerIndex; }
    bool IsInCrowd() const { return m_CrowdHandle != -1; }
    uint32_t GetDirtyBits() const { return m_DirtyBits; }

private:
    void AddToCrowd();
    void RemoveFromCrowd();
    void UpdateCarveRegistration();
    void PushCrowdState();
    void PushCrowdSize();

    int m_ManagerIndex = -1;
    int m_CrowdHandle = -1;
    float m_Radius;
    float m_Height;
    Vector3f m_Velocity;
    float m_MoveThreshold;
    Vector3f m_CarvedPosition;
    Quaternionf m_CarvedRotation;
    Vector3f m_CarvedScale;
    float m_CarvedExtentSize = 0.0f;
    uint32_t m_DirtyBits = kForceRecarve;
    int m_CarveIndex = -1;
    bool m_Carve;
};
