// Shapes of the physics kit: the descriptors a shape is made from and the live
// shapes. A shape keeps the descriptor values it was given (dimensions, flags,
// poses, tire curves), so what the engine passed can be read back exactly; the
// simulation runs on Bullet shapes built from them.
#pragma once

#include <cstdint>
#include <vector>
#include "Platform/PhysicsKit/NxFoundation.h"

class NxActor;
class NxBoxShape;
class NxCapsuleShape;
class NxCCDSkeleton;
class NxConvexMesh;
class NxConvexShape;
class NxHeightFieldShape;
class NxShape;
class NxSphereShape;
class NxTriangleMesh;
class NxTriangleMeshShape;
class NxWheelShape;

// ---- Descriptors ----

class NxShapeDesc
{
public:
    virtual ~NxShapeDesc() {}
    NxShapeType getType() const { return m_Type; }
    // Finite pose, a group below 32 and the kind's own rules.
    virtual bool isValid() const;

    NxMat34 localPose; // relative to the actor
    uint32_t shapeFlags = NX_SF_VISUALIZATION;
    uint16_t group = 0; // collision group 0..31
    NxMaterialIndex materialIndex = 0;
    NxCCDSkeleton* ccdSkeleton = nullptr;
    float density = 1.0f;    // for mass from shapes
    float skinWidth = -1.0f; // -1: the SDK's
    void* userData = nullptr;

protected:
    explicit NxShapeDesc(NxShapeType type)
        : m_Type(type)
    {
    }

private:
    NxShapeType m_Type;
};

class NxBoxShapeDesc : public NxShapeDesc
{
public:
    NxBoxShapeDesc()
        : NxShapeDesc(NX_SHAPE_BOX)
    {
    }
    bool isValid() const override;
    Vector3f dimensions = Vector3f(0.0f, 0.0f, 0.0f); // half extents, each >= 0
};

class NxSphereShapeDesc : public NxShapeDesc
{
public:
    NxSphereShapeDesc()
        : NxShapeDesc(NX_SHAPE_SPHERE)
    {
    }
    bool isValid() const override;
    float radius = 1.0f; // >= 0
};

// Capsule flags.
enum NxCapsuleShapeFlag : uint32_t
{
    NX_SWEPT_SHAPE = 1 << 0, // a ray-like capsule (the ray collider)
};

// A capsule along its local Y axis; height is the distance of the end-sphere centres.
class NxCapsuleShapeDesc : public NxShapeDesc
{
public:
    NxCapsuleShapeDesc()
        : NxShapeDesc(NX_SHAPE_CAPSULE)
    {
    }
    bool isValid() const override;
    float radius = 1.0f; // > 0
    float height = 1.0f; // >= 0
    uint32_t flags = 0;
};

// Mesh shape flags.
enum NxMeshShapeFlag : uint32_t
{
    NX_MESH_SMOOTH_SPHERE_COLLISIONS = 1 << 0,
};

class NxConvexShapeDesc : public NxShapeDesc
{
public:
    NxConvexShapeDesc()
        : NxShapeDesc(NX_SHAPE_CONVEX)
    {
    }
    bool isValid() const override;
    NxConvexMesh* meshData = nullptr;
    uint32_t meshFlags = 0;
};

class NxTriangleMeshShapeDesc : public NxShapeDesc
{
public:
    NxTriangleMeshShapeDesc()
        : NxShapeDesc(NX_SHAPE_MESH)
    {
    }
    bool isValid() const override;
    NxTriangleMesh* meshData = nullptr;
    uint32_t meshFlags = 0;
};

// A spring-damper: force = spring x (target - position) - damper x velocity.
struct NxSpringDesc
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetValue = 0.0f;

    NxSpringDesc() = default;
    NxSpringDesc(float s, float d, float t)
        : spring(s)
        , damper(d)
        , targetValue(t)
    {
    }
    bool isValid() const;
};

// A tire's force over slip: rising to the extremum, falling to the asymptote,
// flat after it, the whole curve scaled by the stiffness factor.
struct NxTireFunctionDesc
{
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;

    // 0 <= extremum slip < asymptote slip, values and stiffness >= 0, all finite.
    bool isValid() const;
    // The force at a slip (its sign follows the slip).
    float hermiteEval(float slip) const;
};

// Wheel flags.
enum NxWheelShapeFlags : uint32_t
{
    NX_WF_WHEEL_AXIS_CONTACT_NORMAL = 1 << 0,
    NX_WF_INPUT_LAT_SLIPVELOCITY = 1 << 1, // lateral slip is a velocity, not a ratio
    NX_WF_INPUT_LNG_SLIPVELOCITY = 1 << 2, // longitudinal slip is a velocity, not a ratio
};

// A ray-cast wheel: the wheel centre is the shape's pose, the suspension runs
// along the shape's negative Y axis, the wheel rolls about the shape's X axis.
class NxWheelShapeDesc : public NxShapeDesc
{
public:
    NxWheelShapeDesc()
        : NxShapeDesc(NX_SHAPE_WHEEL)
    {
    }
    bool isValid() const override;
    float radius = 1.0f;
    float suspensionTravel = 1.0f;
    NxSpringDesc suspension;
    NxTireFunctionDesc longitudalTireForceFunction;
    NxTireFunctionDesc lateralTireForceFunction;
    float inverseWheelMass = 1.0f;
    uint32_t wheelFlags = 0;
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    float steerAngle = 0.0f; // radians
};

// A mesh given as plain arrays (CCD skeletons).
struct NxSimpleTriangleMesh
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 0;
    uint32_t triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr; // 32-bit indices unless NX_MF_16_BIT_INDICES
    uint32_t flags = 0;
};

// What a ray cast against a shape reports.
struct NxRaycastHit
{
    NxShape* shape = nullptr;
    Vector3f worldImpact;
    Vector3f worldNormal; // the surface's normal (triangles: by their winding)
    uint32_t faceID = 0;  // triangle index for meshes, else 0
    uint32_t internalFaceID = 0;
    float distance = 0.0f;
    float u = 0.0f, v = 0.0f; // barycentric coordinates on a triangle
    NxMaterialIndex materialIndex = 0;
    uint32_t flags = 0;
};

// A wheel's ground contact.
struct NxWheelContactData
{
    Vector3f contactPoint;
    Vector3f contactNormal;
    Vector3f longitudalDirection;
    Vector3f lateralDirection;
    float contactForce = 0.0f;
    float longitudalSlip = 0.0f;
    float lateralSlip = 0.0f;
    float longitudalImpulse = 0.0f;
    float lateralImpulse = 0.0f;
    NxMaterialIndex otherShapeMaterialIndex = 0;
    float contactPosition = 0.0f; // distance along the suspension from the wheel centre
};

// ---- Live shapes ----

class NxShape
{
public:
    virtual ~NxShape() {}

    NxShapeType getType() const { return m_Type; }
    bool is(NxShapeType type) const { return m_Type == type; }
    // This shape as its kind, or null.
    NxBoxShape* isBox();
    NxSphereShape* isSphere();
    NxCapsuleShape* isCapsule();
    NxConvexShape* isConvexMesh();
    NxTriangleMeshShape* isTriangleMesh();
    NxWheelShape* isWheel();
    NxHeightFieldShape* isHeightField();

    virtual NxActor& getActor() const = 0;
    virtual void setGroup(uint16_t group) = 0;
    virtual uint16_t getGroup() const = 0;
    virtual void setFlag(NxShapeFlag flag, bool value) = 0;
    virtual bool getFlag(NxShapeFlag flag) const = 0;
    virtual uint32_t getFlags() const = 0;
    // Pose relative to the actor.
    virtual void setLocalPose(const NxMat34& pose) = 0;
    virtual NxMat34 getLocalPose() const = 0;
    // World pose; setting it changes the local pose (the actor stays).
    virtual void setGlobalPose(const NxMat34& pose) = 0;
    virtual NxMat34 getGlobalPose() const = 0;
    virtual void getWorldBounds(NxBounds3& bounds) const = 0;
    virtual void setMaterial(NxMaterialIndex index) = 0;
    virtual NxMaterialIndex getMaterial() const = 0;
    // Against this shape alone; false when missed or the distance is not reached.
    virtual bool raycast(const NxRay& worldRay, float maxDist, uint32_t hintFlags, NxRaycastHit& hit, bool firstHit) const = 0;
    virtual NxCCDSkeleton* getCCDSkeleton() const = 0;
    virtual void setCCDSkeleton(NxCCDSkeleton* skeleton) = 0;

    void* userData = nullptr;

protected:
    explicit NxShape(NxShapeType type)
        : m_Type(type)
    {
    }

private:
    NxShapeType m_Type;
};

class NxBoxShape : public NxShape
{
public:
    virtual void setDimensions(const Vector3f& halfExtents) = 0;
    virtual Vector3f getDimensions() const = 0;
    virtual void saveToDesc(NxBoxShapeDesc& desc) const = 0;

protected:
    NxBoxShape()
        : NxShape(NX_SHAPE_BOX)
    {
    }
};

class NxSphereShape : public NxShape
{
public:
    virtual void setRadius(float radius) = 0;
    virtual float getRadius() const = 0;
    virtual void saveToDesc(NxSphereShapeDesc& desc) const = 0;

protected:
    NxSphereShape()
        : NxShape(NX_SHAPE_SPHERE)
    {
    }
};

class NxCapsuleShape : public NxShape
{
public:
    virtual void setRadius(float radius) = 0;
    virtual float getRadius() const = 0;
    virtual void setHeight(float height) = 0;
    virtual float getHeight() const = 0;
    virtual uint32_t getCapsuleFlags() const = 0;
    virtual void saveToDesc(NxCapsuleShapeDesc& desc) const = 0;

protected:
    NxCapsuleShape()
        : NxShape(NX_SHAPE_CAPSULE)
    {
    }
};

class NxConvexShape : public NxShape
{
public:
    virtual NxConvexMesh& getConvexMesh() const = 0;
    virtual void saveToDesc(NxConvexShapeDesc& desc) const = 0;

protected:
    NxConvexShape()
        : NxShape(NX_SHAPE_CONVEX)
    {
    }
};

class NxTriangleMeshShape : public NxShape
{
public:
    virtual NxTriangleMesh& getTriangleMesh() const = 0;
    virtual void saveToDesc(NxTriangleMeshShapeDesc& desc) const = 0;

protected:
    NxTriangleMeshShape()
        : NxShape(NX_SHAPE_MESH)
    {
    }
};

class NxWheelShape : public NxShape
{
public:
    virtual void setRadius(float radius) = 0;
    virtual float getRadius() const = 0;
    virtual void setSuspensionTravel(float travel) = 0;
    virtual float getSuspensionTravel() const = 0;
    virtual void setSuspension(const NxSpringDesc& spring) = 0;
    virtual NxSpringDesc getSuspension() const = 0;
    virtual void setLongitudalTireForceFunction(const NxTireFunctionDesc& function) = 0;
    virtual NxTireFunctionDesc getLongitudalTireForceFunction() const = 0;
    virtual void setLateralTireForceFunction(const NxTireFunctionDesc& function) = 0;
    virtual NxTireFunctionDesc getLateralTireForceFunction() const = 0;
    virtual void setInverseWheelMass(float inverseMass) = 0;
    virtual float getInverseWheelMass() const = 0;
    virtual void setMotorTorque(float torque) = 0;
    virtual float getMotorTorque() const = 0;
    virtual void setBrakeTorque(float torque) = 0;
    virtual float getBrakeTorque() const = 0;
    virtual void setSteerAngle(float radians) = 0;
    virtual float getSteerAngle() const = 0;
    // Radians per second about the axle.
    virtual void setAxleSpeed(float speed) = 0;
    virtual float getAxleSpeed() const = 0;
    virtual uint32_t getWheelFlags() const = 0;
    // The shape the wheel stands on, with the contact, after the last step; null in the air.
    virtual NxShape* getContact(NxWheelContactData& contact) const = 0;
    virtual void saveToDesc(NxWheelShapeDesc& desc) const = 0;

protected:
    NxWheelShape()
        : NxShape(NX_SHAPE_WHEEL)
    {
    }
};

// A small mesh standing in for a shape in continuous collision detection.
class NxCCDSkeleton
{
public:
    virtual ~NxCCDSkeleton() {}
    virtual const std::vector<Vector3f>& getVertices() const = 0;
    virtual const std::vector<uint32_t>& getTriangles() const = 0; // three per triangle
};
