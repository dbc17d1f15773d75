// Velocity, force, wind and speed-limit modules.
#include "Runtime/Particles/Modules/VelocityModules.h"

#include <cmath>
#include "Runtime/Camera/WindZone.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/Modules/CurveLoops.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// Changes the velocities of particles [from, to) in two separate arrays: the velocity curves add
// to animatedVelocity, while forces and wind add to velocity. The speed limit reads the sum of
// both but writes only velocity, so it limits just what the other updates have added before it
// runs. Wind needs AllocateCache to have filled state.windZones beforehand. The procedural bounds
// functions use integrals of the same curves instead of stepping particles.
bool IsLowerCurveState(int state) { return (state & ~1) == kMinMaxTwoCurves; }

// apply(i, v) with the three axis curves evaluated for particle i: one loop per
// call, by the states and forms of the three curves together.
template<class Apply>
void ForEachAxisValue(MinMaxCurve& cx, MinMaxCurve& cy, MinMaxCurve& cz, const ParticleSystemParticles& ps, size_t from,
                      size_t to, uint32_t seedConstant, Apply apply)
{
    MinMaxCurve* curves[3] = {&cx, &cy, &cz};
    // The flags cover the three curves together: a single axis without an optimized form sends all
    // three through the general evaluation below.
    bool allScalar = true, allOptimized = true, allRandom = true;
    for (MinMaxCurve* c : curves)
    {
        allScalar = allScalar && c->minMaxState == kMinMaxScalar;
        allOptimized = allOptimized && c->isOptimized;
        allRandom = allRandom && IsLowerCurveState(c->minMaxState);
    }
    // Constant curves need neither age nor random numbers, so one vector serves the whole range.
    if (allScalar)
    {
        const Vector3f v(cx.scalar, cy.scalar, cz.scalar);
        for (size_t i = from; i < to; ++i)
            apply(i, v);
        return;
    }
    for (size_t i = from; i < to; ++i)
    {
        const float t = NormalizedAge(ps, i);
        // Reseeded from the particle's seed on every call, so a particle gets the same three
        // numbers each step and stays on its own blend between the curves. The seed constant gives
        // each module a different sequence. All three numbers are drawn whether used or not, which
        // keeps y and z independent of the state of x.
        Rand random(ps.randomSeed[i] + seedConstant);
        const float r[3] = {random.GetFloat(), random.GetFloat(), random.GetFloat()};
        Vector3f v;
        for (int k = 0; k < 3; ++k)
        {
            MinMaxCurve& c = *curves[k];
            if (allOptimized && allRandom)
            {
                // A draw of 0 gives the lower curve and 1 the upper: with values 2 and 6, a draw
                // of 0.25 gives 0.75 * 2 + 0.25 * 6 = 3. The optimized forms are not multiplied by
                // the scalar here, unlike the general form below.
                v[k] = (1.0f - r[k]) * c.minOptimized.Evaluate(t) + r[k] * c.maxOptimized.Evaluate(t);
            }
            else if (allOptimized)
            {
                v[k] = c.maxOptimized.Evaluate(t);
            }
            else
            {
                v[k] = c.maxCurve.Evaluate(t) * c.scalar;
                if (c.minMaxState == kMinMaxTwoCurves)
                    v[k] = r[k] * v[k] + (1.0f - r[k]) * c.minCurve.Evaluate(t) * c.scalar;
            }
        }
        apply(i, v);
    }
}

// The displacement box of three axis ranges, carried through the inverse of the
// system matrix when the curves are in world space.
void FinishProceduralBox(Vector3f& lo, Vector3f& hi, bool inWorldSpace, const Matrix4x4f& matrix)
{
    if (!inWorldSpace)
        return;
    // The corners are converted to centre and extents for the transform, then back. The result is
    // again axis-aligned, so a rotation can make the box larger.
    Matrix4x4f inverse;
    InvertAffineMatrix4x4(matrix, inverse);
    const AABB box = TransformAABBSlow(AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f), inverse);
    lo = box.m_Center - box.m_Extent;
    hi = box.m_Center + box.m_Extent;
}

// Squared distance from a point to a box (centre, extents).
float SqrDistanceToBox(const Vector3f& p, const Vector3f& centre, const Vector3f& extents)
{
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        // Only the part beyond the extents counts, so a point inside the box has distance 0. For
        // extents of 2 around the origin, the point (5, 0, 0) is 3 outside on one axis and yields
        // 9.
        const float d = std::fabs(p[k] - centre[k]) - extents[k];
        if (d > 0.0f)
            sum += d * d;
    }
    return sum;
}
}

bool GetTransformationMatrix(Matrix4x4f& out, bool systemInWorld, bool curvesInWorld, const Matrix4x4f& localToWorld)
{
    // The identity is written even when false is returned, so the output is usable either way; the
    // result only lets callers skip the multiplication.
    out.SetIdentity();
    if (systemInWorld == curvesInWorld)
        return false;
    if (systemInWorld)
        out = localToWorld;
    else
        InvertAffineMatrix4x4(localToWorld, out);
    return true;
}

bool GetTransformationMatrices(Matrix4x4f& first, Matrix4x4f& second, bool systemInWorld, bool curvesInWorld,
                               const Matrix4x4f& localToWorld)
{
    // Set before the early return, so both matrices are the identity when the spaces agree.
    second.SetIdentity();
    if (!GetTransformationMatrix(first, systemInWorld, curvesInWorld, localToWorld))
        return false;
    InvertAffineMatrix4x4(first, second);
    return true;
}

// ---- Velocity over lifetime ----

void VelocityModule::Update(const ParticleSystemSettings& settings, const ParticleSystemState& state, ParticleSystemParticles& ps,
                            size_t from, size_t to)
{
    Matrix4x4f m;
    const bool map = GetTransformationMatrix(m, !settings.moveWithTransform, inWorldSpace, state.localToWorld);
    Vector3f* animated = ps.animatedVelocity.data();
    // The test stays outside the loops, so particles pay for the matrix multiplication only when
    // the spaces differ.
    if (map)
        ForEachAxisValue(x, y, z, ps, from, to, kVelocityModuleSeed,
                         [&](size_t i, const Vector3f& v) { animated[i] += m.MultiplyVector3(v); });
    else
        ForEachAxisValue(x, y, z, ps, from, to, kVelocityModuleSeed, [&](size_t i, const Vector3f& v) { animated[i] += v; });
}

void VelocityModule::CalculateProceduralBounds(Vector3f& lo, Vector3f& hi, const Matrix4x4f& matrix, float T) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    for (int k = 0; k < 3; ++k)
    {
        // The range is an integral over normalized age, so the lifetime scales it to a
        // displacement: 3 becomes 6 for a lifetime of 2.
        curves[k]->GetIntegralRange(lo[k], hi[k]);
        lo[k] = lo[k] * T;
        hi[k] = hi[k] * T;
    }
    FinishProceduralBox(lo, hi, inWorldSpace, matrix);
}

// ---- Force over lifetime ----

void ForceModule::Update(const ParticleSystemSettings& settings, const ParticleSystemState& state, ParticleSystemParticles& ps,
                         size_t from, size_t to, float dt)
{
    Matrix4x4f m;
    const bool map = GetTransformationMatrix(m, !settings.moveWithTransform, inWorldSpace, state.localToWorld);
    Vector3f* velocity = ps.velocity.data();
    // Without per-frame randomness the draws come from each particle's seed, so its force follows
    // one fixed blend of the curves for its whole life.
    if (!randomizePerFrame)
    {
        if (map)
            ForEachAxisValue(x, y, z, ps, from, to, kForceModuleSeed,
                             [&](size_t i, const Vector3f& f) { velocity[i] += m.MultiplyVector3(f) * dt; });
        else
            ForEachAxisValue(x, y, z, ps, from, to, kForceModuleSeed,
                             [&](size_t i, const Vector3f& f) { velocity[i] += f * dt; });
        return;
    }
    for (size_t i = from; i < to; ++i)
    {
        const float t = NormalizedAge(ps, i);
        // Drawn from the module's shared generator, so the values depend on how many particles
        // were updated before. Separate statements fix the order x, y, z; C++ leaves the
        // evaluation order of function arguments open.
        const float rx = m_Random.GetFloat();
        const float ry = m_Random.GetFloat();
        const float rz = m_Random.GetFloat();
        const Vector3f f(x.Evaluate(t, rx), y.Evaluate(t, ry), z.Evaluate(t, rz));
        velocity[i] += (map ? m.MultiplyVector3(f) : f) * dt;
    }
}

void ForceModule::CalculateProceduralBounds(Vector3f& lo, Vector3f& hi, const Matrix4x4f& matrix, float T) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    // Force is integrated twice to reach a displacement, and each integration over normalized age
    // brings one factor of T: 3 becomes 12 for a lifetime of 2.
    const float T2 = T * T;
    for (int k = 0; k < 3; ++k)
    {
        curves[k]->GetDoubleIntegralRange(lo[k], hi[k]);
        lo[k] = lo[k] * T2;
        hi[k] = hi[k] * T2;
    }
    FinishProceduralBox(lo, hi, inWorldSpace, matrix);
}

// ---- External forces ----

void ExternalForcesModule::AllocateCache(const ParticleSystemSettings&, ParticleSystemState& state) const
{
    TimeManager* timeManager = GetTimeManagerPtr();
    const float time = timeManager != nullptr ? timeManager->GetTimeSinceLevelLoad() : 0.0f;
    WindZone::List& zones = GetWindZones();
    size_t count = 0;
    for (WindZone* zone = zones.GetHead(); zone != nullptr; zone = zones.GetNext(*zone))
        ++count;
    // The elements start uninitialized, so the second walk has to fill every field of every entry.
    // The list must not change between the two walks.
    state.windZones.resize_uninitialized(count);
    size_t k = 0;
    for (WindZone* zone = zones.GetHead(); zone != nullptr; zone = zones.GetNext(*zone), ++k)
    {
        WindZoneData& data = state.windZones[k];
        Transform* transform =
            zone->GetGameObjectPtr() != nullptr
                ? static_cast<Transform*>(zone->GetGameObjectPtr()->QueryComponentImplementation(kClassTransform))
                : nullptr;
        Matrix4x4f matrix;
        if (transform != nullptr)
            transform->GetLocalToWorldMatrix(matrix);
        data.position = matrix.GetPosition();
        data.direction = matrix.GetAxisZ();
        data.mode = zone->GetMode();
        data.radius = zone->GetRadius();
        // Three cosines at different rates give a less regular gust than one would. Strength
        // swings around the main wind: at time 0, main 2 and pulse magnitude 0.5 give 2 * (0.5 *
        // 0.999 + 1), about 3. A magnitude of 0 leaves the main wind constant.
        const float angle = time * 3.1415927f * zone->GetWindPulseFrequency();
        data.strength =
            zone->GetWindMain() *
            (zone->GetWindPulseMagnitude() * ((std::cos(angle) + std::cos(angle * 0.375f) + std::cos(angle * 0.05f)) * 0.333f) +
             1.0f);
    }
}

void ExternalForcesModule::Update(const ParticleSystemSettings& settings, const ParticleSystemState& state,
                                  ParticleSystemParticles& ps, size_t from, size_t to, float dt) const
{
    Matrix4x4f m;
    // The zones are cached in world space, but a system that moves with its transform simulates in
    // local space.
    if (settings.moveWithTransform)
        InvertAffineMatrix4x4(state.localToWorld, m);
    const Vector3f centre = (state.minBounds + state.maxBounds) * 0.5f;
    const Vector3f extents = (state.maxBounds - state.minBounds) * 0.5f;
    Vector3f* velocity = ps.velocity.data();
    for (size_t z = 0; z < state.windZones.size(); ++z)
    {
        const WindZoneData& zone = state.windZones[z];
        const float s = zone.strength * multiplier;
        if (zone.mode == 0)
        {
            // The same for every particle, so it is computed once per zone.
            const Vector3f push = m.MultiplyVector3(zone.direction) * s * dt;
            for (size_t i = from; i < to; ++i)
                velocity[i] += push;
        }
        else if (zone.mode == 1)
        {
            const Vector3f zoneCentre = m.MultiplyPoint3(zone.position);
            const float R = zone.radius;
            // Skips a zone whose sphere does not reach the system's bounds. A radius of 0 also
            // fails this strict comparison, so the division by R below never sees it.
            if (!(SqrDistanceToBox(zoneCentre, centre, extents) < R * R))
                continue;
            for (size_t i = from; i < to; ++i)
            {
                const Vector3f v = zoneCentre - ps.position[i];
                const float dist = Magnitude(v);
                // A particle practically at the centre has no usable direction and gets no push,
                // which avoids dividing by a near-zero length.
                const Vector3f u = dist > 1e-5f ? v / dist : Vector3f(0.0f, 0.0f, 0.0f);
                float f = dist / R;
                // A particle can lie beyond the radius although the bounds touch the sphere.
                // Without the upper clamp, 1 - f * f would turn negative there and reverse the
                // push. Halfway out the factor is 0.75, and at the radius it is 0.
                f = f < 0.0f ? 0.0f : (f < 1.0f ? f : 1.0f);
                velocity[i] += u * s * (1.0f - f * f) * dt;
            }
        }
    }
}

// ---- Limit velocity over lifetime ----

void ClampVelocityModule::Update(const ParticleSystemSettings& settings, const ParticleSystemState& state,
                                 ParticleSystemParticles& ps, size_t from, size_t to)
{
    Vector3f* velocity = ps.velocity.data();
    const Vector3f* animated = ps.animatedVelocity.data();
    if (!separateAxis)
    {
        ForEachCurveValue(
            magnitude, ps, from, to, kClampVelocityModuleSeed, [&ps](size_t i) { return NormalizedAge(ps, i); },
            [&](size_t i, float limit) {
                // The limit applies to the total motion, but only velocity is stored, so the
                // animated part is added here and taken off again at the end.
                const Vector3f w = velocity[i] + animated[i];
                float m = Magnitude(w);
                const Vector3f u = m > 1e-5f ? w / m : Vector3f(0.0f, 0.0f, 0.0f);
                // Dampen is the share of the excess removed per call, with no step time involved:
                // speed 10, limit 4 and dampen 0.5 give 7. A dampen of 1 cuts straight to the
                // limit, and 0 changes nothing.
                if (m > limit)
                    m = (1.0f - dampen) * m + dampen * limit;
                velocity[i] = u * m - animated[i];
            });
        return;
    }
    Matrix4x4f first, second;
    const bool map = GetTransformationMatrices(first, second, !settings.moveWithTransform, inWorldSpace, state.localToWorld);
    MinMaxCurve* curves[3] = {&x, &y, &z};
    for (size_t i = from; i < to; ++i)
    {
        // The same seed on every call keeps each particle's random limits steady from step to
        // step.
        Rand random(ps.randomSeed[i] + kClampVelocityModuleSeed);
        const float r[3] = {random.GetFloat(), random.GetFloat(), random.GetFloat()};
        Vector3f w = velocity[i] + animated[i];
        if (map)
            w = first.MultiplyVector3(w);
        const float t = NormalizedAge(ps, i);
        for (int k = 0; k < 3; ++k)
        {
            const float limit = curves[k]->Evaluate(t, r[k]);
            // The sign is set aside so that one limit holds in both directions: -10 with limit 4
            // and dampen 0.5 becomes -7.
            const float sign = w[k] < 0.0f ? -1.0f : 1.0f;
            float m = std::fabs(w[k]);
            if (m > limit)
                m = (1.0f - dampen) * m + dampen * limit;
            w[k] = sign * m;
        }
        w = w - animated[i];
        if (map)
            w = second.MultiplyVector3(w);
        velocity[i] = w;
    }
}

void ClampVelocityModule::CheckConsistency()
{
    // NaN fails both comparisons and becomes 1.
    dampen = dampen < 0.0f ? 0.0f : (dampen < 1.0f ? dampen : 1.0f);
    for (MinMaxCurve* c : {&x, &y, &z, &magnitude})
    {
        // A limit is compared with a magnitude, so a negative scalar makes no sense; it becomes 0,
        // as does NaN. The optimized curves are built from the scalar and therefore have to be
        // rebuilt after this.
        c->scalar = c->scalar > 0.0f ? c->scalar : 0.0f;
        c->BuildOptimizedCurves(c->scalar, c->minMaxState);
    }
}
