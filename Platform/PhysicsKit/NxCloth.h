// Cloth of the physics kit: cooked cloth meshes, the buffers a cloth writes
// its simulated vertices into, and the cloth itself, a soft body of particles
// joined by the mesh's edges that collides with the scene's shapes. Tearing,
// attachments to shapes and the per-particle constraints of skinned cloth are
// the kit's own layer over the soft body.
#pragma once

#include <cstdint>
#include "Platform/PhysicsKit/NxFoundation.h"

class NxScene;
class NxShape;

// Cloth mesh description flags (the 16-bit index flag is NX_MF_16_BIT_INDICES).
enum NxClothMeshFlags : uint32_t
{
    NX_CLOTH_MESH_TEARABLE = 1 << 8, // cloths made from it may tear
};

class NxClothMeshDesc
{
public:
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 0;
    uint32_t triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0; // NX_MF_16_BIT_INDICES, NX_CLOTH_MESH_TEARABLE

    // Points and triangles present, strides large enough, every index in range.
    bool isValid() const;
};

// A cooked cloth mesh, shared by the cloths made from it.
class NxClothMesh
{
public:
    virtual ~NxClothMesh() {}
    virtual uint32_t getNbVertices() const = 0;
    virtual uint32_t getNbTriangles() const = 0;
    virtual bool isTearable() const = 0;
    virtual uint32_t getReferenceCount() const = 0;
};

// Writes the cooked cloth mesh; false when the description is invalid or its
// points are not finite (the stream may then hold part of it).
bool NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream);

enum NxMeshDataFlags : uint32_t
{
    NX_MDF_16_BIT_INDICES = 1 << 0,
};

// Where a cloth writes its particles after each step in which it moved: the
// positions and normals (as many as fit), the triangle indices, and per
// particle the particle it was torn from (itself for the mesh's own). The
// counts are written through the pointers; null buffers are skipped.
class NxMeshData
{
public:
    void* verticesPosBegin = nullptr;
    void* verticesNormalBegin = nullptr;
    uint32_t verticesPosByteStride = 0;
    uint32_t verticesNormalByteStride = 0;
    uint32_t maxVertices = 0;
    uint32_t* numVerticesPtr = nullptr;
    void* indicesBegin = nullptr;
    uint32_t indicesByteStride = 0;
    uint32_t maxIndices = 0;
    uint32_t* numIndicesPtr = nullptr;
    void* parentIndicesBegin = nullptr;
    uint32_t parentIndicesByteStride = 0;
    uint32_t maxParentIndices = 0;
    uint32_t* numParentIndicesPtr = nullptr;
    uint32_t flags = 0; // NxMeshDataFlags
};

// Cloth flags.
enum NxClothFlag : uint32_t
{
    NX_CLF_PRESSURE = 1 << 0,          // the soft body's pressure pushes the surface outwards
    NX_CLF_STATIC = 1 << 1,            // not simulated
    NX_CLF_DISABLE_COLLISION = 1 << 2, // collides with nothing
    NX_CLF_SELFCOLLISION = 1 << 3,     // particles keep off the cloth's own triangles
    NX_CLF_GRAVITY = 1 << 5,           // the scene's gravity acts
    NX_CLF_BENDING = 1 << 6,           // resists bending across edges
    NX_CLF_DAMPING = 1 << 8,           // particle velocities are damped
    NX_CLF_COLLISION_TWOWAY = 1 << 9,  // bodies feel the cloth (scaled by the response coefficient)
    NX_CLF_TEARABLE = 1 << 12,         // edges stretched past the tear factor tear
};

// Attachment flags.
enum NxClothAttachmentFlag : uint32_t
{
    NX_CLOTH_ATTACHMENT_TWOWAY = 1 << 0,   // the shape's body feels the pull (scaled by the attachment response)
    NX_CLOTH_ATTACHMENT_TEARABLE = 1 << 1, // lets go when pulled past the attachment tear factor
};

// One particle's constraint around its skinned position p with normal n: the
// particle stays within maxDistance of p + n * (maxDistanceBias * maxDistance)
// (a maxDistance of 0 or less holds it at p), and outside the sphere of
// collisionSphereRadius whose surface lies collisionSphereDistance behind p
// along -n (no sphere for a radius of 0 or less).
struct NxClothConstrainCoefficients
{
    float maxDistance = 0.0f;
    float maxDistanceBias = 0.0f;
    float collisionSphereRadius = 0.0f;
    float collisionSphereDistance = 0.0f;
};

class NxCloth;

class NxClothDesc
{
public:
    NxClothMesh* clothMesh = nullptr;
    NxMat34 globalPose; // of the mesh's points
    float thickness = 0.01f;
    float selfCollisionThickness = 0.01f;
    float density = 1.0f; // mass per area
    float bendingStiffness = 1.0f;
    float stretchingStiffness = 1.0f;
    float dampingCoefficient = 0.5f;
    float friction = 0.5f;
    float pressure = 1.0f;
    float tearFactor = 1.5f; // an edge longer than this times its rest length tears
    float collisionResponseCoefficient = 0.2f;
    float attachmentResponseCoefficient = 0.2f;
    // A tearable attachment lets go when an edge of its particle is longer
    // than this times its rest length.
    float attachmentTearFactor = 1.5f;
    uint32_t solverIterations = 5;
    Vector3f externalAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    float wakeUpCounter = 0.4f;
    float sleepLinearVelocity = -1.0f; // -1: the SDK's
    NxMeshData meshData;
    uint16_t collisionGroup = 0;
    uint32_t flags = NX_CLF_GRAVITY; // NxClothFlag
    void* userData = nullptr;

    // A mesh, finite values in their ranges (stiffnesses, damping and
    // friction 0..1 with stretching above 0, density above 0, tear factors
    // above 1), a tearable mesh for a tearable cloth, mesh data buffers with
    // room for the mesh's particles and indices.
    bool isValid() const;
};

class NxCloth
{
public:
    virtual ~NxCloth() {}

    virtual NxScene& getScene() const = 0;
    virtual NxClothMesh* getClothMesh() const = 0;
    virtual uint32_t getNumberOfParticles() const = 0;

    // Values out of their ranges are refused with an error, keeping the old one.
    virtual void setBendingStiffness(float stiffness) = 0;
    virtual float getBendingStiffness() const = 0;
    virtual void setStretchingStiffness(float stiffness) = 0;
    virtual float getStretchingStiffness() const = 0;
    virtual void setDampingCoefficient(float damping) = 0;
    virtual float getDampingCoefficient() const = 0;
    virtual void setFriction(float friction) = 0;
    virtual float getFriction() const = 0;
    virtual void setPressure(float pressure) = 0;
    virtual float getPressure() const = 0;
    virtual void setTearFactor(float factor) = 0;
    virtual float getTearFactor() const = 0;
    virtual void setAttachmentTearFactor(float factor) = 0;
    virtual float getAttachmentTearFactor() const = 0;
    virtual void setThickness(float thickness) = 0;
    virtual float getThickness() const = 0;
    virtual void setSelfCollisionThickness(float thickness) = 0;
    virtual float getSelfCollisionThickness() const = 0;
    // Fixed at creation.
    virtual float getDensity() const = 0;
    virtual void setCollisionResponseCoefficient(float coefficient) = 0;
    virtual float getCollisionResponseCoefficient() const = 0;
    virtual void setAttachmentResponseCoefficient(float coefficient) = 0;
    virtual float getAttachmentResponseCoefficient() const = 0;
    virtual void setSolverIterations(uint32_t iterations) = 0;
    virtual uint32_t getSolverIterations() const = 0;
    virtual void setExternalAcceleration(const Vector3f& acceleration) = 0;
    virtual Vector3f getExternalAcceleration() const = 0;
    virtual void setGroup(uint16_t group) = 0;
    virtual uint16_t getGroup() const = 0;
    // NxClothFlag bits; the tearable bit needs a tearable mesh.
    virtual void setFlags(uint32_t flags) = 0;
    virtual uint32_t getFlags() const = 0;

    // ---- Sleeping ----
    // A cloth falls asleep when its particles stay slower than its sleep
    // velocity for the wake counter's time; a sleeping cloth does not move.
    virtual void wakeUp(float wakeCounter = 0.4f) = 0;
    virtual void putToSleep() = 0;
    virtual bool isSleeping() const = 0;

    // ---- Interaction ----
    // Pins every particle inside the shape (grown by the thickness) to it;
    // false when none is inside or the shape is not in this scene.
    virtual bool attachToShape(const NxShape* shape, uint32_t attachmentFlags) = 0;
    virtual void detachFromShape(const NxShape* shape) = 0;
    // The force, in the mode, on every particle within the radius of the position (at the next step).
    virtual void addDirectedForceAtPos(const Vector3f& position, const Vector3f& force, float radius,
                                       NxForceMode mode = NX_FORCE) = 0;

    // ---- Particles ----
    // Teleports every particle (velocities zero); 12-byte or wider records.
    virtual void setPositions(const void* buffer, uint32_t byteStride = sizeof(Vector3f)) = 0;
    virtual void getPositions(void* buffer, uint32_t byteStride = sizeof(Vector3f)) const = 0;
    // One record per particle of the mesh; from then on every step keeps the
    // particles within their constraints (NxClothConstrainCoefficients).
    virtual void setConstrainPositions(const void* buffer, uint32_t byteStride = sizeof(Vector3f)) = 0;
    virtual void setConstrainNormals(const void* buffer, uint32_t byteStride = sizeof(Vector3f)) = 0;
    virtual void setConstrainCoefficients(const NxClothConstrainCoefficients* coefficients,
                                          uint32_t byteStride = sizeof(NxClothConstrainCoefficients)) = 0;
    virtual NxMeshData getMeshData() const = 0;

    void* userData = nullptr;
};
