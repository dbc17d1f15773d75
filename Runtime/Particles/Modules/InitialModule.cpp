// InitialModule: new particles' values, gravity, seeds and the clamps after a read.
#include "Runtime/Particles/Modules/InitialModule.h"

#include <bit>

namespace
{
// This counter is shared by the ResetSeed methods of InitialModule and ShapeModule. With a
// settings seed of 0 each call takes its own number, so the two generators start differently.
uint32_t s_AutomaticSeed = 4919;
// Gravity steps below this squared length change nothing (one step under 1e-8).
constexpr float kNegligibleGravityStep = std::bit_cast<float>(0x322BCC76u);
}

uint32_t NextAutomaticParticleSeed() { return ++s_AutomaticSeed; }
void ResetAutomaticParticleSeed() { s_AutomaticSeed = 4919; }

InitialModule::InitialModule()
    : ParticleSystemModule(true)
    , gravityModifier(0.0f)
    , inheritVelocity(0.0f)
    , maxNumParticles(1000)
    , m_Random(0)
{
}

// Each particle takes two numbers from m_Random: the first drives colour, size, lifetime and
// rotation together, so these are correlated, and the second becomes its stored seed. Adding a
// draw here shifts the values of the particles that follow.
void InitialModule::Start(const ParticleSystemSettings& settings, const ParticleSystemState&, ParticleSystemParticles& ps,
                          const Matrix4x4f& emitMatrix, size_t from, float t)
{
    // Start curves are read at the system's normalized time, not a particle's age, so the whole
    // batch shares one curve position.
    const float nt = t / settings.lengthInSec;
    const uint32_t t16 = NormalizedTimeTo16(nt);
    const Vector3f origin(emitMatrix[12], emitMatrix[13], emitMatrix[14]);
    const Vector3f direction(emitMatrix[8], emitMatrix[9], emitMatrix[10]);
    const size_t count = ps.GetParticleCount();
    for (size_t i = from; i < count; ++i)
    {
        const uint32_t r = m_Random.Get();
        const float f = Rand::GetFloatFromInt(r);
        // The colour blend uses bits 15 to 22 of the same draw as a factor from 0 to 255. For
        // example, r = 0x18000 gives 3.
        const uint32_t f8 = (r >> 15) & 0xFF;
        const uint32_t colour = startColor.Evaluate(t16, f8);
        float size = startSize.Evaluate(nt, f);
        // The negated test also turns a NaN size into 0; the lifetime check below works the same
        // way.
        if (!(size > 0.0f))
            size = 0.0f;
        float lifetime = startLifetime.Evaluate(nt, f);
        if (!(lifetime > 0.0f))
            lifetime = 0.0f;
        const float rotation = startRotation.Evaluate(nt, f);
        ps.position[i] = origin;
        // Velocity holds just the emit matrix's z axis at this point. ShapeModule::PlaceParticle
        // later reads its length as the speed, so the start speed has to be applied in between.
        ps.velocity[i] = direction;
        ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.lifetime[i] = lifetime;
        ps.startLifetime[i] = lifetime;
        ps.size[i] = size;
        ps.rotation[i] = rotation;
        if (ps.usesRotationalSpeed)
            ps.rotationalSpeed[i] = 0.0f;
        ps.color[i] = ColorRGBA32(colour);
        ps.randomSeed[i] = m_Random.Get();
        if (ps.usesAxisOfRotation)
            ps.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
        for (int k = 0; k < ps.numEmitAccumulators; ++k)
            ps.emitAccumulator[k][i] = 0.0f;
    }
}

Vector3f InitialModule::GetGravity(const ParticleSystemSettings& settings, const ParticleSystemState& state) const
{
    Vector3f g = state.physicsGravity * gravityModifier;
    if (settings.moveWithTransform)
    {
        // Particles that move with the transform are simulated in local space, so world gravity is
        // taken through the inverse matrix as a vector, without translation.
        Matrix4x4f inverse;
        InvertAffineMatrix4x4(state.localToWorld, inverse);
        g = inverse.MultiplyVector3(g);
    }
    return g;
}

void InitialModule::Update(const ParticleSystemSettings& settings, const ParticleSystemState& state, ParticleSystemParticles& ps,
                           size_t from, size_t to, float dt)
{
    const Vector3f dv = GetGravity(settings, state) * dt;
    if (!(SqrMagnitude(dv) < kNegligibleGravityStep) && from < to)
    {
        for (size_t i = from; i < to; ++i)
            ps.velocity[i] += dv;
    }
    // These accumulators are cleared even when the gravity step is skipped, since they hold one
    // step's contributions. Whatever adds to them must run after this method.
    ps.animatedVelocity.fill(from, to, Vector3f(0.0f, 0.0f, 0.0f));
    if (ps.usesRotationalSpeed)
        ps.rotationalSpeed.fill(from, to, 0.0f);
}

void InitialModule::ResetSeed(const ParticleSystemSettings& settings)
{
    uint32_t seed = settings.randomSeed;
    if (seed == 0)
        seed = NextAutomaticParticleSeed();
    m_Random.SetSeed(seed);
}

void InitialModule::CheckConsistency()
{
    const float lifetime = startLifetime.scalar;
    // The scalar is kept within 0.05 to 100000. NaN fails both comparisons and ends up as 100000,
    // whereas a NaN start size becomes 0 on the next line.
    startLifetime.SetScalar(lifetime < 0.05f ? 0.05f : (lifetime < 100000.0f ? lifetime : 100000.0f));
    startSize.SetScalar(startSize.scalar > 0.0f ? startSize.scalar : 0.0f);
    if (!(maxNumParticles > 0))
        maxNumParticles = 0;
}
