// The modules that change one attribute from a curve or gradient evaluated at
// the particle's normalized age (over lifetime) or normalized speed (by speed):
// colour and size at render time, on the draw's copies; the rotation pair adds
// angular velocity in every simulation step.
#pragma once

#include <cmath>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Serialization/TransferImplementation.h"

// The speed range of a by-speed module: range.x maps to 0, range.y to 1.
struct SpeedRange
{
    // The constructor computes offset from scale, and members initialise in declaration order, so
    // scale must stay declared before offset. For range (2, 6), scale is 0.25 and offset is -0.5,
    // so speed 4 normalizes to 0.5.
    float scale;
    float offset;
    // A reversed range works too: (6, 2) gives scale -0.25 and offset 1.5, so speed 2 maps to 1
    // and speed 6 to 0. With equal ends of 0 or more the division yields infinity, v becomes NaN
    // and Normalize returns 0.
    explicit SpeedRange(const Vector2f& range)
        : scale(1.0f / (range.y - range.x))
        , offset(-(range.x * scale))
    {
    }
    // min(v, 1) for v >= 0, else 0 (NaN gives 0).
    float Normalize(const Vector3f& w) const
    {
        const float s = std::sqrt((w.x * w.x + w.y * w.y) + w.z * w.z);
        const float v = s * scale + offset;
        // With range (2, 6), speed 1 gives v = -0.25 and returns 0, while speed 10 gives v = 2 and
        // returns 1. Testing v >= 0 first is what sends NaN to the 0 branch.
        return v >= 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    }
};

// The by-speed modules' "range", a flow-mapped Vector2f.
template<class TransferFunction>
void TransferSpeedRange(TransferFunction& transfer, Vector2f& range)
{
    TransferFlowMapping(transfer, range, "range");
}

class ColorModule : public ParticleSystemModule
{
public:
    ColorModule()
        : ParticleSystemModule(false)
    {
    }
    // The particles are const here, so the evaluated colours can go only into the caller's array
    // and the stored start colours stay intact between draws.
    void Update(const ParticleSystemParticles& ps, ColorRGBA32* colors, size_t from, size_t to) const;

    static const char* GetTypeString() { return "ColorModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The enabled flag and its padding must be transferred before the gradient. Changing the
        // order of these calls changes the layout of the module's record.
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
    }

    MinMaxGradient gradient;
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    // The default range (0, 1) gives scale 1 and offset 0, so the speed itself is the gradient
    // position until it reaches 1.
    ColorBySpeedModule()
        : ParticleSystemModule(false)
        , range(0.0f, 1.0f)
    {
    }
    void Update(const ParticleSystemParticles& ps, ColorRGBA32* colors, size_t from, size_t to) const;
    void CheckConsistency();

    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
        TransferSpeedRange(transfer, range);
    }

    MinMaxGradient gradient;
    Vector2f range;
};

class SizeModule : public ParticleSystemModule
{
public:
    SizeModule()
        : ParticleSystemModule(false)
    {
    }
    // ForEachCurveValue takes its curve by non-const reference, so a method that hands it this
    // member cannot be const.
    void Update(const ParticleSystemParticles& ps, float* sizes, size_t from, size_t to);

    static const char* GetTypeString() { return "SizeModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }

    MinMaxCurve curve;
};

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule()
        : ParticleSystemModule(false)
        , range(0.0f, 1.0f)
    {
    }
    void Update(const ParticleSystemParticles& ps, float* sizes, size_t from, size_t to);
    void CheckConsistency();

    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        TransferSpeedRange(transfer, range);
    }

    MinMaxCurve curve;
    Vector2f range;
};

class RotationModule : public ParticleSystemModule
{
public:
    RotationModule()
        : ParticleSystemModule(false)
    {
    }
    // InitialModule::Update zeroes rotationalSpeed for the particles it steps, so angular velocity
    // added before that call in the same step would be lost.
    void Update(ParticleSystemParticles& ps, size_t from, size_t to);

    static const char* GetTypeString() { return "RotationModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }

    MinMaxCurve curve;
};

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    RotationBySpeedModule()
        : ParticleSystemModule(false)
        , range(0.0f, 1.0f)
    {
    }
    void Update(ParticleSystemParticles& ps, size_t from, size_t to);
    void CheckConsistency();

    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        TransferSpeedRange(transfer, range);
    }

    MinMaxCurve curve;
    Vector2f range;
};

// The module constants added to a particle's seed for its random draws.
enum : uint32_t
{
    // ForEachCurveValue combines a particle's stored seed with one of these constants, so no
    // per-module random state has to be kept. The values differ so that modules do not share a
    // draw for the same particle. Changing one changes the look of effects that use a random
    // range, even with a fixed seed.
    kColorModuleSeed = 0x591BC05C,
    kColorBySpeedModuleSeed = 0x40EB95E4,
    kSizeModuleSeed = 0x8D2C8431,
    kSizeBySpeedModuleSeed = 0xF3857F6F,
    kRotationModuleSeed = 0x6AED452E,
    kRotationBySpeedModuleSeed = 0xDEC4AEA1,
};
