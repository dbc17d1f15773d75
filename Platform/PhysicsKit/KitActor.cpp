// The kit's actors: the Bullet body behind each actor, its shapes, its mass
// frame, forces and the per-step work the scene asks of it (damping, gravity,
// wheels). Gravity is applied in two half kicks around Bullet's step, so that a
// body falling freely follows ½gt² exactly.
#include <algorithm>
#include <cstring>
#include <cmath>
#include "Platform/PhysicsKit/internal/KitObjects.h"

namespace kit
{
namespace
{
// Compares exactly, without a tolerance. Poses that differ by rounding merely cost Rebuild a
// compound around the single shape.
bool SamePose(const NxMat34& a, const NxMat34& b)
{
    for (int i = 0; i < 9; ++i)
        if (a.M[i] != b.M[i])
            return false;
    return a.t == b.t;
}

// Builds the per-axis factor Bullet multiplies motion with: 0 for a frozen axis, 1 for a free one.
// With x and z frozen the result is (0, 1, 0).
btVector3 FrozenFactor(uint32_t flags, uint32_t x, uint32_t y, uint32_t z)
{
    return btVector3((flags & x) != 0 ? 0.0f : 1.0f, (flags & y) != 0 ? 0.0f : 1.0f, (flags & z) != 0 ? 0.0f : 1.0f);
}
}

Actor::Actor(Scene& scene, const NxActorDesc& desc)
    : m_Scene(scene)
    , m_IsBody(desc.body != nullptr)
{
    m_Scene.NoteDirty();
    userData = desc.userData;
    m_ActorFlags = desc.flags;
    m_Group = desc.group;
    m_Tag.actor = this;
    m_MotionState = std::make_unique<KinematicMotionState>();

    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, m_Scene.GetPlaceholderShape());
    // The body is constructed in a slot of the scene's pool, and its deleter is given that same
    // pool, so the pool has to outlive the actor.
    m_Body = PooledBody(new (m_Scene.GetBodyPool().Take()) btRigidBody(info), PooledDelete<btRigidBody>{&m_Scene.GetBodyPool()});
    m_Body->setUserPointer(&m_Tag);
    // Bullet's own damping stays off because PreStep applies the actor's damping itself; with
    // both, bodies would be slowed twice.
    m_Body->setDamping(0.0f, 0.0f);
    m_Body->setWorldTransform(ToBt(desc.globalPose));
    m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
    m_MotionState->target = m_Body->getWorldTransform();

    if (m_IsBody)
    {
        const NxBodyDesc& body = *desc.body;
        m_MassFrame = body.massLocalPose;
        m_Inertia = body.massSpaceInertia;
        m_Mass = body.mass;
        m_LinearDamping = body.linearDamping;
        m_AngularDamping = body.angularDamping;
        m_MaxAngularVelocity = body.maxAngularVelocity;
        m_SleepLinearVelocity = body.sleepLinearVelocity;
        m_SleepAngularVelocity = body.sleepAngularVelocity;
        m_SolverIterations = body.solverIterationCount;
        m_BodyFlags = body.flags;
    }

    for (const NxShapeDesc* shapeDesc : desc.shapes)
        createShape(*shapeDesc);

    // Mass is derived from the shapes when the descriptor gives none. The density passed on is
    // positive in either case, so the shapes' own densities play no part here.
    if (m_IsBody && m_Mass <= 0.0f && !m_Shapes.empty())
        updateMassFromShapes(desc.density > 0.0f ? desc.density : 1.0f, 0.0f);

    Rebuild();
    if (m_IsBody)
    {
        // Velocities are set after Rebuild, which clears those of a body that isn't simulated. A
        // wake-up counter of zero or less then sends a simulated body to sleep, and putToSleep
        // clears the velocities just given.
        m_Body->setLinearVelocity(ToBt(desc.body->linearVelocity));
        m_Body->setAngularVelocity(ToBt(desc.body->angularVelocity));
        if (desc.body->wakeUpCounter <= 0.0f && IsSimulated())
            putToSleep();
    }
}

Actor::~Actor()
{
    // Everything leaves the world before anything is destroyed, since the world keeps plain
    // pointers to the trigger objects and the body.
    btDiscreteDynamicsWorld& world = m_Scene.GetWorld();
    for (ShapeState* shape : m_Shapes)
    {
        if (shape->triggerObject != nullptr)
            world.removeCollisionObject(shape->triggerObject.get());
    }
    if (m_InWorld)
        world.removeRigidBody(m_Body.get());
    // The body points at the compound or a shape, and the compound points at the shapes' geometry,
    // so they go in that order, users first.
    m_Body.reset();
    m_Compound.reset();
    for (ShapeState* shape : m_Shapes)
        delete shape;
}

NxScene& Actor::getScene() const { return m_Scene; }

float Actor::Dt() const
{
    const float dt = m_Scene.GetStepDt();
    // Without a positive step length from the scene, a sixtieth of a second stands in, so the
    // result is above zero.
    return dt > 0.0f ? dt : 1.0f / 60.0f;
}

// ---- Shapes ----

NxShape* Actor::createShape(const NxShapeDesc& desc)
{
    if (!desc.isValid())
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxActor::createShape: shape descriptor invalid");
        return nullptr;
    }
    ShapeState* shape = CreateShapeState(desc, *this);
    if (shape == nullptr)
        return nullptr;
    // The two lists run in parallel: m_Shapes holds the internal states the actor owns,
    // m_ShapeList the public faces of the same shapes. The Bullet body doesn't see the new
    // geometry until Rebuild.
    m_Shapes.push_back(shape);
    m_ShapeList.push_back(shape->self);
    MarkDirty();
    return shape->self;
}

void Actor::releaseShape(NxShape& nxShape)
{
    ShapeState* shape = StateOf(&nxShape);
    auto it = std::find(m_Shapes.begin(), m_Shapes.end(), shape);
    // A shape that belongs to another actor, or was released before, isn't in the list and is
    // ignored.
    if (it == m_Shapes.end())
        return;
    if (shape->triggerObject != nullptr)
        m_Scene.GetWorld().removeCollisionObject(shape->triggerObject.get());
    m_Scene.ForgetShape(shape);
    m_Wheels.erase(shape);
    m_Shapes.erase(it);
    m_ShapeList.erase(std::find(m_ShapeList.begin(), m_ShapeList.end(), &nxShape));
    // The body or compound may still point at its geometry until the rebuild.
    if (shape->btShape != nullptr)
        Retire(std::move(shape->btShape));
    if (m_Direct == shape)
        m_Direct = nullptr;
    // The slot is emptied rather than erased, so that the indices still match the children of the
    // old compound until the rebuild. After releasing the second of three shapes, index 1 gives
    // null and index 2 still gives the third.
    std::replace(m_Children.begin(), m_Children.end(), shape, static_cast<ShapeState*>(nullptr));
    delete shape;
    MarkDirty();
}

// Drops just the wheel state; the shape itself stays in the actor's lists.
void Actor::ForgetShape(ShapeState* shape) { m_Wheels.erase(shape); }

const WheelRuntime* Actor::FindWheelState(const ShapeState* wheel) const
{
    auto it = m_Wheels.find(wheel);
    // The pointer leads into m_Wheels, so it must not be kept past releaseShape or ForgetShape for
    // that wheel.
    return it != m_Wheels.end() ? &it->second : nullptr;
}

bool Actor::HasSolidShapes() const
{
    for (const ShapeState* shape : m_Shapes)
        if (shape->IsSolid())
            return true;
    return false;
}

// Maps a child index reported by Bullet back to a shape. With a direct shape there is no compound
// and the index means nothing. An index out of range falls back to the first child, and the result
// is null when there are no children or the slot was emptied by releaseShape.
ShapeState* Actor::ShapeOfChild(int index) const
{
    if (m_Direct != nullptr)
        return m_Direct;
    if (index >= 0 && size_t(index) < m_Children.size())
        return m_Children[index];
    return m_Children.empty() ? nullptr : m_Children.front();
}

// ---- Rebuild ----

void Actor::ChooseBodyFrame(const std::vector<ShapeState*>& solids)
{
    // The cached pose depends on m_BodyFrame as well as on the body's transform, so it has to be
    // dropped when the frame changes.
    PoseChanged();
    // Bullet takes a body's origin as its centre of mass and its axes as the principal axes, so a
    // simulated body has to use the mass frame. Other bodies are free to choose, and taking the
    // pose of a lone shape lets Rebuild use that shape without a compound.
    if (IsSimulated())
        m_BodyFrame = m_MassFrame;
    else if (solids.size() == 1)
        m_BodyFrame = solids.front()->GeometryPose();
    else
        m_BodyFrame = NxMat34();
    const NxMat34 identity;
    // The comparison is by bytes, so a frame holding a negative zero isn't recognised as identity.
    // That costs a matrix product in getGlobalPose but changes no result.
    m_BodyFrameIsIdentity = std::memcmp(&m_BodyFrame, &identity, sizeof(NxMat34)) == 0;
}

// Brings the Bullet body in line with the shapes, flags and mass: out of the world, new frame and
// geometry, flags and transforms, back into the world, then the trigger objects. The actor's pose,
// a pending move target and the sleep state are carried across.
void Actor::Rebuild()
{
    btDiscreteDynamicsWorld& world = m_Scene.GetWorld();
    // Pose and target must be read before ChooseBodyFrame replaces m_BodyFrame, because the
    // transforms held by Bullet are still relative to the old frame.
    const NxMat34 pose = getGlobalPose();
    const NxMat34 target = FromBt(m_MotionState->target) * m_BodyFrame.GetInverseRT();
    // Bullet sorts a body into its lists and collision groups when it is added, going by its
    // flags, so the flags may change only while it is outside.
    if (m_InWorld)
        world.removeRigidBody(m_Body.get());

    std::vector<ShapeState*> solids;
    for (ShapeState* shape : m_Shapes)
        if (shape->IsSolid())
            solids.push_back(shape);
    ChooseBodyFrame(solids);

    // Geometry: the single shape itself when it sits at the body frame, else a compound.
    m_Direct = nullptr;
    m_Children.clear();
    btCollisionShape* geometry = m_Scene.GetPlaceholderShape();
    std::unique_ptr<btCompoundShape> compound;
    if (solids.size() == 1 && SamePose(solids.front()->GeometryPose(), m_BodyFrame))
    {
        m_Direct = solids.front();
        geometry = m_Direct->btShape.get();
    }
    else if (!solids.empty())
    {
        compound = std::make_unique<btCompoundShape>(true, int(solids.size()));
        const NxMat34 inverseFrame = m_BodyFrame.GetInverseRT();
        for (ShapeState* shape : solids)
        {
            // The shape's pose is taken from actor space into the body frame. With no rotation, a
            // frame at x = 2 and a shape at x = 5 give a child at x = 3.
            compound->addChildShape(ToBt(inverseFrame * shape->GeometryPose()), shape->btShape.get());
            m_Children.push_back(shape);
        }
        geometry = compound.get();
    }
    m_Body->setCollisionShape(geometry);
    m_Compound = std::move(compound);
    // By now the body has its new geometry and the old compound is gone, so nothing points at the
    // retired shapes any longer.
    m_Retired.clear();

    // Flags and mass.
    int collisionFlags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (!m_IsBody)
        collisionFlags |= btCollisionObject::CF_STATIC_OBJECT;
    else if (IsKinematic())
        collisionFlags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // With no solid shape the body carries the placeholder geometry, which must not push anything.
    if (solids.empty())
        collisionFlags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    m_Body->setCollisionFlags(collisionFlags);
    // Setting a motion state makes Bullet copy the state's transform into the body, which is why
    // the world transform is written after this and not before.
    m_Body->setMotionState(IsKinematic() ? m_MotionState.get() : nullptr);
    ApplyBodyFlags();

    const btTransform bodyTransform = BodyTransformOf(pose);
    m_Body->setWorldTransform(bodyTransform);
    PoseChanged();
    m_Body->setInterpolationWorldTransform(bodyTransform);
    // A pending target is expressed again in the new body frame. Without one the target equals the
    // pose, so a kinematic body stays where it is.
    m_MotionState->target = m_HasMoveTarget ? BodyTransformOf(target) : bodyTransform;

    // Continuous detection from the skeletons of the solid shapes.
    float ccdRadius = 0.0f;
    if (IsSimulated())
    {
        for (ShapeState* shape : solids)
        {
            if (shape->ccdSkeleton != nullptr)
            {
                const float r = static_cast<CCDSkeleton*>(shape->ccdSkeleton)->InnerRadius();
                // The smallest radius wins: 0.5 and 0.2 give 0.2. Zero doubles as "none found
                // yet", and if it stays zero Bullet does no continuous detection for the body.
                ccdRadius = ccdRadius == 0.0f ? r : std::min(ccdRadius, r);
            }
        }
    }
    m_Body->setCcdMotionThreshold(ccdRadius);
    m_Body->setCcdSweptSphereRadius(ccdRadius);

    // Read before the body is added again, so that the state it had can be put back below and a
    // sleeping body isn't woken by a rebuild.
    const int activation = m_Body->getActivationState();
    world.addRigidBody(m_Body.get());
    // Adding a dynamic body gives it the world's gravity. It is cleared because PreStep and
    // PostStep apply gravity themselves, and it would otherwise count twice.
    m_Body->setGravity(btVector3(0, 0, 0));
    if (!m_IsBody)
        m_Body->setActivationState(ISLAND_SLEEPING);
    else if (IsKinematic())
        m_Body->setActivationState(DISABLE_DEACTIVATION);
    else if (activation == DISABLE_DEACTIVATION)
        m_Body->forceActivationState(ACTIVE_TAG);
    else
        m_Body->forceActivationState(activation);
    m_InWorld = true;

    // Trigger shapes: their own objects without contact response.
    for (ShapeState* shape : m_Shapes)
    {
        const bool wantsObject = shape->IsTrigger() && shape->btShape != nullptr;
        if (shape->triggerObject != nullptr)
        {
            // Taken out even if it is still wanted, because its flags and shape change below. It
            // must also be out before the reset destroys it.
            world.removeCollisionObject(shape->triggerObject.get());
            if (!wantsObject)
                shape->triggerObject.reset();
        }
        if (!wantsObject)
            continue;
        if (shape->triggerObject == nullptr)
            shape->triggerObject = std::make_unique<btCollisionObject>();
        shape->triggerTag.actor = this;
        shape->triggerTag.trigger = shape;
        shape->triggerObject->setUserPointer(&shape->triggerTag);
        shape->triggerObject->setCollisionShape(shape->btShape.get());
        // The triggers of a body move with it and so are kinematic; those of a static actor stay
        // static.
        shape->triggerObject->setCollisionFlags(
            btCollisionObject::CF_NO_CONTACT_RESPONSE |
            (m_IsBody ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
        shape->triggerObject->setWorldTransform(shape->GetWorldTransform());
        world.addCollisionObject(shape->triggerObject.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
        shape->triggerObject->setActivationState(m_IsBody ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    }

    // Counted last, when the trigger objects are final. SyncTriggers relies on this count to
    // return early.
    m_TriggerObjectCount = 0;
    m_WheelCount = 0;
    for (ShapeState* shape : m_Shapes)
    {
        m_TriggerObjectCount += shape->triggerObject != nullptr ? 1 : 0;
        m_WheelCount += shape->self->is(NX_SHAPE_WHEEL) ? 1 : 0;
    }

    for (Joint* joint : joints)
        joint->MarkDirty();
    m_Dirty = false;
}

// Pushes mass, inertia, frozen axes and sleep thresholds to Bullet without a rebuild, which
// suffices as long as the body frame stays the same. A body that isn't simulated gets zero mass
// and loses its velocity.
void Actor::ApplyBodyFlags()
{
    if (IsSimulated())
    {
        m_Body->setMassProps(m_Mass, ToBt(m_Inertia));
        m_Body->setLinearFactor(FrozenFactor(m_BodyFlags, NX_BF_FROZEN_POS_X, NX_BF_FROZEN_POS_Y, NX_BF_FROZEN_POS_Z));
        m_Body->setAngularFactor(FrozenFactor(m_BodyFlags, NX_BF_FROZEN_ROT_X, NX_BF_FROZEN_ROT_Y, NX_BF_FROZEN_ROT_Z));
        m_Body->setSleepingThresholds(getSleepLinearVelocity(), getSleepAngularVelocity());
    }
    else
    {
        m_Body->setMassProps(0.0f, btVector3(0, 0, 0));
        m_Body->setLinearVelocity(btVector3(0, 0, 0));
        m_Body->setAngularVelocity(btVector3(0, 0, 0));
    }
    // setMassProps changes the inertia in the body's own frame; the world-space tensor that the
    // solver uses has to be recomputed from it.
    m_Body->updateInertiaTensor();
}

void Actor::SyncTriggers()
{
    if (m_TriggerObjectCount == 0)
        return;
    for (ShapeState* shape : m_Shapes)
    {
        if (shape->triggerObject == nullptr)
            continue;
        // Bullet doesn't know that a trigger object belongs to the body, so it has to be moved by
        // hand. Its bounding box is refreshed too, or the broadphase would go on looking in the
        // old place.
        shape->triggerObject->setWorldTransform(shape->GetWorldTransform());
        if (m_InWorld)
            m_Scene.GetWorld().updateSingleAabb(shape->triggerObject.get());
    }
}

// ---- Flags ----

void Actor::raiseActorFlag(NxActorFlag flag) { m_ActorFlags |= flag; }

void Actor::clearActorFlag(NxActorFlag flag)
{
    m_ActorFlags &= ~uint32_t(flag);
    // Bullet skips pairs in which both objects are inactive, so a sleeping body must be woken for
    // its contacts to be looked at again.
    if (flag == NX_AF_DISABLE_COLLISION && m_IsBody)
        m_Body->activate(true);
}

void Actor::raiseBodyFlag(NxBodyFlag flag)
{
    if (!m_IsBody)
        return;
    const bool wasKinematic = IsKinematic();
    m_BodyFlags |= flag;
    // Turning kinematic on or off changes the body frame, the collision flags and the motion
    // state, so it takes a full rebuild. Other flags get by with ApplyBodyFlags. A target set
    // before the change is dropped.
    if (wasKinematic != IsKinematic())
    {
        m_HasMoveTarget = false;
        MarkDirty();
        m_Scene.Prepare();
    }
    else
    {
        ApplyBodyFlags();
    }
}

void Actor::clearBodyFlag(NxBodyFlag flag)
{
    if (!m_IsBody)
        return;
    const bool wasKinematic = IsKinematic();
    m_BodyFlags &= ~uint32_t(flag);
    if (wasKinematic != IsKinematic())
    {
        m_HasMoveTarget = false;
        MarkDirty();
        m_Scene.Prepare();
        // PreStep passes over inactive bodies, so without this a body that has just become dynamic
        // could hang in the air.
        m_Body->activate(true);
    }
    else
    {
        ApplyBodyFlags();
    }
}

// ---- Pose ----

void Actor::CachePose() const
{
    // Position and rotation are filled together, so reading both costs one pose and one quaternion
    // conversion. Any code that changes the body's transform or m_BodyFrame has to call
    // PoseChanged, or these values go stale.
    if (m_PoseCached)
        return;
    const NxMat34 pose = getGlobalPose();
    m_CachedPosition = pose.t;
    m_CachedRotation = pose.GetQuat();
    m_PoseCached = true;
}

Vector3f Actor::getGlobalPosition() const
{
    CachePose();
    return m_CachedPosition;
}

Quaternionf Actor::getGlobalOrientationQuat() const
{
    CachePose();
    return m_CachedRotation;
}

NxMat34 Actor::getGlobalPose() const
{
    // Most bodies have their mass frame at the origin: the read-back of every
    // step's poses skips the product then.
    if (m_BodyFrameIsIdentity)
        return FromBt(m_Body->getWorldTransform());
    // The body's transform is the actor pose times the body frame, so the frame's inverse leads
    // back. Unrotated, a body at x = 7 with its mass centre at x = 2 belongs to an actor at x = 5.
    return FromBt(m_Body->getWorldTransform()) * m_BodyFrame.GetInverseRT();
}

void Actor::Teleport(const NxMat34& pose)
{
    if (!pose.IsFinite())
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxActor: pose must be finite");
        return;
    }
    const btTransform transform = BodyTransformOf(pose);
    m_Body->setWorldTransform(transform);
    // Bullet works out a kinematic body's velocity from the distance between this transform and
    // the current one. Setting both keeps a teleport from looking like a very fast move.
    m_Body->setInterpolationWorldTransform(transform);
    PoseChanged();
    // The target follows, or the next step would pull a kinematic body back to where it was
    // heading.
    m_MotionState->target = transform;
    m_HasMoveTarget = false;
    // Refreshes the bounding box now, so that queries made before the next step find the body in
    // its new place.
    if (m_InWorld)
        m_Scene.GetWorld().updateSingleAabb(m_Body.get());
    SyncTriggers();
    if (IsSimulated())
        m_Body->activate(true);
}

void Actor::setGlobalPose(const NxMat34& pose) { Teleport(pose); }

void Actor::setGlobalPosition(const Vector3f& position)
{
    NxMat34 pose = getGlobalPose();
    pose.t = position;
    Teleport(pose);
}

void Actor::setGlobalOrientation(const Matrix3x3f& rotation)
{
    NxMat34 pose = getGlobalPose();
    pose.M = rotation;
    Teleport(pose);
}

void Actor::setGlobalOrientationQuat(const Quaternionf& rotation)
{
    NxMat34 pose = getGlobalPose();
    QuaternionToMatrix3x3(rotation, pose.M);
    Teleport(pose);
}

void Actor::moveGlobalPose(const NxMat34& pose)
{
    if (!IsKinematic())
    {
        KIT_ERROR(NXE_INVALID_OPERATION, "NxActor::moveGlobalPose: the actor is not kinematic");
        return;
    }
    if (!pose.IsFinite())
        return;
    // Stores the target and leaves the body where it is; the next step carries it there and
    // PostStep clears the mark. Of several calls before one step, the last one counts.
    m_MotionState->target = BodyTransformOf(pose);
    m_HasMoveTarget = true;
}

void Actor::moveGlobalPosition(const Vector3f& position)
{
    // Starts from a pending target if there is one, so that a position and an orientation set
    // before the same step add up instead of the second undoing the first.
    NxMat34 pose = m_HasMoveTarget ? FromBt(m_MotionState->target) * m_BodyFrame.GetInverseRT() : getGlobalPose();
    pose.t = position;
    moveGlobalPose(pose);
}

void Actor::moveGlobalOrientation(const Matrix3x3f& rotation)
{
    NxMat34 pose = m_HasMoveTarget ? FromBt(m_MotionState->target) * m_BodyFrame.GetInverseRT() : getGlobalPose();
    pose.M = rotation;
    moveGlobalPose(pose);
}

void Actor::moveGlobalOrientationQuat(const Quaternionf& rotation)
{
    Matrix3x3f matrix;
    QuaternionToMatrix3x3(rotation, matrix);
    moveGlobalOrientation(matrix);
}

// ---- Mass ----

void Actor::setMass(float mass)
{
    if (!m_IsBody || !IsFinite(mass) || mass < 0.0f)
        return;
    // Inertia and mass frame stay as they were. As the frame doesn't change, ApplyBodyFlags is
    // enough and no rebuild is needed.
    m_Mass = mass;
    if (IsSimulated())
        ApplyBodyFlags();
}

// Works out mass, centre of mass and inertia from the solid shapes. Each shape gives its part in
// actor space, the parts are scaled if a total mass is asked for, then summed about the common
// centre and turned to the principal axes. When it returns false, nothing has been changed.
bool Actor::updateMassFromShapes(float density, float totalMass)
{
    if (!m_IsBody)
        return false;
    struct Part
    {
        float mass;
        btVector3 center;
        btMatrix3x3 inertia;
    };
    std::vector<Part> parts;
    for (ShapeState* shape : m_Shapes)
    {
        if (!shape->IsSolid() || shape->IsSweptRay())
            continue;
        ShapeMass own;
        // A positive density replaces that of every shape; otherwise each shape uses its own.
        if (!shape->ComputeMass(density > 0.0f ? density : shape->density, own))
            continue;
        const btTransform local = ToBt(shape->localPose);
        const btMatrix3x3& r = local.getBasis();
        // The centre is moved into actor space and the tensor is turned by R * I * transpose(R),
        // so that the parts can be added up.
        parts.push_back({own.mass, local * own.center, r * own.inertia * r.transpose()});
    }
    if (parts.empty())
        return false;

    float sum = 0.0f;
    for (const Part& part : parts)
        sum += part.mass;
    if (totalMass > 0.0f)
    {
        if (sum > 0.0f)
        {
            // Inertia is proportional to mass, so both take the same factor. Parts of 2 and 6 with
            // a total of 4 are scaled by 0.5 to 1 and 3.
            const float scale = totalMass / sum;
            for (Part& part : parts)
            {
                part.mass *= scale;
                part.inertia = part.inertia.scaled(btVector3(scale, scale, scale));
            }
        }
        else
        {
            // Shapes without volume share the mass equally.
            for (Part& part : parts)
                part.mass = totalMass / float(parts.size());
        }
        sum = totalMass;
    }
    // Written as a negation so that a NaN sum is turned away as well.
    if (!(sum > 0.0f))
        return false;

    btVector3 center(0, 0, 0);
    // The mean weighted by mass: 1 at x = 0 and 3 at x = 4 put the centre at x = 3.
    for (const Part& part : parts)
        center += part.center * part.mass;
    center /= sum;

    btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const Part& part : parts)
    {
        const btVector3 d = part.center - center;
        const float d2 = d.length2();
        // The parallel axis theorem, which moves a part's inertia from its own centre to the
        // common one. For d = (2, 0, 0) and a mass of 3 it adds 12 about y and z and nothing about
        // x.
        const btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(), d2 - d.y() * d.y(),
                                -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
        for (int i = 0; i < 3; ++i)
            inertia[i] += part.inertia[i] + shift[i] * part.mass;
    }
    btMatrix3x3 rotation = btMatrix3x3::getIdentity();
    // Bullet keeps just three moments per body, so the tensor has to be diagonal. The rotation
    // found here becomes the orientation of the mass frame, and the diagonal becomes m_Inertia.
    inertia.diagonalize(rotation, 1e-9f, 32);

    m_Mass = sum;
    m_MassFrame = NxMat34(FromBt(rotation), FromBt(center));
    // Rounding can leave a moment slightly below zero, which would make no sense as an inertia.
    m_Inertia = Vector3f(std::max(0.0f, inertia[0][0]), std::max(0.0f, inertia[1][1]), std::max(0.0f, inertia[2][2]));
    MarkDirty();
    return true;
}

void Actor::setCMassOffsetLocalPosition(const Vector3f& position)
{
    if (!m_IsBody || !IsFinite(position))
        return;
    // The mass frame is the body frame of a simulated body, so the transform and the child poses
    // depend on it and a rebuild is due. The actor's own pose doesn't move, since Rebuild reads it
    // under the old frame.
    m_MassFrame.t = position;
    MarkDirty();
}

void Actor::setCMassOffsetLocalOrientation(const Matrix3x3f& rotation)
{
    if (!m_IsBody)
        return;
    m_MassFrame.M = rotation;
    MarkDirty();
}

void Actor::setCMassOffsetLocalPose(const NxMat34& pose)
{
    if (!m_IsBody || !pose.IsFinite())
        return;
    m_MassFrame = pose;
    MarkDirty();
}

void Actor::setMassSpaceInertiaTensor(const Vector3f& inertia)
{
    if (!m_IsBody || !IsFinite(inertia) || inertia.x < 0.0f || inertia.y < 0.0f || inertia.z < 0.0f)
        return;
    // The three moments are about the axes of the mass frame. Bullet treats a zero moment as
    // infinite, so the body doesn't turn about that axis.
    m_Inertia = inertia;
    if (IsSimulated())
        ApplyBodyFlags();
}

// ---- Motion ----

void Actor::setLinearVelocity(const Vector3f& velocity)
{
    if (!IsSimulated() || !IsFinite(velocity))
        return;
    m_Body->setLinearVelocity(ToBt(velocity));
    // Setting a zero velocity doesn't wake the body, so one that is asleep stays asleep.
    if (velocity != Vector3f(0.0f, 0.0f, 0.0f))
        m_Body->activate(true);
}

Vector3f Actor::getLinearVelocity() const { return m_IsBody ? FromBt(m_Body->getLinearVelocity()) : Vector3f(); }

void Actor::setAngularVelocity(const Vector3f& velocity)
{
    if (!IsSimulated() || !IsFinite(velocity))
        return;
    m_Body->setAngularVelocity(ToBt(velocity));
    if (velocity != Vector3f(0.0f, 0.0f, 0.0f))
        m_Body->activate(true);
}

Vector3f Actor::getAngularVelocity() const { return m_IsBody ? FromBt(m_Body->getAngularVelocity()) : Vector3f(); }

float Actor::getMaxAngularVelocity() const
{
    // A negative value means "use the SDK's default". Zero is kept, and PostStep takes it as no
    // limit.
    return m_MaxAngularVelocity >= 0.0f ? m_MaxAngularVelocity : m_Scene.getPhysicsSDK().getParameter(NX_MAX_ANGULAR_VELOCITY);
}

Vector3f Actor::getPointVelocity(const Vector3f& worldPoint) const
{
    if (!m_IsBody)
        return Vector3f();
    const btVector3 relative = ToBt(worldPoint) - m_Body->getCenterOfMassPosition();
    // Adds the part that comes from spin, w x r, to the linear velocity. A body turning at (0, 0,
    // 2) moves a point at (3, 0, 0) from its centre with an extra (0, 6, 0).
    return FromBt(m_Body->getVelocityInLocalPoint(relative));
}

Vector3f Actor::getLocalPointVelocity(const Vector3f& localPoint) const
{
    return getPointVelocity(getGlobalPose().TransformPoint(localPoint));
}

// All the force and torque calls end here. Forces and torques gather in Bullet until the step,
// while impulses and velocity changes alter the velocity at once. Static and kinematic actors and
// values that aren't finite are ignored.
void Actor::ApplyForce(const btVector3& value, const btVector3* worldPoint, NxForceMode mode, bool wakeup, bool torque)
{
    if (!IsSimulated() || !std::isfinite(value.x()) || !std::isfinite(value.y()) || !std::isfinite(value.z()))
        return;
    if (wakeup)
        m_Body->activate(true);
    // Without a point the force acts at the centre of mass and causes no spin.
    const btVector3 relative = worldPoint != nullptr ? *worldPoint - m_Body->getCenterOfMassPosition() : btVector3(0, 0, 0);
    const float dt = Dt();
    if (torque)
    {
        switch (mode)
        {
        case NX_FORCE:
            m_Body->applyTorque(value);
            break;
        case NX_ACCELERATION:
        {
            // Torque of the acceleration: I * a in world space.
            const btMatrix3x3& invI = m_Body->getInvInertiaTensorWorld();
            btMatrix3x3 inertiaWorld = invI;
            if (std::fabs(invI.determinant()) > SIMD_EPSILON)
                inertiaWorld = invI.inverse();
            m_Body->applyTorque(inertiaWorld * value);
            break;
        }
        case NX_IMPULSE:
        case NX_SMOOTH_IMPULSE:
            m_Body->applyTorqueImpulse(value);
            break;
        case NX_VELOCITY_CHANGE:
        case NX_SMOOTH_VELOCITY_CHANGE:
            // The velocity is written directly here, so the frozen axes have to be respected by
            // hand.
            m_Body->setAngularVelocity(m_Body->getAngularVelocity() + value * m_Body->getAngularFactor());
            break;
        }
        return;
    }
    switch (mode)
    {
    case NX_FORCE:
        m_Body->applyForce(value, relative);
        break;
    case NX_ACCELERATION:
        m_Body->applyForce(value * m_Mass, relative);
        break;
    case NX_IMPULSE:
    case NX_SMOOTH_IMPULSE:
        m_Body->applyImpulse(value, relative);
        break;
    case NX_VELOCITY_CHANGE:
    case NX_SMOOTH_VELOCITY_CHANGE:
        // Bullet divides an impulse by the mass, so multiplying first gives the same change of
        // velocity to light and heavy bodies. For a mass of 4 and a change of 3, the impulse is 12
        // and 12 / 4 is 3 again.
        m_Body->applyImpulse(value * m_Mass, relative);
        break;
    }
    (void)dt;
}

void Actor::addForce(const Vector3f& force, NxForceMode mode, bool wakeup)
{
    ApplyForce(ToBt(force), nullptr, mode, wakeup, false);
}

void Actor::addLocalForce(const Vector3f& force, NxForceMode mode, bool wakeup)
{
    // The vector is rotated but not moved, since a force has a direction and no position.
    ApplyForce(ToBt(getGlobalPose().Rotate(force)), nullptr, mode, wakeup, false);
}

void Actor::addTorque(const Vector3f& torque, NxForceMode mode, bool wakeup)
{
    ApplyForce(ToBt(torque), nullptr, mode, wakeup, true);
}

void Actor::addLocalTorque(const Vector3f& torque, NxForceMode mode, bool wakeup)
{
    ApplyForce(ToBt(getGlobalPose().Rotate(torque)), nullptr, mode, wakeup, true);
}

void Actor::addForceAtPos(const Vector3f& force, const Vector3f& worldPosition, NxForceMode mode, bool wakeup)
{
    const btVector3 point = ToBt(worldPosition);
    ApplyForce(ToBt(force), &point, mode, wakeup, false);
}

// ---- Sleeping and tuning ----

void Actor::wakeUp(float)
{
    // The requested time isn't used; activation restarts Bullet's own idle timer instead.
    if (IsSimulated())
        m_Body->activate(true);
}

void Actor::putToSleep()
{
    if (!IsSimulated())
        return;
    // Cleared so that the body doesn't carry on with its old motion when something wakes it.
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->forceActivationState(ISLAND_SLEEPING);
}

// Static actors aren't reported as sleeping, although Rebuild puts their bodies in the sleeping
// state.
bool Actor::isSleeping() const { return IsSimulated() && m_Body->getActivationState() == ISLAND_SLEEPING; }

void Actor::setSolverIterationCount(uint32_t count)
{
    if (count >= 1 && count <= 255)
        m_SolverIterations = count;
}

void Actor::setSleepLinearVelocity(float threshold)
{
    // Stored as given, even if negative, which stands for the SDK's default. The getter resolves
    // it before Bullet sees it.
    m_SleepLinearVelocity = threshold;
    if (IsSimulated())
        m_Body->setSleepingThresholds(getSleepLinearVelocity(), getSleepAngularVelocity());
}

float Actor::getSleepLinearVelocity() const
{
    if (m_SleepLinearVelocity >= 0.0f)
        return m_SleepLinearVelocity;
    // The SDK parameter is a squared speed and Bullet wants a plain one, so 0.0225 becomes 0.15.
    // The max keeps a negative parameter out of the root.
    return std::sqrt(std::max(0.0f, m_Scene.getPhysicsSDK().getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED)));
}

void Actor::setSleepAngularVelocity(float threshold)
{
    m_SleepAngularVelocity = threshold;
    if (IsSimulated())
        m_Body->setSleepingThresholds(getSleepLinearVelocity(), getSleepAngularVelocity());
}

float Actor::getSleepAngularVelocity() const
{
    if (m_SleepAngularVelocity >= 0.0f)
        return m_SleepAngularVelocity;
    return std::sqrt(std::max(0.0f, m_Scene.getPhysicsSDK().getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED)));
}

bool Actor::saveBodyToDesc(NxBodyDesc& desc) const
{
    if (!m_IsBody)
        return false;
    // The stored values are written, not the resolved ones, so an actor made from this descriptor
    // still follows the SDK's defaults wherever a value is negative.
    desc.massLocalPose = m_MassFrame;
    desc.massSpaceInertia = m_Inertia;
    desc.mass = m_Mass;
    desc.linearVelocity = getLinearVelocity();
    desc.angularVelocity = getAngularVelocity();
    // The constructor tests only whether this is above zero: 0 makes the copy start asleep, 0.4
    // keeps it awake.
    desc.wakeUpCounter = isSleeping() ? 0.0f : 0.4f;
    desc.linearDamping = m_LinearDamping;
    desc.angularDamping = m_AngularDamping;
    desc.maxAngularVelocity = m_MaxAngularVelocity;
    desc.flags = m_BodyFlags;
    desc.sleepLinearVelocity = m_SleepLinearVelocity;
    desc.sleepAngularVelocity = m_SleepAngularVelocity;
    desc.solverIterationCount = m_SolverIterations;
    return true;
}

// Sweeps every convex solid shape along the motion and gathers the hits, nearest first, leaving
// out the actor itself. They go either to the callback or to the caller's array, and the return
// value is the number handed over.
uint32_t Actor::linearSweep(const Vector3f& motion, uint32_t flags, void* sweepUserData, uint32_t maxHits, NxSweepQueryHit* hits,
                            NxUserEntityReport<NxSweepQueryHit>* callback)
{
    if (!IsFinite(motion))
        return 0;
    m_Scene.Prepare();
    Scene::SweepFilter filter;
    filter.shapesType = NxShapesType(((flags & NX_SF_STATICS) != 0 ? NX_STATIC_SHAPES : 0) |
                                     ((flags & NX_SF_DYNAMICS) != 0 ? NX_DYNAMIC_SHAPES : 0));
    filter.ignoreActor = this;
    const bool allHits = (flags & NX_SF_ALL_HITS) != 0;
    std::vector<NxSweepQueryHit> found;
    for (ShapeState* shape : m_Shapes)
    {
        // The convex test also covers the cast below; Bullet can't sweep other shapes such as
        // triangle meshes.
        if (!shape->IsSolid() || !shape->btShape->isConvex())
            continue;
        std::vector<NxSweepQueryHit> shapeHits;
        m_Scene.SweepConvex(*static_cast<const btConvexShape*>(shape->btShape.get()), shape->GetWorldTransform(), ToBt(motion),
                            filter, allHits, shapeHits);
        for (NxSweepQueryHit& hit : shapeHits)
        {
            hit.sweepShape = shape->self;
            hit.userData = sweepUserData;
            found.push_back(hit);
        }
    }
    // Stable, so hits at the same distance stay in the order of the actor's shapes.
    std::stable_sort(found.begin(), found.end(), [](const NxSweepQueryHit& a, const NxSweepQueryHit& b) { return a.t < b.t; });
    // Each shape has brought its own hits, so the nearest one of the whole actor has to be picked
    // here.
    if (!allHits && found.size() > 1)
        found.resize(1);
    if (callback != nullptr)
    {
        // One call delivers all the hits, and maxHits isn't applied. The array is local, so the
        // callback must copy whatever it wants to keep.
        if (!found.empty())
            callback->onEvent(uint32_t(found.size()), found.data());
        return uint32_t(found.size());
    }
    // Hits beyond maxHits are the farthest ones and are dropped without notice.
    const uint32_t count = std::min<uint32_t>(maxHits, uint32_t(found.size()));
    for (uint32_t i = 0; i < count; ++i)
        hits[i] = found[i];
    return count;
}

// ---- Block pool ----

BlockPool::~BlockPool()
{
    // Frees the memory without running destructors, so the objects in the slots must have been
    // destroyed before.
    for (void* block : m_Blocks)
        btAlignedFree(block);
}

// Returns raw memory for placement new. A returned slot is reused first, the latest one before the
// others; otherwise the next slot of the newest block is cut. Blocks don't move, so pointers into
// them hold until the pool is destroyed.
void* BlockPool::Take()
{
    if (!m_Free.empty())
    {
        void* slot = m_Free.back();
        m_Free.pop_back();
        return slot;
    }
    if (m_NextInBlock == kPerBlock)
    {
        // Only the block as a whole is aligned to 16 bytes; every slot is too if m_Slot is a
        // multiple of 16.
        m_Blocks.push_back(btAlignedAlloc(m_Slot * kPerBlock, 16));
        m_NextInBlock = 0;
    }
    return static_cast<char*>(m_Blocks.back()) + m_Slot * m_NextInBlock++;
}

// ---- Step phases ----

void Actor::MarkDirty()
{
    // The work itself waits for Rebuild, so several changes in a row can share one.
    m_Dirty = true;
    m_Scene.NoteDirty();
}

void Actor::PreStep(float dt, const btVector3& gravity)
{
    m_GravityKicked = false;
    // Noted before the early return because PostStep needs it to tell whether Bullet may have
    // moved the body.
    m_ActiveBeforeStep = m_Body->isActive();
    if (!IsSimulated() || !m_Body->isActive())
        return;
    // Dividing instead of subtracting keeps strong damping stable: the velocity shrinks but can't
    // change sign. A damping of 2 with a step of 0.5 halves it.
    btVector3 v = m_Body->getLinearVelocity() / (1.0f + m_LinearDamping * dt);
    const btVector3 w = m_Body->getAngularVelocity() / (1.0f + m_AngularDamping * dt);
    if ((m_BodyFlags & NX_BF_DISABLE_GRAVITY) == 0)
    {
        // With gravity -10 and a step of 0.1, a body at rest gets -0.5 here and -0.5 in PostStep.
        // Bullet moves it at -0.5 in between, by -0.05, which is just ½gt².
        v += gravity * (0.5f * dt) * m_Body->getLinearFactor();
        // PostStep goes by this mark and not by the flag, so a half kick given here is completed
        // even if the flag changes during the step.
        m_GravityKicked = true;
    }
    m_Body->setLinearVelocity(v);
    m_Body->setAngularVelocity(w);
}

void Actor::PostStep(float dt, const btVector3& gravity)
{
    // Awake before or after (woken, or asleep only since): Bullet moved it.
    if (m_ActiveBeforeStep || m_Body->isActive() || IsKinematic())
        PoseChanged();
    if (IsKinematic())
    {
        // The step has used up the target; the next move starts from the pose reached.
        m_HasMoveTarget = false;
        return;
    }
    if (!IsSimulated())
        return;
    const bool kicked = m_GravityKicked;
    m_GravityKicked = false;
    // Asleep: Bullet has zeroed the velocities, nothing to finish or clamp.
    if (!m_Body->isActive())
        return;
    if (kicked)
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() + gravity * (0.5f * dt) * m_Body->getLinearFactor());
    const float maxAngular = getMaxAngularVelocity();
    const btVector3 w = m_Body->getAngularVelocity();
    // Shortens the spin and keeps its axis: a length of 10 with a limit of 7 is scaled by 0.7.
    // Comparing squares saves the root when the body is within the limit.
    if (maxAngular > 0.0f && w.length2() > maxAngular * maxAngular)
        m_Body->setAngularVelocity(w * (maxAngular / w.length()));
}
}
