// The kit's cloth over Bullet soft bodies, for the kit's .cpp files only. A
// cloth is one btSoftBody in its scene's soft-rigid world: the mesh's vertices
// as nodes, its edges as stretch links and the edges across neighbouring
// triangles as bending links, its triangles as faces. Around Bullet's step the
// kit adds its own layer: accelerations and pending forces, attachments to
// shapes (one-way ones drive their particles, two-way ones are Bullet anchors),
// the skinned constraints, tearing, the share of the cloth's push that bodies
// keep, sleeping, and the copy into the mesh data.
#pragma once

#include <memory>
#include <vector>
#include "Platform/PhysicsKit/NxCloth.h"
#include "Platform/PhysicsKit/internal/KitObjects.h"
#include <BulletSoftBody/btSoftBody.h>

class btSoftRigidDynamicsWorld;

namespace kit
{
class ClothMesh : public NxClothMesh
{
public:
    ClothMesh(std::vector<Vector3f>&& vertices, std::vector<uint32_t>&& triangles, bool tearable)
        : m_Vertices(std::move(vertices))
        , m_Triangles(std::move(triangles))
        , m_Tearable(tearable)
    {
    }
    uint32_t getNbVertices() const override { return uint32_t(m_Vertices.size()); }
    uint32_t getNbTriangles() const override { return uint32_t(m_Triangles.size() / 3); }
    bool isTearable() const override { return m_Tearable; }
    uint32_t getReferenceCount() const override { return m_References; }

    const std::vector<Vector3f>& GetVertices() const { return m_Vertices; }
    const std::vector<uint32_t>& GetTriangles() const { return m_Triangles; }
    void AddReference() { ++m_References; }
    void RemoveReference() { --m_References; }

private:
    std::vector<Vector3f> m_Vertices;
    std::vector<uint32_t> m_Triangles;
    bool m_Tearable;
    uint32_t m_References = 0;
};

constexpr uint32_t kCookedClothMesh = 3;
bool ReadCookedClothMesh(NxStream& stream, std::vector<Vector3f>& vertices, std::vector<uint32_t>& triangles, bool& tearable);

// A body the cloths touch and the share of their push it keeps. While the
// cloths push, it weighs its mass over that share (a wall for none), so the
// particles and the body meet as the share says; its own mass comes back after.
struct ClothResponse
{
    btRigidBody* body;
    float keep;
    float inverseMass;
    btVector3 inverseInertia;
    int collisionFlags;
};

class Cloth : public NxCloth
{
public:
    Cloth(Scene& scene, btSoftRigidDynamicsWorld& world, const NxClothDesc& desc);
    ~Cloth() override;

    // ---- NxCloth ----
    NxScene& getScene() const override;
    NxClothMesh* getClothMesh() const override { return &m_Mesh; }
    uint32_t getNumberOfParticles() const override { return uint32_t(m_Body->m_nodes.size()); }
    void setBendingStiffness(float stiffness) override;
    float getBendingStiffness() const override { return m_BendingStiffness; }
    void setStretchingStiffness(float stiffness) override;
    float getStretchingStiffness() const override { return m_StretchingStiffness; }
    void setDampingCoefficient(float damping) override;
    float getDampingCoefficient() const override { return m_Damping; }
    void setFriction(float friction) override;
    float getFriction() const override { return m_Friction; }
    void setPressure(float pressure) override;
    float getPressure() const override { return m_Pressure; }
    void setTearFactor(float factor) override;
    float getTearFactor() const override { return m_TearFactor; }
    void setAttachmentTearFactor(float factor) override;
    float getAttachmentTearFactor() const override { return m_AttachmentTearFactor; }
    void setThickness(float thickness) override;
    float getThickness() const override { return m_Thickness; }
    void setSelfCollisionThickness(float thickness) override;
    float getSelfCollisionThickness() const override { return m_SelfCollisionThickness; }
    float getDensity() const override { return m_Density; }
    void setCollisionResponseCoefficient(float coefficient) override;
    float getCollisionResponseCoefficient() const override { return m_CollisionResponse; }
    void setAttachmentResponseCoefficient(float coefficient) override;
    float getAttachmentResponseCoefficient() const override { return m_AttachmentResponse; }
    void setSolverIterations(uint32_t iterations) override;
    uint32_t getSolverIterations() const override { return m_SolverIterations; }
    void setExternalAcceleration(const Vector3f& acceleration) override;
    Vector3f getExternalAcceleration() const override { return m_ExternalAcceleration; }
    void setGroup(uint16_t group) override;
    uint16_t getGroup() const override { return m_Group; }
    void setFlags(uint32_t flags) override;
    uint32_t getFlags() const override { return m_Flags; }
    void wakeUp(float wakeCounter) override;
    void putToSleep() override;
    bool isSleeping() const override { return m_Sleeping; }
    bool attachToShape(const NxShape* shape, uint32_t attachmentFlags) override;
    void detachFromShape(const NxShape* shape) override;
    void addDirectedForceAtPos(const Vector3f& position, const Vector3f& force, float radius, NxForceMode mode) override;
    void setPositions(const void* buffer, uint32_t byteStride) override;
    void getPositions(void* buffer, uint32_t byteStride) const override;
    void setConstrainPositions(const void* buffer, uint32_t byteStride) override;
    void setConstrainNormals(const void* buffer, uint32_t byteStride) override;
    void setConstrainCoefficients(const NxClothConstrainCoefficients* coefficients, uint32_t byteStride) override;
    NxMeshData getMeshData() const override { return m_MeshData; }

    // ---- Kit side ----
    btSoftBody& GetBody() const { return *m_Body; }
    // Moves this step: not asleep, not static.
    bool IsSimulating() const { return !m_Sleeping && (m_Flags & NX_CLF_STATIC) == 0; }
    bool CollidesWithScene() const { return IsSimulating() && (m_Flags & NX_CLF_DISABLE_COLLISION) == 0; }
    // A body came near while the cloth slept: it wakes after the step.
    void RequestWake() { m_WakeRequested = true; }
    // Before Bullet's step: gravity, accelerations, forces, driven particles, anchors.
    void PreStep(float dt);
    // After the rigid solve, before the soft bodies push back: the bodies the
    // cloth touches, each with the share of the push it keeps (the largest any
    // cloth gives it).
    void GatherResponse(std::vector<ClothResponse>& out) const;
    // Once the bodies weigh as their shares say: the contacts' impulse terms again.
    void ReweighContacts(const std::vector<ClothResponse>& responses);
    // After Bullet's step: constraints, tearing, sleeping, the mesh data.
    void PostStep(float dt);
    // Contacts found by a step of no length (nothing solves them).
    void ClearContacts();
    void ForgetShape(ShapeState* shape);

private:
    struct Attachment
    {
        ShapeState* shape;
        uint32_t node;
        btVector3 local; // in the shape's Bullet body frame
        uint32_t flags;
    };
    struct PendingForce
    {
        Vector3f position;
        Vector3f force;
        float radius;
        NxForceMode mode;
    };

    uint32_t NodeIndex(const btSoftBody::Node* node) const;
    void ApplyConfig();
    // Links from the faces, rest lengths from the rest positions.
    void RebuildLinks();
    // Rest lengths and Bullet's link constants without Bullet resetting them.
    void ApplyRestLengths();
    // Masses from the faces' rest areas, then the driven particles.
    void ApplyMasses();
    // Particles held by one-way attachments or a zero distance weigh nothing to Bullet.
    void RefreshDriven();
    btVector3 ConstraintCentre(uint32_t node, float& radius) const;
    void ApplyConstraints(float dt);
    bool TearOnce();
    // The particle splits in two along the edge to the other; false when it cannot.
    bool SplitVertex(uint32_t vertex, uint32_t other);
    void TearAttachments();
    void UpdateSleep(float dt);
    void WriteMeshData();
    void SetActivation();

    Scene& m_Scene;
    btSoftRigidDynamicsWorld& m_World;
    ClothMesh& m_Mesh;
    std::unique_ptr<btSoftBody> m_Body;
    btSoftBody::Material* m_BendingMaterial = nullptr;
    NxMeshData m_MeshData;

    float m_Thickness;
    float m_SelfCollisionThickness;
    float m_Density;
    float m_BendingStiffness;
    float m_StretchingStiffness;
    float m_Damping;
    float m_Friction;
    float m_Pressure;
    float m_TearFactor;
    float m_CollisionResponse;
    float m_AttachmentResponse;
    float m_AttachmentTearFactor;
    uint32_t m_SolverIterations;
    Vector3f m_ExternalAcceleration;
    float m_SleepLinearVelocity;
    uint16_t m_Group;
    uint32_t m_Flags;

    // Per particle.
    std::vector<btVector3> m_RestPositions;
    std::vector<float> m_Masses;
    std::vector<uint32_t> m_Parents;
    std::vector<uint32_t> m_Triangles;    // the mesh's triangles as torn, three particles each
    std::vector<uint32_t> m_FaceTriangle; // Bullet face to triangle
    uint32_t m_Capacity;                  // particles the mesh data takes
    bool m_LinksBuiltWithBending = false;

    std::vector<Attachment> m_Attachments;
    std::vector<PendingForce> m_Pending;
    std::vector<btVector3> m_ConstrainPositions;
    std::vector<btVector3> m_ConstrainNormals;
    std::vector<NxClothConstrainCoefficients> m_Coefficients;
    std::vector<uint8_t> m_Driven; // held by a one-way attachment or a zero distance
    std::vector<btVector3> m_NormalScratch;

    bool m_ConstraintsMoved = false;
    bool m_Sleeping = false;
    bool m_WakeRequested = false;
    bool m_Moved = true;
    float m_WakeCounter;
    float m_WakeCounterReset;
};
}
