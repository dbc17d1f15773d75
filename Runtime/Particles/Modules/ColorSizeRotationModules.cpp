// Colour, size and rotation over lifetime and by speed.
#include "Runtime/Particles/Modules/ColorSizeRotationModules.h"

#include "Runtime/Particles/Modules/CurveLoops.h"

namespace
{
// The gradient's colour for a time and a particle, by state, from its key
// tables; one loop per state.
template<class TimeOf>
void ModulateByGradient(const MinMaxGradient& gradient, const ParticleSystemParticles& ps, ColorRGBA32* colors, size_t from,
                        size_t to, uint32_t seedConstant, TimeOf timeOf)
{
    // The tables are baked once per call and then shared by all particles. lower is filled only
    // for two gradients, the one case below that reads it.
    GradientKeyTable upper, lower;
    gradient.BuildKeyTables(upper, lower);
    // Multiplies into the colour already in the array, so successive colour modules compound and a
    // white gradient changes nothing.
    auto apply = [colors](size_t i, uint32_t g) { colors[i] = ColorRGBA32(ModulateColor(colors[i].GetPacked(), g)); };
    switch (gradient.minMaxState)
    {
    case kMinMaxGradientTwoGradients:
        for (size_t i = from; i < to; ++i)
        {
            const uint32_t t16 = timeOf(i);
            // The byte depends only on the particle's seed and the module's constant, so a
            // particle keeps the same blend between the gradients from call to call.
            const uint32_t f = ParticleRandomByte(ps.randomSeed[i], seedConstant);
            apply(i, Lerp8(EvaluateKeyTable(lower, t16), EvaluateKeyTable(upper, t16), f));
        }
        break;
    case kMinMaxGradientGradient:
        for (size_t i = from; i < to; ++i)
            apply(i, EvaluateKeyTable(upper, timeOf(i)));
        break;
    case kMinMaxGradientTwoColors:
    {
        // Two plain colours do not vary with time, so timeOf is not called.
        const uint32_t lo = gradient.minColor.GetPacked(), hi = gradient.maxColor.GetPacked();
        for (size_t i = from; i < to; ++i)
            apply(i, Lerp8(lo, hi, ParticleRandomByte(ps.randomSeed[i], seedConstant)));
        break;
    }
    // An unknown state is treated as a single colour, as in MinMaxGradient::Evaluate.
    default:
    {
        const uint32_t g = gradient.maxColor.GetPacked();
        for (size_t i = from; i < to; ++i)
            apply(i, g);
        break;
    }
    }
}

inline Vector3f TotalVelocity(const ParticleSystemParticles& ps, size_t i) { return ps.velocity[i] + ps.animatedVelocity[i]; }

// x = y - 0.001 when that is below x (the range stays at least 0.001 wide).
void LowerRangeStart(Vector2f& range)
{
    // The end of the range stays and the start gives way: (5, 2) becomes (1.999, 2).
    if (range.y - 0.001f < range.x)
        range.x = range.y - 0.001f;
}
}

void ColorModule::Update(const ParticleSystemParticles& ps, ColorRGBA32* colors, size_t from, size_t to) const
{
    ModulateByGradient(gradient, ps, colors, from, to, kColorModuleSeed,
                       [&ps](size_t i) { return NormalizedTimeTo16(NormalizedAge(ps, i)); });
}

void ColorBySpeedModule::Update(const ParticleSystemParticles& ps, ColorRGBA32* colors, size_t from, size_t to) const
{
    const SpeedRange speed(range);
    // Rounds to the nearest 16-bit time, so 0.5 becomes 32768. There is no clamp here, so
    // Normalize has to return a value in [0, 1].
    ModulateByGradient(gradient, ps, colors, from, to, kColorBySpeedModuleSeed,
                       [&](size_t i) { return uint32_t(speed.Normalize(TotalVelocity(ps, i)) * 65535.0f + 0.5f); });
}

void ColorBySpeedModule::CheckConsistency() { LowerRangeStart(range); }

void SizeModule::Update(const ParticleSystemParticles& ps, float* sizes, size_t from, size_t to)
{
    // The curve scales the size already in the array, so 0.5 halves it, and the size modules
    // compound.
    ForEachCurveValue(
        curve, ps, from, to, kSizeModuleSeed, [&ps](size_t i) { return NormalizedAge(ps, i); },
        [sizes](size_t i, float v) { sizes[i] *= ClampPositive(v); });
}

void SizeBySpeedModule::Update(const ParticleSystemParticles& ps, float* sizes, size_t from, size_t to)
{
    // Built once per call, outside the loop, since the range is the same for all particles.
    const SpeedRange speed(range);
    ForEachCurveValue(
        curve, ps, from, to, kSizeBySpeedModuleSeed, [&](size_t i) { return speed.Normalize(TotalVelocity(ps, i)); },
        [sizes](size_t i, float v) { sizes[i] *= ClampPositive(v); });
}

void SizeBySpeedModule::CheckConsistency() { LowerRangeStart(range); }

void RotationModule::Update(ParticleSystemParticles& ps, size_t from, size_t to)
{
    // Without this flag the rotational speeds are not in use, so the array must not be written.
    if (!ps.usesRotationalSpeed)
        return;
    float* speeds = ps.rotationalSpeed.data();
    // Adds to the speeds already there, so the rotation modules sum up and a second call in the
    // same step would count twice.
    ForEachCurveValue(
        curve, ps, from, to, kRotationModuleSeed, [&ps](size_t i) { return NormalizedAge(ps, i); },
        [speeds](size_t i, float v) { speeds[i] += v; });
}

void RotationBySpeedModule::Update(ParticleSystemParticles& ps, size_t from, size_t to)
{
    if (!ps.usesRotationalSpeed)
        return;
    const SpeedRange speed(range);
    float* speeds = ps.rotationalSpeed.data();
    // The speed measured is the length of the total velocity, so motion from animatedVelocity also
    // drives the spin.
    ForEachCurveValue(
        curve, ps, from, to, kRotationBySpeedModuleSeed, [&](size_t i) { return speed.Normalize(TotalVelocity(ps, i)); },
        [speeds](size_t i, float v) { speeds[i] += v; });
}

void RotationBySpeedModule::CheckConsistency()
{
    // Here the end gives way, unlike in LowerRangeStart: (5, 5) becomes (5, 5.001), and (5, 2)
    // does too.
    if (range.y < range.x + 0.001f)
        range.y = range.x + 0.001f;
}
