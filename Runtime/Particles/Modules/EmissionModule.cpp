// EmissionModule: the per-step counts and the clamps after a read.
#include "Runtime/Particles/Modules/EmissionModule.h"

#include <cmath>

namespace
{
// The carried fraction and the whole particles of a step's amount.
uint32_t TakeWholeParticles(ParticleEmissionState& emission, float amount)
{
    emission.interval = amount >= 0.0001f ? 1.0f / amount : 1.0f;
    const float s = amount + emission.accumulator;
    // Amounts beyond the signed range are no particle count any system keeps.
    const int32_t n = s < 2147483520.0f ? int32_t(s) : 2147483520;
    emission.accumulator = s - float(n);
    return n > 0 ? uint32_t(n) : 0u;
}
}

EmissionModule::EmissionModule()
    : ParticleSystemModule(true)
    , m_Type(kEmissionTypeTime)
    , m_BurstCount(0)
{
    for (int k = 0; k < kMaxBursts; ++k)
    {
        burstTimes[k] = 0.0f;
        burstCounts[k] = 30;
    }
}

void EmissionModule::Emit(ParticleEmissionState& emission, uint32_t& total, uint32_t& continuous, const Vector3f& v,
                          float tBefore, float tAfter, float dt, float duration)
{
    if (m_Type != kEmissionTypeTime)
    {
        const float speed = std::sqrt(v.z * v.z + (v.x * v.x + v.y * v.y));
        const float amount = speed * (ClampPositive(rate.Evaluate(tAfter / duration, 1.0f)) * dt);
        total = continuous = TakeWholeParticles(emission, amount);
        return;
    }
    const float a = ClampPositive(tBefore);
    const float b = ClampPositive(tAfter);
    float amount;
    if (b >= a)
        amount = (b - a) * ClampPositive(rate.Evaluate(b / duration, 1.0f));
    else
        amount = b * ClampPositive(rate.Evaluate(b / duration, 1.0f)) +
                 (duration - a) * ClampPositive(rate.Evaluate(duration / duration, 1.0f));
    total = continuous = TakeWholeParticles(emission, amount);

    const int bursts = m_BurstCount < kMaxBursts ? m_BurstCount : kMaxBursts;
    float upper = b;
    if (b < a)
    {
        // The step wrapped: the bursts from the loop's start, and those up to its end.
        for (int k = 0; k < bursts; ++k)
            if (burstTimes[k] >= 0.0f && burstTimes[k] < b)
                total += burstCounts[k];
        upper = duration + 0.0001f;
    }
    for (int k = 0; k < bursts; ++k)
        if (burstTimes[k] >= a && burstTimes[k] < upper)
            total += burstCounts[k];
}

void EmissionModule::CheckConsistency()
{
    rate.SetScalar(rate.scalar > 0.0f ? rate.scalar : 0.0f);
    if (m_BurstCount > kMaxBursts)
        m_BurstCount = kMaxBursts;
    for (int k = 0; k < m_BurstCount; ++k)
        burstTimes[k] = burstTimes[k] > 0.0f ? burstTimes[k] : 0.0f;
}
