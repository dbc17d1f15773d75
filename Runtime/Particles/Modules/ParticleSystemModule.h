// The base of the particle system's sixteen modules: one enabled flag, stored
// first in every module's record and followed by an alignment to 4 bytes.
#pragma once

#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ParticleSystemState.h"

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool on)
        : enabled(on)
    {
    }
    virtual ~ParticleSystemModule() = default;

    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool on) { enabled = on; }

    template<class TransferFunction>
    void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

    bool enabled;
};

// The normalized age of particle i: (start lifetime - lifetime) / start lifetime.
inline float NormalizedAge(const ParticleSystemParticles& ps, size_t i)
{
    return (ps.startLifetime[i] - ps.lifetime[i]) / ps.startLifetime[i];
}

// max(v, 0), with NaN giving 0.
inline float ClampPositive(float v) { return v > 0.0f ? v : 0.0f; }
