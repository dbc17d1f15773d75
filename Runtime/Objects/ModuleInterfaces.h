// The module interfaces: one abstract class per optional module, stored in a
// registry slot by the module when it starts. A null slot means the module is
// absent; every caller tests the pointer first. Main thread only.
#pragma once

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

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() {}
};

// Getters answer the stored pointer (null when the module is absent); setters store (null clears).
IAudio* GetIAudio();
void SetIAudio(IAudio* audio);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* physics);
IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* raycast);
void SetIPhysics2D(IPhysics2D* physics);
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* terrain);
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* animation);
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);
