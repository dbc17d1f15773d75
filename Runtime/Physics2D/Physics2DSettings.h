// Physics2DSettings (class 19, global manager slot 16): gravity, the default
// material, the solver iteration counts, the values that stand for Box2D's
// tuning constants, three behaviour switches and the 32 x 32 layer matrix.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Serialization/TransferBase.h"

// What Box2D reads where its published build has compile-time constants. The
// installed Box2D takes only two of them at run time: the polygon radius (the
// skin of every polygon, edge and chain shape this module builds) and the
// velocity threshold (each new fixture's restitution threshold). The others are
// kept here, ready for a Box2D that reads them, and change nothing in 2.4.1.
struct Box2DTuning
{
    float polygonRadius = 0.01f;
    float velocityThreshold = 1.0f;
    float maxLinearCorrection = 0.2f;
    float maxAngularCorrection = 8.0f * 0.017453292f;
    float maxTranslation = 100.0f;
    float maxTranslationSquared = 100.0f * 100.0f;
    float maxRotation = 360.0f * 0.017453292f;
    float maxRotationSquared = (360.0f * 0.017453292f) * (360.0f * 0.017453292f);
    float baumgarte = 0.2f;
    float toiBaumgarte = 0.75f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 2.0f * 0.017453292f;
};

// The module-wide values; a freshly reset settings object writes them.
Box2DTuning& GetBox2DTuning();

class Physics2DSettings : public GlobalGameManager
{
    DECLARE_ENGINE_CLASS(Physics2DSettings, GlobalGameManager)

public:
    Physics2DSettings(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    void Reset() override;
    void CheckConsistency() override;
    // Gravity, then the solver values, into the world.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const Vector2f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector2f& gravity);
    int GetVelocityIterations() const { return m_VelocityIterations; }
    void SetVelocityIterations(int count);
    int GetPositionIterations() const { return m_PositionIterations; }
    void SetPositionIterations(int count);

    // The solver values, each clamped to its range (velocity threshold to
    // m_AngularSleepTolerance); every setter applies them again.
    enum SolverValue
    {
        kVelocityThreshold,
        kMaxLinearCorrection,
        kMaxAngularCorrection,
        kMaxTranslationSpeed,
        kMaxRotationSpeed,
        kMinPenetrationForPenalty,
        kBaumgarteScale,
        kBaumgarteTimeOfImpactScale,
        kTimeToSleep,
        kLinearSleepTolerance,
        kAngularSleepTolerance,
        kSolverValueCount
    };
    float GetSolverValue(SolverValue which) const { return *SolverField(which); }
    void SetSolverValue(SolverValue which, float value);

    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }
    bool GetRaycastsStartInColliders() const { return m_RaycastsStartInColliders; }
    void SetRaycastsStartInColliders(bool value) { m_RaycastsStartInColliders = value; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    void SetChangeStopsCallbacks(bool value) { m_ChangeStopsCallbacks = value; }

    const PPtr<PhysicsMaterial2D>& GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(const PPtr<PhysicsMaterial2D>& material) { m_DefaultMaterial = material; }

    // Layers outside 0..31 log "Failed IgnoreLayerCollision : layer numbers must
    // be between 0 and 31" and change nothing.
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    // Bit layer2 of entry layer1 clear; false (logged) for layers outside 0..31.
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // The world's gravity; sleeping dynamic bodies that gravity moves wake up.
    void ApplyGravity();
    // The tuning values from the fields (degrees become radians).
    void ApplySolverSettings();

private:
    float* SolverField(SolverValue which);
    const float* SolverField(SolverValue which) const { return const_cast<Physics2DSettings*>(this)->SolverField(which); }
    void ClampSolverValues();

    std::vector<uint32_t> m_LayerCollisionMatrix;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    Vector2f m_Gravity;
    int32_t m_VelocityIterations;
    int32_t m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection;
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;
    float m_MinPenetrationForPenalty;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;
    bool m_RaycastsHitTriggers;
    bool m_RaycastsStartInColliders;
    bool m_ChangeStopsCallbacks;
};

// The manager in slot 16 of the global manager table, or null.
Physics2DSettings* GetPhysics2DSettingsPtr();
// The same; a reset settings object stands in while none is loaded, so the
// components read the defaults.
Physics2DSettings& GetPhysics2DSettings();
