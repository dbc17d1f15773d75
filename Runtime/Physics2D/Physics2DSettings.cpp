// Physics2DSettings: defaults, ranges, the serialized form, the layer matrix and
// what the settings push into the world.
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <algorithm>
#include "Runtime/Physics2D/internal/Box2DGlue.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// One set of values for the whole module, not one per settings object: the last Physics2DSettings
// to run ApplySolverSettings decides what is in it. The struct's own initialisers make it readable
// before any settings object exists.
Box2DTuning g_Tuning;

// Tied to the width of a matrix entry: each is a uint32_t with one bit per layer, so this count
// cannot grow without a wider entry type.
const int kLayerCount = 32;

// Both ends are inclusive, and the minimum is above zero in every row of the table.
struct SolverRange
{
    float minimum;
    float maximum;
};

// By SolverValue; only the polygon radius (m_MinPenetrationForPenalty) has its own upper bound.
const SolverRange kSolverRanges[Physics2DSettings::kSolverValueCount] = {
    {0.0001f, 1000000.0f}, {0.0001f, 1000000.0f}, {0.0001f, 1000000.0f}, {0.0001f, 1000000.0f},
    {0.0001f, 1000000.0f}, {0.0001f, 1.0f},       {0.0001f, 1000000.0f}, {0.0001f, 1000000.0f},
    {0.0001f, 1000000.0f}, {0.0001f, 1000000.0f}, {0.0001f, 1000000.0f},
};

float ClampSolver(float value, const SolverRange& range) { return ClampRange(value, range.minimum, range.maximum); }
}

// The reference is writable, but a value set through it lasts only until the next
// ApplySolverSettings, which overwrites every member from the settings fields.
Box2DTuning& GetBox2DTuning() { return g_Tuning; }

Physics2DSettings::Physics2DSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    // The numeric fields have no initialisers in the class, so this call gives them their first
    // values. It also reaches ApplySolverSettings, so merely constructing a settings object
    // rewrites the module-wide tuning.
    Reset();
}

// Publishes the solver values at the end but does not push gravity into the world; that takes
// ApplyGravity, which AwakeFromLoad and SetGravity call.
void Physics2DSettings::Reset()
{
    Super::Reset();
    // Entries already present stay: a reset never forgets the layers set so far.
    if (m_LayerCollisionMatrix.size() < size_t(kLayerCount))
        m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    // Angles are kept in degrees in the fields and become radians only in ApplySolverSettings: 8
    // here is published as about 0.1396.
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_RaycastsHitTriggers = true;
    m_RaycastsStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    ApplySolverSettings();
}

// The array must list the fields in the order of the SolverValue enum, and kSolverRanges must
// follow the same order, because one index selects from both. A value added to the enum needs an
// entry in each, and kSolverValueCount itself is not a valid argument.
float* Physics2DSettings::SolverField(SolverValue which)
{
    float* const fields[kSolverValueCount] = {
        &m_VelocityThreshold, &m_MaxLinearCorrection,      &m_MaxAngularCorrection,  &m_MaxTranslationSpeed,
        &m_MaxRotationSpeed,  &m_MinPenetrationForPenalty, &m_BaumgarteScale,        &m_BaumgarteTimeOfImpactScale,
        &m_TimeToSleep,       &m_LinearSleepTolerance,     &m_AngularSleepTolerance,
    };
    return fields[which];
}

// Clamps in place without publishing. A stored 0 becomes 0.0001, and a polygon radius of 5 becomes
// 1 while a velocity threshold of 5 stays as it is.
void Physics2DSettings::ClampSolverValues()
{
    for (int i = 0; i < kSolverValueCount; ++i)
    {
        float* field = SolverField(SolverValue(i));
        *field = ClampSolver(*field, kSolverRanges[i]);
    }
}

// Repairs the fields only: zero or negative iteration counts become 1, but g_Tuning and the world
// keep their old values until AwakeFromLoad or a setter applies the new ones.
void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_VelocityIterations = std::max(1, m_VelocityIterations);
    m_PositionIterations = std::max(1, m_PositionIterations);
    ClampSolverValues();
    // A file may hold a shorter matrix: the missing layers collide with everything.
    if (m_LayerCollisionMatrix.size() < size_t(kLayerCount))
        m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
}

// Applies the fields as they are, without clamping, so loaded values need to have been through
// CheckConsistency first.
void Physics2DSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ApplyGravity();
    ApplySolverSettings();
}

void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    m_Gravity = gravity;
    ApplyGravity();
}

// Only stored: unlike the solver values, the iteration counts have no place in Box2DTuning and are
// read back through the getter.
void Physics2DSettings::SetVelocityIterations(int count) { m_VelocityIterations = std::max(1, count); }

void Physics2DSettings::SetPositionIterations(int count) { m_PositionIterations = std::max(1, count); }

// Clamps the one value but republishes the whole set, which keeps derived members such as the
// squares in step.
void Physics2DSettings::SetSolverValue(SolverValue which, float value)
{
    *SolverField(which) = ClampSolver(value, kSolverRanges[which]);
    ApplySolverSettings();
}

// Keeps the matrix symmetric by changing both entries. Ignoring layers 3 and 5 clears bit 5 of
// entry 3 and bit 3 of entry 5; with equal layers both statements touch the same bit.
void Physics2DSettings::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorString(FormatString("Failed IgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1));
        return;
    }
    if (m_LayerCollisionMatrix.size() < size_t(kLayerCount))
        m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
    if (ignore)
    {
        // For layer2 = 5 the mask is 0xFFFFFFDF, so the other 31 bits survive. The unsigned 1u
        // keeps the shift well defined for layer 31.
        m_LayerCollisionMatrix[layer1] &= ~(1u << layer2);
        m_LayerCollisionMatrix[layer2] &= ~(1u << layer1);
    }
    else
    {
        m_LayerCollisionMatrix[layer1] |= 1u << layer2;
        m_LayerCollisionMatrix[layer2] |= 1u << layer1;
    }
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorString(FormatString("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1));
        return false;
    }
    // An entry that is not there counts as colliding, in line with the all-ones fill used when the
    // matrix is extended.
    if (size_t(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

// Without a world the value simply stays in m_Gravity until a later call finds one.
void Physics2DSettings::ApplyGravity()
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    // Zero gravity sets nothing in motion, so sleeping bodies can stay asleep.
    if (m_Gravity.x == 0.0f && m_Gravity.y == 0.0f)
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        // Box2D does not integrate sleeping bodies, so without this a body at rest would hang in
        // place after gravity changes. Static and kinematic bodies, and those with a gravity scale
        // of 0, do not respond to gravity and are left alone.
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f && !body->IsAwake())
            body->SetAwake(true);
    }
}

void Physics2DSettings::ApplySolverSettings()
{
    Box2DTuning& tuning = g_Tuning;
    tuning.polygonRadius = m_MinPenetrationForPenalty;
    tuning.velocityThreshold = m_VelocityThreshold;
    tuning.maxLinearCorrection = m_MaxLinearCorrection;
    tuning.maxAngularCorrection = m_MaxAngularCorrection * kDegreesToRadians;
    tuning.maxTranslation = m_MaxTranslationSpeed;
    tuning.maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    tuning.maxRotation = m_MaxRotationSpeed * kDegreesToRadians;
    // Squares the converted value, not the degrees: 360 degrees is about 6.283 radians, which
    // gives about 39.48.
    tuning.maxRotationSquared = tuning.maxRotation * tuning.maxRotation;
    tuning.baumgarte = m_BaumgarteScale;
    tuning.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    tuning.timeToSleep = m_TimeToSleep;
    tuning.linearSleepTolerance = m_LinearSleepTolerance;
    tuning.angularSleepTolerance = m_AngularSleepTolerance * kDegreesToRadians;
}

template<class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferFlowMapping(transfer, m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_RaycastsStartInColliders, "m_RaycastsStartInColliders");
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    // The three bools above take one byte each, so the position is realigned before the 32-bit
    // matrix entries. Adding or moving a small field has to keep this call between the two.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
}

IMPLEMENT_OBJECT_SERIALIZE(Physics2DSettings)
IMPLEMENT_ENGINE_CLASS(Physics2DSettings)

Physics2DSettings* GetPhysics2DSettingsPtr()
{
    return static_cast<Physics2DSettings*>(GetManagerFromContext(kPhysics2DSettings));
}

// The fallback is built once: it is registered in the manager slot, so later calls return the same
// object. The reference should not be kept across a change of that slot.
Physics2DSettings& GetPhysics2DSettings()
{
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    if (settings != nullptr)
        return *settings;
    // The player loads or creates every global manager before the first level;
    // code that runs before that (tools, tests) gets one made from code, as the
    // player would make it.
    settings = static_cast<Physics2DSettings*>(ProduceObject(kClassPhysics2DSettings, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    // Pushes the default gravity into the world, if there is one, which Reset alone does not do.
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    SetManagerInContext(kPhysics2DSettings, settings);
    return *settings;
}
