// The serialized playback settings of a particle system, its runtime state and
// the per-frame records the modules keep in that state.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Particles/ParticleSystemParticles.h"

struct ParticleSystemSettings
{
    float lengthInSec = 5.0f;
    float startDelay = 0.0f;
    float speed = 1.0f;
    uint32_t randomSeed = 0;
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    // Particles live in the transform's local space (else in world space).
    bool moveWithTransform = true;

    // Length 0.1 .. 100000, delay and speed not below 0.
    void CheckConsistency();

    static const char* GetTypeString() { return "ParticleSystemSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(randomSeed, "randomSeed");
        transfer.Transfer(looping, "looping");
        transfer.Transfer(prewarm, "prewarm");
        transfer.Transfer(playOnAwake, "playOnAwake");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
    }
};

// The emission module's carried state: spacing of the step's continuous
// particles and the fraction of a particle carried to the next step.
struct ParticleEmissionState
{
    float interval = 0.0f;
    float accumulator = 0.0f;
};

// One wind zone as the external forces module saw it this frame.
struct WindZoneData
{
    Vector3f position;
    Vector3f direction; // the zone's local z axis in world space, scale included
    int32_t mode;       // 0 directional, 1 spherical
    float radius;
    float strength;
};

struct ParticleSystemState
{
    float accumulatedDt = 0.0f;
    float delayRemaining = 0.0f;
    bool playing = false;
    bool stopped = true;
    bool stopEmitting = false;
    int32_t raycastBudget = 0;
    int32_t nextRaycastIndex = 0;
    bool isSubEmitter = false;
    bool inUpdateAll = false;
    bool supportsProcedural = true;
    bool proceduralDisabled = false;
    bool culled = false;
    double cullTime = 0.0;
    int32_t loopCount = 0;
    Matrix4x4f localToWorld;
    Matrix4x4f worldToLocal;
    Vector3f emitterVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f minBounds = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f maxBounds = Vector3f(0.0f, 0.0f, 0.0f);
    float maxScriptParticleSize = 0.0f;
    // The physics gravity, read on the main thread when the frame is prepared
    // (zero without a physics module).
    Vector3f physicsGravity = Vector3f(0.0f, 0.0f, 0.0f);
    // What the update reads of the game object's renderer, taken when the frame
    // is prepared so that the job never walks the game object: its render mode
    // (-1 without a renderer) and its stretch scales.
    int32_t rendererMode = -1;
    float rendererVelocityScale = 0.0f;
    float rendererLengthScale = 0.0f;
    float t = 0.0f;
    // Per-frame data from the preparation to the finish of a frame. The
    // sub-emitter snapshots and their command buffer, and the procedural
    // emission records, join here with their modules.
    ParticleArray<WindZoneData> windZones;
    // Collision planes in simulation space (normal, distance).
    ParticleArray<Vector4f> planes;
    ParticleEmissionState emissionState;

    // Frees the per-frame arrays.
    void FreeFrameData()
    {
        windZones.Release();
        planes.Release();
    }
};
