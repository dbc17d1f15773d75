// CollisionModule: the settings of particle collisions with planes of scene
// transforms or with the physics scene, and their clamps after a read. The
// collision step itself joins the module with the sub-emitters.
#pragma once

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class Transform;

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
};
