// The kit's shapes: the values each kind keeps, its Bullet geometry, its mass
// properties, and the operations every shape shares.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include "Platform/PhysicsKit/internal/KitShapeImpl.h"

namespace kit
{
namespace
{
// Bullet keeps convex shapes this far inside (boxes) or outside (hulls) their surface.
constexpr float kConvexMargin = 0.01f;

// The margin never exceeds a quarter of the thinnest half extent, so a thin box keeps a core
// inside its margin. A smallest half extent of 1 gives min(0.01, 0.25) = 0.01, one of 0.02 gives
// 0.005, and a flat box gives 0.
float BoxMargin(const Vector3f& halfExtents)
{
    const float smallest = std::min(halfExtents.x, std::min(halfExtents.y, halfExtents.z));
    return std::max(0.0f, std::min(kConvexMargin, smallest * 0.25f));
}

// Inertia of a solid box of half extents h about its centre.
btMatrix3x3 BoxInertia(float mass, const btVector3& h)
{
    // The factor 4 turns squared half extents into squared full edges, as the solid box formula
    // m/12 * (b² + c²) wants. With mass 12 and half extents of 1, each square is 4, k is 1 and
    // every diagonal entry is 8.
    const float x2 = 4.0f * h.x() * h.x(), y2 = 4.0f * h.y() * h.y(), z2 = 4.0f * h.z() * h.z();
    const float k = mass / 12.0f;
    return btMatrix3x3(k * (y2 + z2), 0, 0, 0, k * (x2 + z2), 0, 0, 0, k * (x2 + y2));
}
}

ShapeState::~ShapeState() = default;

// A shape without Bullet geometry, such as a wheel, is not solid, and neither is a trigger, even
// though it may have geometry.
bool ShapeState::IsSolid() const { return btShape != nullptr && !IsTrigger(); }

// The local pose is applied first and the actor's pose second, so the order of this product
// matters.
NxMat34 ShapeState::GetGlobalPose() const { return actor->getGlobalPose() * localPose; }

btTransform ShapeState::GetWorldTransform() const
{
    // The body's own geometry sits at the body frame, so the body's transform is
    // the shape's: no pose products for a query on a lone shape.
    if (actor->GetDirectShape() == this && !actor->IsDirty())
        return actor->GetBody().getWorldTransform();
    // Reached when the actor is dirty or this is not its direct shape; the pose is then composed
    // from the actor's pose instead of read from the body.
    return ToBt(actor->getGlobalPose() * GeometryPose());
}

// Default for kinds without mass properties, such as the wheel. False tells the caller that
// nothing was written to the output.
bool ShapeState::ComputeMass(float, ShapeMass&) const { return false; }

// Default for kinds that are not made of triangles; the corners are left untouched.
bool ShapeState::GetTriangle(int, const btTransform&, btVector3*) const { return false; }

// Copies the values shared by all kinds. It neither rebuilds geometry nor marks the actor dirty,
// so it suits set-up, before the geometry is built.
void ShapeState::ApplyCommon(const NxShapeDesc& desc)
{
    localPose = desc.localPose;
    flags = desc.shapeFlags;
    group = desc.group;
    material = desc.materialIndex;
    ccdSkeleton = desc.ccdSkeleton;
    density = desc.density;
    // The user data lives on the public object, not in this state, so self must be set before this
    // runs; SetUpShape sees to that.
    self->userData = desc.userData;
}

// Mirror of ApplyCommon: a field added to one belongs in the other too, or a saved desc will not
// recreate the same shape.
void ShapeState::SaveCommon(NxShapeDesc& desc) const
{
    desc.localPose = localPose;
    desc.shapeFlags = flags;
    desc.group = group;
    desc.materialIndex = material;
    desc.ccdSkeleton = ccdSkeleton;
    desc.density = density;
    desc.userData = self->userData;
}

void ShapeState::GeometryChanged() { actor->MarkDirty(); }

// Called by the setters after they store a new value, because BuildGeometry reads the shape's
// fields. CreateShapeState calls BuildGeometry directly instead, as a new shape has no old
// geometry to retire.
void ShapeState::ReplaceGeometry()
{
    // Bullet may still point at the old geometry until the actor rebuilds.
    if (btShape != nullptr)
        actor->Retire(std::move(btShape));
    // The move above has left btShape empty, so assigning the new geometry here cannot delete the
    // old one, which the actor now holds.
    BuildGeometry();
    GeometryChanged();
}

// Finds the shape state behind a collision wrapper. The wrapper Bullet passes may be for a child,
// such as one triangle, so the search climbs the parents until a shape carries a user pointer.
ShapeState* StateOfWrapper(const btCollisionObjectWrapper* wrapper)
{
    for (; wrapper != nullptr; wrapper = wrapper->m_parent)
    {
        const btCollisionShape* shape = wrapper->getCollisionShape();
        // This cast from void* is right only because each BuildGeometry stores the pointer as a
        // ShapeState*. Storing a pointer to the concrete kind could give another address, since a
        // kind may have several bases.
        if (shape != nullptr && shape->getUserPointer() != nullptr)
            return static_cast<ShapeState*>(shape->getUserPointer());
    }
    // A direct shape reached through its object (triangles of a mesh keep no pointer).
    return nullptr;
}

// ---- Kinds ----

namespace
{
class BoxShape final : public ShapeImpl<NxBoxShape>
{
public:
    // Half extents, not full edge lengths: the volume below is 8 * x * y * z.
    Vector3f dimensions;

    // Box shapes lie in their scene's pool: a slot holds the pool, then the shape.
    static constexpr size_t kHeader = 16;
    // The size argument is ignored, so the pool's slots must already hold kHeader +
    // sizeof(BoxShape) bytes; CreateShapeState asks for a pool of that size. For a slot at 0x1000
    // the pool pointer goes at 0x1000 and the shape at 0x1010.
    static void* operator new(size_t, BlockPool& pool)
    {
        char* slot = static_cast<char*>(pool.Take());
        BlockPool* owner = &pool;
        std::memcpy(slot, &owner, sizeof(owner));
        return slot + kHeader;
    }
    // A plain delete expression cannot name the pool, so it is read back from the header in front
    // of the shape. The pool must therefore outlive its boxes.
    static void operator delete(void* memory)
    {
        if (memory == nullptr)
            return;
        // Steps back to the start of the slot, since that is the address Take handed out and Give
        // must receive.
        char* slot = static_cast<char*>(memory) - kHeader;
        BlockPool* owner = nullptr;
        std::memcpy(&owner, slot, sizeof(owner));
        owner->Give(slot);
    }
    // Used when the constructor throws.
    static void operator delete(void* memory, BlockPool& pool) { pool.Give(static_cast<char*>(memory) - kHeader); }

    void setDimensions(const Vector3f& halfExtents) override
    {
        // The finite test is needed beside the sign tests, because a NaN compares false with < 0
        // and would slip through. Zero is accepted, and a rejected call leaves the old dimensions
        // and geometry in place.
        if (!IsFinite(halfExtents) || halfExtents.x < 0.0f || halfExtents.y < 0.0f || halfExtents.z < 0.0f)
        {
            KIT_ERROR(NXE_INVALID_PARAMETER, "NxBoxShape::setDimensions: dimensions must be finite and not negative");
            return;
        }
        dimensions = halfExtents;
        ReplaceGeometry();
    }
    Vector3f getDimensions() const override { return dimensions; }
    void saveToDesc(NxBoxShapeDesc& desc) const override
    {
        SaveCommon(desc);
        desc.dimensions = dimensions;
    }
    void BuildGeometry() override
    {
        // Bullet keeps the box's outer extents when the margin changes.
        BlockPool& pool = actor->GetScene().GetBoxShapePool();
        // The Bullet box comes from a different pool than the BoxShape itself: this one holds
        // geometry, the state pool holds shape objects.
        btBoxShape* box = new (pool.Take()) btBoxShape(ToBt(dimensions));
        box->setMargin(BoxMargin(dimensions));
        // The deleter carries the pool because the box was built with placement new in a pool
        // slot, which an ordinary delete must not free.
        btShape = ShapePtr(box, ShapeDelete(&pool));
        btShape->setUserPointer(static_cast<ShapeState*>(this));
    }
    bool ComputeMass(float rho, ShapeMass& out) const override
    {
        // Half extents multiply to an eighth of the volume, hence the 8. Half extents of 0.5, 1
        // and 2 give a volume of 8, so a density of 2 gives a mass of 16. A flat box gets mass 0
        // and still returns true.
        const float volume = 8.0f * dimensions.x * dimensions.y * dimensions.z;
        out.mass = rho * volume;
        out.center = btVector3(0, 0, 0);
        out.inertia = BoxInertia(out.mass, ToBt(dimensions));
        return true;
    }
};

// The shape starts kHeader bytes into its slot, so a stricter alignment than that could not be
// kept by the offset.
static_assert(alignof(BoxShape) <= BoxShape::kHeader);

class SphereShape : public ShapeImpl<NxSphereShape>
{
public:
    float radius = 1.0f;

    void setRadius(float value) override
    {
        // Zero is allowed here, unlike for a capsule's radius. A rejected value leaves the radius
        // and the geometry unchanged.
        if (!IsFinite(value) || value < 0.0f)
        {
            KIT_ERROR(NXE_INVALID_PARAMETER, "NxSphereShape::setRadius: radius must be finite and not negative");
            return;
        }
        radius = value;
        ReplaceGeometry();
    }
    float getRadius() const override { return radius; }
    void saveToDesc(NxSphereShapeDesc& desc) const override
    {
        SaveCommon(desc);
        desc.radius = radius;
    }
    void BuildGeometry() override
    {
        btShape = std::make_unique<btSphereShape>(radius);
        btShape->setUserPointer(static_cast<ShapeState*>(this));
    }
    bool ComputeMass(float rho, ShapeMass& out) const override
    {
        out.mass = rho * (4.0f / 3.0f) * SIMD_PI * radius * radius * radius;
        out.center = btVector3(0, 0, 0);
        // A solid sphere has 2/5 * m * r² about every axis through its centre, so one number fills
        // the diagonal. Radius 1 and density 3 give a mass of about 12.57 and an inertia of about
        // 5.03.
        const float i = 0.4f * out.mass * radius * radius;
        out.inertia = btMatrix3x3(i, 0, 0, 0, i, 0, 0, 0, i);
        return true;
    }
};

class CapsuleShape : public ShapeImpl<NxCapsuleShape>
{
public:
    float radius = 1.0f;
    // Length of the cylindrical part along Y, between the centres of the two caps; the whole
    // capsule measures height + 2 * radius.
    float height = 1.0f;
    uint32_t capsuleFlags = 0;

    void setRadius(float value) override
    {
        if (!IsFinite(value) || value <= 0.0f)
        {
            KIT_ERROR(NXE_INVALID_PARAMETER, "NxCapsuleShape::setRadius: radius must be finite and positive");
            return;
        }
        radius = value;
        ReplaceGeometry();
    }
    float getRadius() const override { return radius; }
    void setHeight(float value) override
    {
        // Height may be zero, which leaves just the two caps, that is a sphere.
        if (!IsFinite(value) || value < 0.0f)
        {
            KIT_ERROR(NXE_INVALID_PARAMETER, "NxCapsuleShape::setHeight: height must be finite and not negative");
            return;
        }
        height = value;
        ReplaceGeometry();
    }
    float getHeight() const override { return height; }
    uint32_t getCapsuleFlags() const override { return capsuleFlags; }
    void saveToDesc(NxCapsuleShapeDesc& desc) const override
    {
        SaveCommon(desc);
        desc.radius = radius;
        desc.height = height;
        desc.flags = capsuleFlags;
    }
    void BuildGeometry() override
    {
        btShape = std::make_unique<btCapsuleShape>(radius, height);
        btShape->setUserPointer(static_cast<ShapeState*>(this));
    }
    // Reads the flag on each call, so it needs no update when the geometry is rebuilt.
    bool IsSweptRay() const override { return (capsuleFlags & NX_SWEPT_SHAPE) != 0; }
    bool ComputeMass(float rho, ShapeMass& out) const override
    {
        const float r2 = radius * radius;
        const float cylinder = SIMD_PI * r2 * height;
        const float spheres = (4.0f / 3.0f) * SIMD_PI * r2 * radius;
        // The two half spheres together weigh as much as one full sphere, so the capsule is
        // treated as a cylinder mass and a sphere mass.
        const float mc = rho * cylinder, ms = rho * spheres;
        out.mass = mc + ms;
        out.center = btVector3(0, 0, 0);
        const float h = height;
        // Axis Y: cylinder plus two half spheres shifted to the ends.
        const float iy = mc * r2 * 0.5f + ms * 0.4f * r2;
        // Each cap's centre of mass lies 3/8 of the radius beyond its flat face, and shifting it
        // out by h/2 adds h²/4 + 3/8 * r * h to the sphere's 0.4 * r². With r = 1 and h = 2 the
        // cap factor is 0.4 + 1 + 0.75 = 2.15. With h = 0 the cylinder has no mass and ix equals
        // iy.
        const float ix = mc * (3.0f * r2 + h * h) / 12.0f + ms * (0.4f * r2 + h * h * 0.25f + 0.375f * radius * h);
        out.inertia = btMatrix3x3(ix, 0, 0, 0, iy, 0, 0, 0, ix);
        return true;
    }
};

// Mass of a mesh: its bounds' box (meshes need not be closed).
bool MeshBoundsMass(const Vector3f* vertices, uint32_t count, float rho, ShapeMass& out)
{
    // Without vertices there are no bounds to measure; the output stays untouched.
    if (count == 0)
        return false;
    NxBounds3 bounds;
    for (uint32_t i = 0; i < count; ++i)
        bounds.include(vertices[i]);
    // Corners (0, 0, 0) and (2, 4, 6) give half extents (1, 2, 3), a volume of 48 and a centre of
    // (1, 2, 3). A mesh lying flat in an axis plane gets mass 0, yet the result is still true.
    const btVector3 half = ToBt(bounds.max - bounds.min) * 0.5f;
    out.mass = rho * 8.0f * half.x() * half.y() * half.z();
    // Unlike the box, sphere and capsule, a mesh need not be centred on its origin, so the centre
    // is reported in the mesh's own space. The inertia below is about this centre, not about the
    // origin.
    out.center = ToBt(bounds.min + bounds.max) * 0.5f;
    out.inertia = BoxInertia(out.mass, half);
    return true;
}

class ConvexShape : public ShapeImpl<NxConvexShape>
{
public:
    // Counted reference: CreateShapeState adds it and the destructor drops it. It is null only
    // between construction and that assignment, and the other methods use it unchecked.
    ConvexMesh* mesh = nullptr;
    uint32_t meshFlags = 0;

    ~ConvexShape() override
    {
        if (mesh != nullptr)
            mesh->RemoveReference();
    }
    NxConvexMesh& getConvexMesh() const override { return *mesh; }
    void saveToDesc(NxConvexShapeDesc& desc) const override
    {
        SaveCommon(desc);
        // Hands out the plain pointer without adding a reference, so the desc does not keep the
        // mesh alive.
        desc.meshData = mesh;
        desc.meshFlags = meshFlags;
    }
    void BuildGeometry() override
    {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds update that addPoint would otherwise do for each
        // vertex; the single recalcLocalAabb after the loop covers them all.
        for (uint32_t i = 0; i < mesh->getNbVertices(); ++i)
            hull->addPoint(ToBt(mesh->getVertices()[i]), false);
        hull->recalcLocalAabb();
        hull->setMargin(kConvexMargin);
        btShape = std::move(hull);
        btShape->setUserPointer(static_cast<ShapeState*>(this));
    }
    bool ComputeMass(float rho, ShapeMass& out) const override
    {
        return MeshBoundsMass(mesh->getVertices(), mesh->getNbVertices(), rho, out);
    }
};

class TriangleMeshShape : public ShapeImpl<NxTriangleMeshShape>
{
public:
    // Held by a counted reference, as in ConvexShape. The Bullet shape built below points into
    // this mesh's tree, so the mesh has to stay alive while that shape is in use.
    TriangleMesh* mesh = nullptr;
    uint32_t meshFlags = 0;

    ~TriangleMeshShape() override
    {
        if (mesh != nullptr)
            mesh->RemoveReference();
    }
    NxTriangleMesh& getTriangleMesh() const override { return *mesh; }
    void saveToDesc(NxTriangleMeshShapeDesc& desc) const override
    {
        SaveCommon(desc);
        desc.meshData = mesh;
        desc.meshFlags = meshFlags;
    }
    void BuildGeometry() override
    {
        // Each shape has its own Bullet shape over the mesh's shared tree, so that it can name its shape state.
        auto shape = std::make_unique<btScaledBvhTriangleMeshShape>(&mesh->GetBvhShape(), btVector3(1, 1, 1));
        btShape = std::move(shape);
        btShape->setUserPointer(static_cast<ShapeState*>(this));
    }
    bool ComputeMass(float rho, ShapeMass& out) const override
    {
        return MeshBoundsMass(mesh->getVertices(), mesh->getNbVertices(), rho, out);
    }
    // Writes the three world-space corners of one triangle; the caller's array must have room for
    // three. An index out of range returns false and writes nothing.
    bool GetTriangle(int triangle, const btTransform& world, btVector3* corners) const override
    {
        if (triangle < 0 || uint32_t(triangle) >= mesh->getNbTriangles())
            return false;
        // Every triangle takes three consecutive indices, so triangle 2 reads entries 6, 7 and 8.
        const uint32_t* indices = mesh->getTriangles() + triangle * 3;
        const Vector3f* v = mesh->getVertices();
        for (int i = 0; i < 3; ++i)
            corners[i] = world * ToBt(v[indices[i]]);
        return true;
    }
};

// Settings live in the stored desc, while axle speed and contact are run-time state that the actor
// keeps for each wheel. Setters therefore change only a value here and never rebuild geometry or
// mark the actor dirty.
class WheelShape : public ShapeImpl<NxWheelShape>
{
public:
    NxWheelShapeDesc values;

    void setRadius(float radius) override
    {
        // Plain numbers out of range are ignored without an error report, unlike the spring and
        // tire function setters; the old value stays.
        if (IsFinite(radius) && radius > 0.0f)
            values.radius = radius;
    }
    float getRadius() const override { return values.radius; }
    void setSuspensionTravel(float travel) override
    {
        if (IsFinite(travel) && travel >= 0.0f)
            values.suspensionTravel = travel;
    }
    float getSuspensionTravel() const override { return values.suspensionTravel; }
    void setSuspension(const NxSpringDesc& spring) override
    {
        if (spring.isValid())
            values.suspension = spring;
        else
            KIT_ERROR(NXE_INVALID_PARAMETER, "NxWheelShape::setSuspension: invalid spring");
    }
    NxSpringDesc getSuspension() const override { return values.suspension; }
    void setLongitudalTireForceFunction(const NxTireFunctionDesc& function) override
    {
        if (function.isValid())
            values.longitudalTireForceFunction = function;
        else
            KIT_ERROR(NXE_INVALID_PARAMETER, "NxWheelShape::setLongitudalTireForceFunction: invalid tire function");
    }
    NxTireFunctionDesc getLongitudalTireForceFunction() const override { return values.longitudalTireForceFunction; }
    void setLateralTireForceFunction(const NxTireFunctionDesc& function) override
    {
        if (function.isValid())
            values.lateralTireForceFunction = function;
        else
            KIT_ERROR(NXE_INVALID_PARAMETER, "NxWheelShape::setLateralTireForceFunction: invalid tire function");
    }
    NxTireFunctionDesc getLateralTireForceFunction() const override { return values.lateralTireForceFunction; }
    void setInverseWheelMass(float inverseMass) override
    {
        // Zero is refused here, so an infinitely heavy wheel cannot be set.
        if (IsFinite(inverseMass) && inverseMass > 0.0f)
            values.inverseWheelMass = inverseMass;
    }
    float getInverseWheelMass() const override { return values.inverseWheelMass; }
    void setMotorTorque(float torque) override
    {
        if (IsFinite(torque))
            values.motorTorque = torque;
    }
    float getMotorTorque() const override { return values.motorTorque; }
    void setBrakeTorque(float torque) override
    {
        if (IsFinite(torque) && torque >= 0.0f)
            values.brakeTorque = torque;
    }
    float getBrakeTorque() const override { return values.brakeTorque; }
    void setSteerAngle(float radians) override
    {
        if (IsFinite(radians))
            values.steerAngle = radians;
    }
    float getSteerAngle() const override { return values.steerAngle; }
    void setAxleSpeed(float speed) override
    {
        // Goes to the actor's run-time state rather than to values, so the speed is not part of
        // what saveToDesc writes.
        if (IsFinite(speed))
            actor->WheelStateOf(this).axleSpeed = speed;
    }
    float getAxleSpeed() const override
    {
        const WheelRuntime* state = actor->FindWheelState(this);
        // The actor may hold no state for this wheel yet, in which case it counts as standing
        // still.
        return state != nullptr ? state->axleSpeed : 0.0f;
    }
    uint32_t getWheelFlags() const override { return values.wheelFlags; }
    NxShape* getContact(NxWheelContactData& contact) const override
    {
        const WheelRuntime* state = actor->FindWheelState(this);
        // Without a contact the caller's data is left as it was, so the returned pointer must be
        // checked before the data is read.
        if (state == nullptr || !state->hasContact)
            return nullptr;
        contact = state->contact;
        return state->contactShape;
    }
    void saveToDesc(NxWheelShapeDesc& desc) const override
    {
        // The order matters: this copies the whole desc, common fields included, as they were when
        // the wheel was made. SaveCommon then overwrites those with the live ones; the other way
        // round, a later change of group or user data would be lost.
        desc = values;
        SaveCommon(desc);
    }
    // Wheels have no geometry of their own: they cast rays.
    void BuildGeometry() override {}
};

// Links a new shape to its public face and its actor before applying the common values, because
// ApplyCommon writes through self.
template<class Kind>
Kind* SetUpShape(Kind* shape, const NxShapeDesc& desc, Actor& owner)
{
    shape->self = shape;
    shape->actor = &owner;
    shape->ApplyCommon(desc);
    return shape;
}

// For the kinds allocated with ordinary new. Boxes skip this and call SetUpShape themselves, since
// their operator new needs a pool.
template<class Kind>
Kind* MakeShape(const NxShapeDesc& desc, Actor& owner)
{
    return SetUpShape(new Kind(), desc, owner);
}
}

// Makes the state for a desc: set-up of the common part, then the kind's own values, then the
// geometry, which is built from those values. The values are copied as given, without the setters'
// range checks. The result is a raw pointer that the caller takes over, or null for an unknown
// type.
ShapeState* CreateShapeState(const NxShapeDesc& desc, Actor& actor)
{
    switch (desc.getType())
    {
    case NX_SHAPE_BOX:
    {
        // The requested slot size covers the header as well as the shape, matching the layout that
        // BoxShape's operator new writes.
        BoxShape* shape =
            SetUpShape(new (actor.GetScene().GetBoxStatePool(BoxShape::kHeader + sizeof(BoxShape))) BoxShape(), desc, actor);
        shape->dimensions = static_cast<const NxBoxShapeDesc&>(desc).dimensions;
        shape->BuildGeometry();
        return shape;
    }
    case NX_SHAPE_SPHERE:
    {
        SphereShape* shape = MakeShape<SphereShape>(desc, actor);
        shape->radius = static_cast<const NxSphereShapeDesc&>(desc).radius;
        shape->BuildGeometry();
        return shape;
    }
    case NX_SHAPE_CAPSULE:
    {
        const NxCapsuleShapeDesc& capsule = static_cast<const NxCapsuleShapeDesc&>(desc);
        CapsuleShape* shape = MakeShape<CapsuleShape>(desc, actor);
        shape->radius = capsule.radius;
        shape->height = capsule.height;
        shape->capsuleFlags = capsule.flags;
        shape->BuildGeometry();
        return shape;
    }
    case NX_SHAPE_CONVEX:
    {
        const NxConvexShapeDesc& convex = static_cast<const NxConvexShapeDesc&>(desc);
        ConvexShape* shape = MakeShape<ConvexShape>(desc, actor);
        shape->mesh = static_cast<ConvexMesh*>(convex.meshData);
        // Pairs with RemoveReference in the destructor, so each shape counts once however many
        // share the mesh.
        shape->mesh->AddReference();
        shape->meshFlags = convex.meshFlags;
        shape->BuildGeometry();
        return shape;
    }
    case NX_SHAPE_MESH:
    {
        const NxTriangleMeshShapeDesc& triangles = static_cast<const NxTriangleMeshShapeDesc&>(desc);
        TriangleMeshShape* shape = MakeShape<TriangleMeshShape>(desc, actor);
        shape->mesh = static_cast<TriangleMesh*>(triangles.meshData);
        // The shape needs its own reference because its geometry uses the mesh's tree instead of a
        // copy.
        shape->mesh->AddReference();
        shape->meshFlags = triangles.meshFlags;
        shape->BuildGeometry();
        return shape;
    }
    case NX_SHAPE_HEIGHTFIELD:
        return CreateHeightFieldShapeState(static_cast<const NxHeightFieldShapeDesc&>(desc), actor);
    case NX_SHAPE_WHEEL:
    {
        WheelShape* shape = MakeShape<WheelShape>(desc, actor);
        // Takes the whole desc at once. No BuildGeometry call follows, as a wheel has none to
        // build.
        shape->values = static_cast<const NxWheelShapeDesc&>(desc);
        shape->ApplyCommon(desc);
        return shape;
    }
    default:
        return nullptr;
    }
}

// Gets from the public interface to the internal state by casting down to the concrete kind and
// then implicitly up to ShapeState, which lets the compiler adjust the address. A kind added to
// CreateShapeState needs a case here too, or its state comes back as null.
ShapeState* StateOf(NxShape* shape)
{
    if (shape == nullptr)
        return nullptr;
    switch (shape->getType())
    {
    case NX_SHAPE_BOX:
        return static_cast<BoxShape*>(shape->isBox());
    case NX_SHAPE_SPHERE:
        return static_cast<SphereShape*>(shape->isSphere());
    case NX_SHAPE_CAPSULE:
        return static_cast<CapsuleShape*>(shape->isCapsule());
    case NX_SHAPE_CONVEX:
        return static_cast<ConvexShape*>(shape->isConvexMesh());
    case NX_SHAPE_MESH:
        return static_cast<TriangleMeshShape*>(shape->isTriangleMesh());
    case NX_SHAPE_WHEEL:
        return static_cast<WheelShape*>(shape->isWheel());
    case NX_SHAPE_HEIGHTFIELD:
        // The height field class is not defined here, so its own function does the cast, just as
        // CreateHeightFieldShapeState does the creation.
        return HeightFieldShapeStateOf(shape->isHeightField());
    default:
        return nullptr;
    }
}
}
