// The module interfaces: one abstract class per optional module, whose object
// the module stores in its hook slot when it starts (IAudioSlot().Fill(...)).
// A null interface means the module is absent; every caller tests the pointer
// first. Main thread only.
#pragma once

#include <cstdint>
#include "Runtime/Objects/ModuleRegistry.h"

class Object;

// Interfaces derived from it cannot be copied.
class NonCopyable
{
public:
    NonCopyable() = default;
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;
};

// The operations the core calls come first, in their slot order; the module's
// own operations after them are added by the module when it lands.
class IAudio
{
public:
    virtual ~IAudio() {}
    virtual void SetPause(bool pause) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
};

class IPhysics : public NonCopyable
{
public:
    virtual ~IPhysics() {}
};

class IRaycast : public NonCopyable
{
public:
    virtual ~IRaycast() {}
};

class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
    virtual void FixedUpdate() = 0;
    virtual void Interpolate() = 0;
};

class ITerrainManager
{
public:
    virtual ~ITerrainManager() {}
};

class IAnimation : public NonCopyable
{
public:
    virtual ~IAnimation() {}
};

// How the legacy network layer reads and writes the states of an Animation
// component. A record is 12 bytes: byte 0 the enabled flag (bytes 1-3 left as
// they are), bytes 4-7 the weight, bytes 8-11 the time, as floats.
class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() {}
    // The number of states (made first when the component has none yet).
    virtual int GetNetworkedAnimationStateCount(Object& animation) = 0;
    // At most that many records are written or read.
    virtual void RetrieveNetworkedAnimationState(Object& animation, uint8_t* records, int count) = 0;
    virtual void AssignNetworkedAnimationState(Object& animation, const uint8_t* records, int count) = 0;
};

// One slot per interface, named after it, with its provider module.
HookSlot<IAudio*>& IAudioSlot();                                                 // "audio"
HookSlot<IPhysics*>& IPhysicsSlot();                                             // "physics"
HookSlot<IRaycast*>& IRaycastSlot();                                             // "physics"
HookSlot<IPhysics2D*>& IPhysics2DSlot();                                         // "physics2d"
HookSlot<ITerrainManager*>& ITerrainManagerSlot();                               // "terrain"
HookSlot<IAnimation*>& IAnimationSlot();                                         // "animator"
HookSlot<IAnimationStateNetworkProvider*>& IAnimationStateNetworkProviderSlot(); // "animation"

// The stored interfaces (null when the module is absent or has not started).
inline IAudio* GetIAudio() { return IAudioSlot().Table(); }
inline IPhysics* GetIPhysics() { return IPhysicsSlot().Table(); }
inline IRaycast* GetRaycastInterface() { return IRaycastSlot().Table(); }
inline ITerrainManager* GetITerrainManager() { return ITerrainManagerSlot().Table(); }
inline IAnimation* GetIAnimation() { return IAnimationSlot().Table(); }
inline IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider()
{
    return IAnimationStateNetworkProviderSlot().Table();
}
