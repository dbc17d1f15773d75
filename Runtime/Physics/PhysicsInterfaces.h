// The physics module's side of the engine's module interfaces: IPhysics for
// the code that may not link physics, IRaycast for ray casts from other
// modules (also from job workers).
#pragma once

#include <mutex>
#include "Runtime/Objects/ModuleInterfaces.h"

IPhysics* CreatePhysicsModuleInterface();
IRaycast* CreateKitRaycast();

// Held while the main scene steps and while another thread queries it.
std::mutex& GetDynamicsSceneMutex();

// Takes the scene's lock for its lifetime; Held() is false when the lock could
// not be taken, and the caller must then not touch the scene.
class DynamicsSceneLock
{
public:
    DynamicsSceneLock();
    bool Held() const { return m_Lock.owns_lock(); }

private:
    std::unique_lock<std::mutex> m_Lock;
};
