// Character controllers of the physics kit: an upright capsule moved by
// collide-and-slide against the scene (Bullet convex sweeps), climbing steps up
// to its step offset and refusing slopes steeper than its limit. Each
// controller has a kinematic actor with one capsule shape that follows it, so
// bodies and queries meet it. Positions are kept in double precision.
#pragma once

#include <cstdint>
#include "Platform/PhysicsKit/NxScene.h"

class NxController;

// Collision flags of a move.
enum NxControllerFlag : uint32_t
{
    NXCC_COLLISION_SIDES = 1 << 0,
    NXCC_COLLISION_UP = 1 << 1,
    NXCC_COLLISION_DOWN = 1 << 2,
};

enum NxControllerAction
{
    NX_ACTION_NONE = 0,
    NX_ACTION_PUSH = 1,
};

enum NxHeightFieldAxis
{
    NX_X = 0,
    NX_Y = 1,
    NX_Z = 2,
};

enum NxCCTInteractionFlag
{
    NXIF_INTERACTION_INCLUDE = 0,
    NXIF_INTERACTION_EXCLUDE = 1,
    NXIF_INTERACTION_USE_FILTER = 2,
};

enum NxCapsuleClimbingMode
{
    CLIMB_EASY = 0,
    CLIMB_CONSTRAINED = 1, // steps only up to the step offset, whatever the radius
};

// One shape touched during a move.
struct NxControllerShapeHit
{
    NxController* controller = nullptr;
    NxShape* shape = nullptr;
    NxExtendedVec3 worldPos;
    Vector3f worldNormal;
    Vector3f dir;        // unit direction of the move that touched
    float length = 0.0f; // length of that move
};

struct NxControllersHit
{
    NxController* controller = nullptr;
    NxController* other = nullptr;
};

class NxUserControllerHitReport
{
public:
    virtual ~NxUserControllerHitReport() {}
    virtual NxControllerAction onShapeHit(const NxControllerShapeHit& hit) = 0;
    virtual NxControllerAction onControllerHit(const NxControllersHit& hit) = 0;
};

// The capsule's height is the distance of its end-sphere centres.
class NxCapsuleControllerDesc
{
public:
    NxExtendedVec3 position;
    NxHeightFieldAxis upDirection = NX_Y;
    float slopeLimit = 0.707f; // cosine of the steepest walkable slope
    float skinWidth = 0.1f;
    float stepOffset = 0.5f;
    NxUserControllerHitReport* callback = nullptr;
    NxCCTInteractionFlag interactionFlag = NXIF_INTERACTION_INCLUDE;
    void* userData = nullptr;
    float radius = 0.0f;
    float height = 0.0f;
    NxCapsuleClimbingMode climbingMode = CLIMB_EASY;

    // Radius and height > 0, skin width >= 0, step offset >= 0, slope limit in 0..1.
    bool isValid() const;
};

class NxController
{
public:
    virtual ~NxController() {}

    // Moves by the displacement, sliding along what it touches; the shapes of
    // groups outside activeGroups are passed through. collisionFlags gets the
    // NxControllerFlag bits of the move.
    virtual void move(const Vector3f& displacement, uint32_t activeGroups, float minDistance, uint32_t& collisionFlags,
                      float sharpness = 1.0f, const void* groupsMask = nullptr) = 0;
    // Teleports; false when the position is not finite.
    virtual bool setPosition(const NxExtendedVec3& position) = 0;
    virtual const NxExtendedVec3& getPosition() const = 0;
    // The position after the last move's smoothing (sharpness 1: the position).
    virtual const NxExtendedVec3& getFilteredPosition() const = 0;
    virtual const NxExtendedVec3& getDebugPosition() const = 0;
    virtual NxActor* getActor() const = 0;
    virtual void setStepOffset(float offset) = 0;
    virtual float getStepOffset() const = 0;
    // False: moves ignore every shape and the controller's actor collides with nothing.
    virtual void setCollision(bool enabled) = 0;
    virtual bool getCollision() const = 0;
    // Drops what the controller cached about its surroundings.
    virtual void reportSceneChanged() = 0;
    virtual void* getUserData() const = 0;

    virtual void setRadius(float radius) = 0;
    virtual float getRadius() const = 0;
    virtual void setHeight(float height) = 0;
    virtual float getHeight() const = 0;
    virtual float getSlopeLimit() const = 0;
    virtual float getSkinWidth() const = 0;
};

class NxControllerManager
{
public:
    virtual ~NxControllerManager() {}
    // Null when the descriptor is not valid or the scene refuses the actor.
    virtual NxController* createController(NxScene* scene, const NxCapsuleControllerDesc& desc) = 0;
    virtual void releaseController(NxController& controller) = 0;
    virtual uint32_t getNbControllers() const = 0;
    virtual NxController* getController(uint32_t index) = 0;
    virtual void purgeControllers() = 0;
};

NxControllerManager* NxCreateControllerManager(NxUserAllocator* allocator);
void NxReleaseControllerManager(NxControllerManager* manager);
