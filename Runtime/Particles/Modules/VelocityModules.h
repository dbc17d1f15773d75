// The modules that change velocities in every simulation step: velocity over
// lifetime (into the animated velocity), force over lifetime (integrated into
// the velocity), the scene's wind zones, and the speed limit that damps the
// excess over a limit, per axis or by magnitude.
#pragma once

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

// The matrix that carries module-space vectors into simulation space (true), or
// the identity when the two spaces agree (false). `second` is its inverse.
bool GetTransformationMatrix(Matrix4x4f& out, bool systemInWorld, bool curvesInWorld, const Matrix4x4f& localToWorld);
bool GetTransformationMatrices(Matrix4x4f& first, Matrix4x4f& second, bool systemInWorld, bool curvesInWorld,
                               const Matrix4x4f& localToWorld);

class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule()
        : ParticleSystemModule(false)
        , inWorldSpace(false)
    {
    }
    void Update(const ParticleSystemSettings& settings, const ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t from, size_t to);
    // The displacement box over a lifetime T (added to the system bounds).
    void CalculateProceduralBounds(Vector3f& lo, Vector3f& hi, const Matrix4x4f& matrix, float T) const;

    static const char* GetTypeString() { return "VelocityModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }

    MinMaxCurve x, y, z;
    bool inWorldSpace;
};

class ForceModule : public ParticleSystemModule
{
public:
    ForceModule()
        : ParticleSystemModule(false)
        , inWorldSpace(false)
        , randomizePerFrame(false)
        , m_Random(0)
    {
    }
    void Update(const ParticleSystemSettings& settings, const ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t from, size_t to, float dt);
    void CalculateProceduralBounds(Vector3f& lo, Vector3f& hi, const Matrix4x4f& matrix, float T) const;

    static const char* GetTypeString() { return "ForceModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }

    MinMaxCurve x, y, z;
    bool inWorldSpace;
    bool randomizePerFrame;
    // Never reseeded: its sequence runs on for the module's life.
    Rand m_Random;
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule()
        : ParticleSystemModule(false)
        , multiplier(1.0f)
    {
    }
    // Main thread, before the frame's jobs: the active wind zones into the state.
    void AllocateCache(const ParticleSystemSettings& settings, ParticleSystemState& state) const;
    static void FreeCache(ParticleSystemState& state) { state.windZones.Release(); }
    void Update(const ParticleSystemSettings& settings, const ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t from, size_t to, float dt) const;

    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }

    float multiplier;
};

class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule()
        : ParticleSystemModule(false)
        , inWorldSpace(false)
        , separateAxis(false)
        , dampen(1.0f)
    {
    }
    void Update(const ParticleSystemSettings& settings, const ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t from, size_t to);
    void CheckConsistency();

    static const char* GetTypeString() { return "ClampVelocityModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
    }

    MinMaxCurve x, y, z, magnitude;
    bool inWorldSpace;
    bool separateAxis;
    float dampen;
};

enum : uint32_t
{
    kVelocityModuleSeed = 0xE0FBD834,
    kForceModuleSeed = 0x12460F3B,
    kClampVelocityModuleSeed = 0x13371337,
};
