// CollisionModule: particle collisions with planes of scene transforms or with
// the physics scene (through the raycast service): the settings and their
// clamps after a read, the frame's planes, detection, the bounce response and
// the collision events; and the voxel cache of planes learned by rays.
#pragma once

#include <unordered_map>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class Transform;
class ParticleSystem;
class ParticleSystemParticles;
struct ParticleSystemSettings;
struct ParticleSystemState;

// The planes rays found, keyed by a voxel of the ray's start and its main axis
// of travel; only the system's own job touches it.
class PlaneColliderCache
{
public:
    struct Entry
    {
        Vector4f plane;
        int32_t colliderInstanceID;
        int32_t rigidBodyOrColliderInstanceID;
    };
    // Past this many entries the cache starts again empty: the cells a
    // wandering system visits would otherwise grow it without end.
    static constexpr size_t kMaxEntries = 65536;

    static uint64_t Key(const Vector3f& point, const Vector3f& direction, float voxelSize);
    void Insert(uint64_t key, const Entry& entry);
    // An entry whose collider was destroyed since is a miss and goes.
    bool Find(uint64_t key, Entry& entry);
    void Clear() { m_Map.clear(); }
    size_t Size() const { return m_Map.size(); }

private:
    struct Stored
    {
        Entry entry;
        // The object map's removal count when the collider was last seen alive.
        uint64_t checkedRemovals;
    };
    std::unordered_map<uint64_t, Stored> m_Map;
};

// One particle's hit of a detection pass; distance FLT_MAX is no hit.
struct ParticleCollisionHit
{
    Vector4f plane;
    uint8_t exact;
    int32_t colliderInstanceID;
    int32_t rigidBodyOrColliderInstanceID;
};

class CollisionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxPlanes = 6;
    enum Type
    {
        kCollisionPlanes = 0,
        kCollisionWorld = 1,
    };

    CollisionModule();
    void CheckConsistency();
    int GetQuality() const { return quality; }
    bool IsWorldCollision() const { return type == kCollisionWorld; }

    // The frame's planes into the state (main thread, before the jobs).
    void AllocateCache(const ParticleSystemSettings& settings, ParticleSystemState& state) const;
    static void FreeCache(ParticleSystemState& state);
    // One sub-step of collisions of particles [from, count) inside the system's
    // job; the dead are removed through the system.
    void Update(const ParticleSystemSettings& settings, ParticleSystemState& state, ParticleSystemParticles& ps, size_t from,
                float dt, ParticleSystem& system);
    PlaneColliderCache& GetPlaneCache() { return m_Cache; }

    static const char* GetTypeString() { return "CollisionModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kPlaneNames[kMaxPlanes] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
        TransferEnabled(transfer);
        transfer.Transfer(type, "type");
        for (int k = 0; k < kMaxPlanes; ++k)
            transfer.Transfer(planes[k], kPlaneNames[k]);
        transfer.Transfer(dampen, "dampen");
        transfer.Transfer(bounce, "bounce");
        transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
        transfer.Transfer(minKillSpeed, "minKillSpeed");
        transfer.Transfer(particleRadius, "particleRadius");
        transfer.Align();
        transfer.Transfer(collidesWith, "collidesWith");
        transfer.Transfer(quality, "quality");
        transfer.Align();
        transfer.Transfer(voxelSize, "voxelSize");
        transfer.Transfer(collisionMessages, "collisionMessages");
    }

    // A layer mask: "BitField" with one "m_Bits".
    struct LayerMask
    {
        uint32_t m_Bits = 0xFFFFFFFF;
        static const char* GetTypeString() { return "BitField"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Bits, "m_Bits");
        }
    };

    int32_t type;
    PPtr<Transform> planes[kMaxPlanes];
    float dampen;
    float bounce;
    float energyLossOnCollision;
    float minKillSpeed;
    float particleRadius;
    LayerMask collidesWith;
    int32_t quality;
    float voxelSize;
    bool collisionMessages;

private:
    struct Parameters;
    struct Counts
    {
        size_t rays = 0;
        size_t cached = 0;
        size_t planeHits = 0;
    };
    Counts DetectPlaneCollisions(const ParticleSystemState& state, const ParticleSystemParticles& ps, size_t from,
                                 const Parameters& p, ParticleCollisionHit* hits) const;
    Counts DetectWorldCollisions(const ParticleSystemSettings& settings, const ParticleSystemState& state,
                                 const ParticleSystemParticles& ps, size_t from, float dt, const Parameters& p,
                                 ParticleCollisionHit* hits);
    void ApplyCollisions(const ParticleSystemSettings& settings, const ParticleSystemState& state, ParticleSystemParticles& ps,
                         size_t from, float dt, const Parameters& p, ParticleCollisionHit* hits, ParticleSystem& system) const;

    PlaneColliderCache m_Cache;
};
