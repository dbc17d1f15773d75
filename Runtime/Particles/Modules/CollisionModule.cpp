// CollisionModule defaults and clamps.
#include "Runtime/Particles/Modules/CollisionModule.h"

CollisionModule::CollisionModule()
    : ParticleSystemModule(false)
    , type(kCollisionPlanes)
    , dampen(0.0f)
    , bounce(1.0f)
    , energyLossOnCollision(0.0f)
    , minKillSpeed(0.0f)
    , particleRadius(0.01f)
    , quality(0)
    , voxelSize(0.5f)
    , collisionMessages(false)
{
}

void CollisionModule::CheckConsistency()
{
    dampen = dampen < 0.0f ? 0.0f : (dampen < 1.0f ? dampen : 1.0f);
    bounce = bounce < 0.0f ? 0.0f : (bounce < 2.0f ? bounce : 2.0f);
    energyLossOnCollision = energyLossOnCollision < 0.0f ? 0.0f : (energyLossOnCollision < 1.0f ? energyLossOnCollision : 1.0f);
    particleRadius = particleRadius > 0.01f ? particleRadius : 0.01f;
}
