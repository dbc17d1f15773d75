// InitialModule: the starting values of every new particle (position and
// direction from the emit matrix, lifetime, size, rotation, colour and seed),
// the start speed and inherit factor the system applies, gravity per step and
// the particle cap. It always runs.
#pragma once

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

// The process-wide automatic seed (the first request gives 4920); main thread only.
uint32_t NextAutomaticParticleSeed();
// Restarts the counter (tests that count seeds).
void ResetAutomaticParticleSeed();

class InitialModule : public ParticleSystemModule
{
public:
    InitialModule();

    // Particles [from, count): the buffer is sized already; t is the step's system time.
    void Start(const ParticleSystemSettings& settings, const ParticleSystemState& state, ParticleSystemParticles& ps,
               const Matrix4x4f& emitMatrix, size_t from, float t);
    // The acceleration added to velocities, in simulation space.
    Vector3f GetGravity(const ParticleSystemSettings& settings, const ParticleSystemState& state) const;
    // Gravity into velocity; the per-step accumulators cleared.
    void Update(const ParticleSystemSettings& settings, const ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t from, size_t to, float dt);
    void ResetSeed(const ParticleSystemSettings& settings);
    void AwakeFromLoad(const ParticleSystemSettings& settings) { ResetSeed(settings); }
    void CheckConsistency();

    static const char* GetTypeString() { return "InitialModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        enabled = true;
        TransferEnabled(transfer);
        transfer.Transfer(startLifetime, "startLifetime");
        transfer.Transfer(startSpeed, "startSpeed");
        transfer.Transfer(startColor, "startColor");
        transfer.Transfer(startSize, "startSize");
        transfer.Transfer(startRotation, "startRotation");
        transfer.Transfer(gravityModifier, "gravityModifier");
        transfer.Transfer(inheritVelocity, "inheritVelocity");
        transfer.Transfer(maxNumParticles, "maxNumParticles");
    }

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation;
    float gravityModifier;
    float inheritVelocity;
    int32_t maxNumParticles;
    Rand m_Random;
};
