// The kit's cloth: cooking of cloth meshes, their validation, and the cloth
// over a Bullet soft body with the kit's own attachments, constraints, tearing,
// sleeping and mesh data around Bullet's step.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Platform/PhysicsKit/internal/KitCloth.h"
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletSoftBody/btSoftBodyInternals.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

namespace kit
{
namespace
{
// These limits are checked before any buffer is sized from a cooked header, so a damaged count
// can't ask for a huge allocation. They also keep the byte counts inside 32 bits: 2^20 triangles
// of three 4-byte indices make 12 MiB.
constexpr uint32_t kMaxCookedClothVertices = 1u << 16;
constexpr uint32_t kMaxCookedClothTriangles = 1u << 20;
// Tears per step: a cloth pulled hard opens over a few steps.
constexpr int kMaxTearsPerStep = 4;
// Bullet divides by link stiffness and needs a collision margin.
constexpr float kSmallestStiffness = 1e-3f;
// Also the least reach of attachToShape, so a cloth with zero thickness still attaches to a shape
// it rests on.
constexpr float kSmallestMargin = 1e-3f;

bool Finite(float v) { return std::isfinite(v); }

// Both ends belong to the range, and a NaN fails.
bool InRange(float v, float low, float high) { return Finite(v) && v >= low && v <= high; }

// One record per triangle, with its three corners packed at the start and the stride free to be
// larger. With 32-bit indices and a stride of 16, corner 1 of triangle 2 is read at byte 2 * 16 +
// 4 = 36. The memcpy allows caller buffers with no particular alignment.
uint32_t ReadIndex(const void* base, uint32_t stride, uint32_t triangle, int corner, bool sixteen)
{
    const char* record = static_cast<const char*>(base) + size_t(triangle) * stride;
    if (sixteen)
    {
        uint16_t small;
        std::memcpy(&small, record + corner * 2, 2);
        return small;
    }
    uint32_t index;
    std::memcpy(&index, record + corner * 4, 4);
    return index;
}

// Copies three floats and no more, because btVector3 holds a fourth one that the caller's record
// need not have room for.
btVector3 ReadVector(const void* base, uint32_t stride, uint32_t index)
{
    float v[3];
    std::memcpy(v, static_cast<const char*>(base) + size_t(index) * stride, sizeof(v));
    return btVector3(v[0], v[1], v[2]);
}

void WriteVector(void* base, uint32_t stride, uint32_t index, const btVector3& value)
{
    const float v[3] = {value.x(), value.y(), value.z()};
    std::memcpy(static_cast<char*>(base) + size_t(index) * stride, v, sizeof(v));
}

// Here the stride runs from one index to the next, not from triangle to triangle as in ReadIndex.
void WriteIndex(void* base, uint32_t stride, uint32_t at, uint32_t value, bool sixteen)
{
    char* record = static_cast<char*>(base) + size_t(at) * stride;
    if (sixteen)
    {
        // A value too large for 16 bits is held at 65535. A plain cast would wrap 70000 to 4464,
        // which could be a different, existing vertex.
        const uint16_t small = uint16_t(std::min<uint32_t>(value, 0xFFFF));
        std::memcpy(record, &small, 2);
        return;
    }
    std::memcpy(record, &value, 4);
}

bool IsFiniteBt(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

float TriangleArea(const btVector3& a, const btVector3& b, const btVector3& c) { return 0.5f * (b - a).cross(c - a).length(); }
}

// Reads what NxCookClothMesh stored, in the same order: six header words, the points, then 32-bit
// indices. On failure the output vectors and the tearable flag may already be partly filled, so a
// caller must drop them when the result is false.
bool ReadCookedClothMesh(NxStream& stream, std::vector<Vector3f>& vertices, std::vector<uint32_t>& triangles, bool& tearable)
{
    uint32_t header[6];
    if (!stream.readBuffer(header, sizeof(header)))
        return false;
    if (header[0] != kCookedMagic || header[1] != kCookedVersion || header[2] != kCookedClothMesh)
        return false;
    tearable = (header[3] & NX_CLOTH_MESH_TEARABLE) != 0;
    const uint32_t vertexCount = header[4], triangleCount = header[5];
    // Has to come before the resizes below, which take their sizes from these counts.
    if (vertexCount == 0 || triangleCount == 0 || vertexCount > kMaxCookedClothVertices ||
        triangleCount > kMaxCookedClothTriangles)
        return false;
    vertices.resize(vertexCount);
    if (!stream.readBuffer(vertices.data(), uint32_t(vertices.size() * sizeof(Vector3f))))
        return false;
    for (const Vector3f& v : vertices)
        if (!IsFinite(v))
            return false;
    triangles.resize(size_t(triangleCount) * 3);
    if (!stream.readBuffer(triangles.data(), uint32_t(triangles.size() * sizeof(uint32_t))))
        return false;
    // The cloth later uses these indices on its particle arrays without another check, so an index
    // past the last vertex must be refused here.
    for (uint32_t index : triangles)
        if (index >= vertexCount)
            return false;
    return true;
}

// ---- Cloth ----

Cloth::Cloth(Scene& scene, btSoftRigidDynamicsWorld& world, const NxClothDesc& desc)
    : m_Scene(scene)
    , m_World(world)
    , m_Mesh(*static_cast<ClothMesh*>(desc.clothMesh))
    , m_MeshData(desc.meshData)
    , m_Thickness(desc.thickness)
    , m_SelfCollisionThickness(desc.selfCollisionThickness)
    , m_Density(desc.density)
    , m_BendingStiffness(desc.bendingStiffness)
    , m_StretchingStiffness(desc.stretchingStiffness)
    , m_Damping(desc.dampingCoefficient)
    , m_Friction(desc.friction)
    , m_Pressure(desc.pressure)
    , m_TearFactor(desc.tearFactor)
    , m_CollisionResponse(desc.collisionResponseCoefficient)
    , m_AttachmentResponse(desc.attachmentResponseCoefficient)
    , m_AttachmentTearFactor(desc.attachmentTearFactor)
    , m_SolverIterations(desc.solverIterations)
    , m_ExternalAcceleration(desc.externalAcceleration)
    , m_SleepLinearVelocity(desc.sleepLinearVelocity)
    , m_Group(desc.collisionGroup)
    , m_Flags(desc.flags)
    , m_WakeCounter(desc.wakeUpCounter)
    , m_WakeCounterReset(desc.wakeUpCounter > 0.0f ? desc.wakeUpCounter : 0.4f)
{
    // The description must have passed NxClothDesc::isValid: the mesh pointer was already
    // dereferenced in the initializers. The wake counter's reset value is positive in any case,
    // since a start value of zero or less is replaced by 0.4.
    userData = desc.userData;
    const std::vector<Vector3f>& points = m_Mesh.GetVertices();
    const uint32_t count = uint32_t(points.size());
    m_Capacity = count;
    // The capacity is the particle count up to which the cloth may tear. With 100 mesh vertices
    // and a caller buffer for 150, 50 splits are possible over the cloth's life. Without a
    // position buffer or a tearable mesh the capacity equals the count, and TearOnce gives up at
    // once.
    if (m_Mesh.isTearable() && desc.meshData.verticesPosBegin != nullptr)
        m_Capacity = std::max(count, desc.meshData.maxVertices);

    m_Body = std::make_unique<btSoftBody>(&world.getWorldInfo());
    // Material 0 (stretching) before any node: every node takes it.
    btSoftBody::Material* stretch = m_Body->appendMaterial();
    // The linear stiffness set here is a first value; ApplyConfig below replaces it with the one
    // from the description.
    stretch->m_kLST = stretch->m_kAST = stretch->m_kVST = 1.0f;
    stretch->m_flags = btSoftBody::fMaterial::Default;
    m_BendingMaterial = m_Body->appendMaterial();
    // Room for every particle tearing may add: Bullet's node pointers never move.
    m_Body->m_nodes.reserve(int(m_Capacity));
    m_RestPositions.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Rest positions are in world space at the starting pose and don't follow the cloth. Rest
        // lengths and areas use just their differences; PostStep also falls back on them as places
        // to restart a particle.
        m_RestPositions[i] = ToBt(desc.globalPose.TransformPoint(points[i]));
        // The mass of 1 is a placeholder until ApplyMasses derives the real one from the triangle
        // areas.
        m_Body->appendNode(m_RestPositions[i], 1.0f);
    }
    // A particle starts as its own parent; copies made by tearing inherit the parent, so it names
    // a vertex of the cooked mesh.
    m_Parents.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        m_Parents[i] = i;
    m_Triangles = m_Mesh.GetTriangles();
    // Faces for the triangles that have an area; the others only go to the mesh data.
    for (uint32_t t = 0; t * 3 < m_Triangles.size(); ++t)
    {
        const uint32_t a = m_Triangles[t * 3], b = m_Triangles[t * 3 + 1], c = m_Triangles[t * 3 + 2];
        // Repeated or collinear corners give a face without a usable normal or a share of mass.
        if (a == b || b == c || a == c || TriangleArea(m_RestPositions[a], m_RestPositions[b], m_RestPositions[c]) < 1e-12f)
            continue;
        m_Body->appendFace(int(a), int(b), int(c));
        // Skipped triangles make face and triangle numbers drift apart. If triangle 1 of 0, 1, 2
        // is skipped, this list holds {0, 2}, and SplitVertex needs it to change the right entry
        // of m_Triangles.
        m_FaceTriangle.push_back(t);
    }
    m_Body->m_tag = this;
    m_Driven.assign(count, 0);
    // The order matters. Masses come first because link constants depend on inverse masses, and
    // RebuildLinks runs before ApplyConfig because ApplyConfig compares the bending setting with
    // the one the links were built with.
    ApplyMasses();
    RebuildLinks();
    ApplyConfig();
    world.addSoftBody(m_Body.get());
    // A counter of zero or less starts the cloth asleep. Activation is set again afterwards
    // because the call inside ApplyConfig came before this state was known.
    m_Sleeping = desc.wakeUpCounter <= 0.0f;
    SetActivation();
    m_Mesh.AddReference();
    // Fills the caller's buffers with the starting pose, so they can be drawn before the first
    // step.
    WriteMeshData();
}

Cloth::~Cloth()
{
    // The world holds a plain pointer to the body, so it must let go before the unique_ptr frees
    // it when the members are destroyed.
    m_World.removeSoftBody(m_Body.get());
    m_Mesh.RemoveReference();
}

NxScene& Cloth::getScene() const { return m_Scene; }

// Plain pointer arithmetic: the node must lie in this body's current node array. Faces and links
// keep pointers to nodes, and this turns them back into indices for the kit's parallel arrays.
uint32_t Cloth::NodeIndex(const btSoftBody::Node* node) const { return uint32_t(node - &m_Body->m_nodes[0]); }

// Gives a particle a third of the rest area of each face around it, times the density. A face of
// area 6 at density 0.5 adds area 2, so mass 1, to each of its corners. Rest areas are used so
// that stretching doesn't change the weight. It must run again after a split, which shares the
// area out anew.
void Cloth::ApplyMasses()
{
    const uint32_t count = uint32_t(m_Body->m_nodes.size());
    std::vector<float> area(count, 0.0f);
    float total = 0.0f;
    for (int f = 0; f < m_Body->m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body->m_faces[f];
        const uint32_t a = NodeIndex(face.m_n[0]), b = NodeIndex(face.m_n[1]), c = NodeIndex(face.m_n[2]);
        const float share = TriangleArea(m_RestPositions[a], m_RestPositions[b], m_RestPositions[c]) / 3.0f;
        area[a] += share;
        area[b] += share;
        area[c] += share;
        total += 3.0f * share;
    }
    // A particle on no triangle weighs as an average one.
    const float average = count != 0 && total > 0.0f ? total / float(count) : 1.0f;
    m_Masses.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        m_Masses[i] = m_Density * (area[i] > 0.0f ? area[i] : average);
    // Masses reach Bullet through RefreshDriven, which turns them into inverse masses.
    RefreshDriven();
}

// Rebuilds the driven marks from nothing, so it can be called after any change to attachments,
// coefficients or masses. A driven particle gets inverse mass 0: the solver can't move it, and
// PreStep steers it by velocity. Particles with just two-way attachments keep their mass and are
// held by anchors.
void Cloth::RefreshDriven()
{
    const uint32_t count = uint32_t(m_Body->m_nodes.size());
    m_Driven.assign(count, 0);
    for (const Attachment& attachment : m_Attachments)
        if ((attachment.flags & NX_CLOTH_ATTACHMENT_TWOWAY) == 0)
            m_Driven[attachment.node] = 1;
    for (uint32_t i = 0; i < count && i < m_Coefficients.size(); ++i)
        if (!(m_Coefficients[i].maxDistance > 0.0f))
            m_Driven[i] = 1;
    for (uint32_t i = 0; i < count; ++i)
        m_Body->m_nodes[int(i)].m_im = m_Driven[i] != 0 || !(m_Masses[i] > 0.0f) ? 0.0f : 1.0f / m_Masses[i];
    // Bullet's link constants contain the inverse masses of both ends, so they are stale once
    // those change.
    ApplyRestLengths();
}

// Derives the links from the faces. Faces (0,1,2) and (2,1,3) have five distinct edges, giving
// five stretch links, and share edge 1-2, giving one bending link from 0 to 3. Must run again
// whenever faces change their particles or bending is switched on or off.
void Cloth::RebuildLinks()
{
    struct EdgeSide
    {
        uint32_t a, b, opposite;
        bool operator<(const EdgeSide& o) const { return a != o.a ? a < o.a : b != o.b ? b < o.b : opposite < o.opposite; }
    };
    std::vector<EdgeSide> sides;
    sides.reserve(size_t(m_Body->m_faces.size()) * 3);
    for (int f = 0; f < m_Body->m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body->m_faces[f];
        const uint32_t n[3] = {NodeIndex(face.m_n[0]), NodeIndex(face.m_n[1]), NodeIndex(face.m_n[2])};
        for (int e = 0; e < 3; ++e)
        {
            const uint32_t a = n[e], b = n[(e + 1) % 3], c = n[(e + 2) % 3];
            // The smaller index goes first, so the two faces on an edge produce the same key
            // although they run along it in opposite directions.
            sides.push_back({std::min(a, b), std::max(a, b), c});
        }
    }
    // Sorting brings the sides of one edge together, so the loop below makes a single link per
    // edge however many faces share it.
    std::sort(sides.begin(), sides.end());
    const bool bending = (m_Flags & NX_CLF_BENDING) != 0 && m_BendingStiffness > 0.0f;
    // Empties the array but keeps its memory. The materials and nodes stay, and the links are
    // appended anew.
    m_Body->m_links.resizeNoInitialize(0);
    btSoftBody::Material* stretch = m_Body->m_materials[0];
    for (size_t i = 0; i < sides.size();)
    {
        size_t j = i;
        while (j < sides.size() && sides[j].a == sides[i].a && sides[j].b == sides[i].b)
            ++j;
        m_Body->appendLink(int(sides[i].a), int(sides[i].b), stretch);
        // Two triangles on the edge: their far corners resist folding across it.
        if (bending && j - i == 2 && sides[i].opposite != sides[i + 1].opposite)
        {
            m_Body->appendLink(int(sides[i].opposite), int(sides[i + 1].opposite), m_BendingMaterial);
            m_Body->m_links[m_Body->m_links.size() - 1].m_bbending = -1; // a one-bit field: set
        }
        i = j;
    }
    // Remembered so that ApplyConfig rebuilds just when the bending setting really changes.
    m_LinksBuiltWithBending = bending;
    ApplyRestLengths();
}

// Appending a link makes Bullet measure its length from the current, perhaps stretched, positions.
// This puts back the length between rest positions, so a rebuild in the middle of a motion, as
// after a tear, doesn't freeze the stretch into the cloth.
void Cloth::ApplyRestLengths()
{
    for (int i = 0; i < m_Body->m_links.size(); ++i)
    {
        btSoftBody::Link& link = m_Body->m_links[i];
        const float rest = (m_RestPositions[NodeIndex(link.m_n[0])] - m_RestPositions[NodeIndex(link.m_n[1])]).length();
        link.m_rl = rest;
        // Bullet's solver works with the squared rest length, which has to be kept in step with
        // the length itself.
        link.m_c1 = rest * rest;
    }
    // Computes the constants from inverse masses and material stiffness, so both must be up to
    // date before this call.
    m_Body->updateLinkConstants();
    m_Body->updateArea();
    // Bullet would reset every rest length to the current one on its next step.
    m_Body->m_bUpdateRtCst = false;
    // The tree is built over the faces, whose corners may have changed. It is filled again just
    // when vertex-face collision uses it.
    m_Body->m_fdbvt.clear();
    if ((m_Body->m_cfg.collisions & btSoftBody::fCollision::VF_SS) != 0)
        m_Body->initializeFaceTree();
}

// Carries the kit's values over to Bullet. The setters store a value and then call this, so
// everything is written again on a change. Both branches at the end reach ApplyRestLengths,
// without which a new stiffness would not get into the link constants.
void Cloth::ApplyConfig()
{
    btSoftBody::Config& config = m_Body->m_cfg;
    config.kDP = (m_Flags & NX_CLF_DAMPING) != 0 ? m_Damping : 0.0f;
    config.kDF = m_Friction;
    // A first value; PreStep decides on the pressure again in each simulated step, from the
    // enclosed volume.
    config.kPR = (m_Flags & NX_CLF_PRESSURE) != 0 ? m_Pressure : 0.0f;
    config.piterations = int(std::max<uint32_t>(1, m_SolverIterations));
    const bool self = (m_Flags & NX_CLF_SELFCOLLISION) != 0;
    // Must be set before ApplyRestLengths, which reads the VF_SS bit to decide whether to build
    // the face tree.
    config.collisions = btSoftBody::fCollision::SDF_RS | (self ? int(btSoftBody::fCollision::VF_SS) : 0);
    m_Body->setSelfCollision(self);
    m_Body->m_materials[0]->m_kLST = std::max(m_StretchingStiffness, kSmallestStiffness);
    m_BendingMaterial->m_kLST = std::max(m_BendingStiffness, kSmallestStiffness);
    m_Body->getCollisionShape()->setMargin(std::max(m_Thickness, kSmallestMargin));
    // Bending needs both the flag and a stiffness above zero. Going from 0.5 to 0 removes the
    // bending links; going from 0.5 to 0.2 keeps them and refreshes their constants.
    const bool bending = (m_Flags & NX_CLF_BENDING) != 0 && m_BendingStiffness > 0.0f;
    if (bending != m_LinksBuiltWithBending)
        RebuildLinks();
    else
        ApplyRestLengths();
    SetActivation();
}

// Bullet's own deactivation stays out of it, because UpdateSleep decides when the cloth rests. The
// state is forced because setActivationState does not leave either of these two states.
void Cloth::SetActivation() { m_Body->forceActivationState(IsSimulating() ? DISABLE_DEACTIVATION : DISABLE_SIMULATION); }

// ---- Values ----

#define CLOTH_CHECK(condition, what)                        \
    if (!(condition))                                       \
    {                                                       \
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxCloth::" what); \
        return;                                             \
    }

// As in the other setters, a refused value is reported and the old one stays in force.
void Cloth::setBendingStiffness(float stiffness)
{
    CLOTH_CHECK(InRange(stiffness, 0.0f, 1.0f), "setBendingStiffness: the stiffness must be within 0..1");
    m_BendingStiffness = stiffness;
    ApplyConfig();
}

// Zero is accepted, but ApplyConfig raises it to kSmallestStiffness before Bullet divides by it.
void Cloth::setStretchingStiffness(float stiffness)
{
    CLOTH_CHECK(InRange(stiffness, 0.0f, 1.0f), "setStretchingStiffness: the stiffness must be within 0..1");
    m_StretchingStiffness = stiffness;
    ApplyConfig();
}

void Cloth::setDampingCoefficient(float damping)
{
    CLOTH_CHECK(InRange(damping, 0.0f, 1.0f), "setDampingCoefficient: the damping must be within 0..1");
    m_Damping = damping;
    ApplyConfig();
}

void Cloth::setFriction(float friction)
{
    CLOTH_CHECK(InRange(friction, 0.0f, 1.0f), "setFriction: the friction must be within 0..1");
    m_Friction = friction;
    ApplyConfig();
}

void Cloth::setPressure(float pressure)
{
    CLOTH_CHECK(Finite(pressure) && pressure >= 0.0f, "setPressure: the pressure must be finite and not negative");
    m_Pressure = pressure;
    ApplyConfig();
}

// A link tears when its length exceeds this factor times its rest length, so at 1 or below a cloth
// at rest would come apart. TearOnce reads the value directly and Bullet needs no update.
void Cloth::setTearFactor(float factor)
{
    CLOTH_CHECK(Finite(factor) && factor > 1.0f, "setTearFactor: the factor must be greater than 1");
    m_TearFactor = factor;
}

void Cloth::setAttachmentTearFactor(float factor)
{
    CLOTH_CHECK(Finite(factor) && factor > 1.0f, "setAttachmentTearFactor: the factor must be greater than 1");
    m_AttachmentTearFactor = factor;
}

// The thickness becomes the collision margin and is also how far attachToShape reaches.
void Cloth::setThickness(float thickness)
{
    CLOTH_CHECK(Finite(thickness) && thickness >= 0.0f, "setThickness: the thickness must be finite and not negative");
    m_Thickness = thickness;
    ApplyConfig();
}

void Cloth::setSelfCollisionThickness(float thickness)
{
    CLOTH_CHECK(Finite(thickness) && thickness >= 0.0f,
                "setSelfCollisionThickness: the thickness must be finite and not negative");
    m_SelfCollisionThickness = thickness;
}

// Values above 1 are accepted here and capped at 1 when GatherResponse uses them.
void Cloth::setCollisionResponseCoefficient(float coefficient)
{
    CLOTH_CHECK(Finite(coefficient) && coefficient >= 0.0f,
                "setCollisionResponseCoefficient: the coefficient must not be negative");
    m_CollisionResponse = coefficient;
}

void Cloth::setAttachmentResponseCoefficient(float coefficient)
{
    CLOTH_CHECK(InRange(coefficient, 0.0f, 1.0f), "setAttachmentResponseCoefficient: the coefficient must be within 0..1");
    m_AttachmentResponse = coefficient;
}

void Cloth::setSolverIterations(uint32_t iterations)
{
    CLOTH_CHECK(iterations >= 1, "setSolverIterations: at least one iteration");
    m_SolverIterations = iterations;
    ApplyConfig();
}

void Cloth::setExternalAcceleration(const Vector3f& acceleration)
{
    CLOTH_CHECK(IsFinite(acceleration), "setExternalAcceleration: the acceleration must be finite");
    m_ExternalAcceleration = acceleration;
}

void Cloth::setGroup(uint16_t group)
{
    CLOTH_CHECK(group < 32, "setGroup: the group must be below 32");
    m_Group = group;
}

// Replaces the whole flag word; bits missing from the argument are switched off.
void Cloth::setFlags(uint32_t flags)
{
    CLOTH_CHECK((flags & NX_CLF_TEARABLE) == 0 || m_Mesh.isTearable(), "setFlags: a cloth tears only with a tearable mesh");
    // Read before the flags change, to notice a cloth that starts simulating again below.
    const bool wasSimulating = IsSimulating();
    m_Flags = flags;
    ApplyConfig();
    // Contacts left from before the pause describe old positions and bodies, so they must not act
    // in the next step.
    if (!wasSimulating && IsSimulating())
        m_Body->m_rcontacts.resizeNoInitialize(0);
}

#undef CLOTH_CHECK

// ---- Sleeping ----

void Cloth::wakeUp(float wakeCounter)
{
    // A counter of zero or less, or a NaN, falls back on the reset value, so a woken cloth doesn't
    // go back to sleep at once.
    m_Sleeping = false;
    m_WakeCounter = wakeCounter > 0.0f ? wakeCounter : m_WakeCounterReset;
    SetActivation();
}

void Cloth::putToSleep()
{
    // Velocities are cleared so that the cloth doesn't resume its old motion on waking. Contacts
    // go too, as they would be out of date by then.
    m_Sleeping = true;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        m_Body->m_nodes[i].m_v.setZero();
    ClearContacts();
    SetActivation();
}

// The cloth sleeps as a whole: one fast particle is enough to restart the counter. With a reset
// value of 0.4 and steps of 0.02 it falls asleep after about 20 quiet steps in a row.
void Cloth::UpdateSleep(float dt)
{
    // Constrain positions that moved count as motion even if the particles are slow, and the mark
    // is used up here.
    if (m_ConstraintsMoved)
    {
        m_ConstraintsMoved = false;
        m_WakeCounter = m_WakeCounterReset;
        return;
    }
    // A negative cloth value means the SDK default, which is stored squared, hence the root. The
    // comparison below includes equality, so a threshold of 0 keeps the cloth awake for good.
    const float threshold =
        m_SleepLinearVelocity >= 0.0f
            ? m_SleepLinearVelocity
            : std::sqrt(std::max(0.0f, m_Scene.getPhysicsSDK().getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED)));
    float fastest = 0.0f;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        fastest = std::max(fastest, m_Body->m_nodes[i].m_v.length2());
    if (fastest >= threshold * threshold)
    {
        m_WakeCounter = m_WakeCounterReset;
        return;
    }
    m_WakeCounter -= dt;
    if (m_WakeCounter <= 0.0f)
        putToSleep();
}

// ---- Interaction ----

bool Cloth::attachToShape(const NxShape* shape, uint32_t attachmentFlags)
{
    if (shape == nullptr)
        return false;
    ShapeState* state = StateOf(const_cast<NxShape*>(shape));
    if (state == nullptr || &state->actor->GetScene() != &m_Scene || state->btShape == nullptr)
        return false;
    // The distance query below takes a btConvexShape, so the cast is valid just for convex shapes.
    if (!state->btShape->isConvex())
    {
        KIT_ERROR(NXE_INVALID_OPERATION, "NxCloth::attachToShape: cloth attaches to convex shapes only");
        return false;
    }
    m_Scene.Prepare();
    const btConvexShape& convex = static_cast<const btConvexShape&>(*state->btShape);
    const btTransform world = state->GetWorldTransform();
    // Attachment points are kept in the body's frame, not the shape's, because PreStep multiplies
    // them by the body's transform.
    const btTransform toBody = state->actor->GetBody().getWorldTransform().inverse();
    const float margin = std::max(m_Thickness, kSmallestMargin);
    bool any = false;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        const btVector3& x = m_Body->m_nodes[i].m_x;
        btGjkEpaSolver2::sResults results;
        // The distance is negative inside the shape, so deep particles pass this test as well.
        if (btGjkEpaSolver2::SignedDistance(x, 0.0f, &convex, world, results) > margin)
            continue;
        // An older attachment of the same particle to the same shape is replaced, so attaching
        // again renews the point and flags instead of adding a duplicate. Attachments to other
        // shapes stay.
        m_Attachments.erase(std::remove_if(m_Attachments.begin(), m_Attachments.end(),
                                           [&](const Attachment& a) { return a.shape == state && a.node == uint32_t(i); }),
                            m_Attachments.end());
        m_Attachments.push_back({state, uint32_t(i), toBody * x, attachmentFlags});
        any = true;
    }
    if (any)
        RefreshDriven();
    return any;
}

void Cloth::detachFromShape(const NxShape* shape)
{
    if (shape != nullptr)
        ForgetShape(StateOf(const_cast<NxShape*>(shape)));
}

// Compares pointers and never reads the shape. A null matches nothing, as attachToShape stores no
// null state. Particles that no longer have a one-way attachment get their mass back in
// RefreshDriven.
void Cloth::ForgetShape(ShapeState* shape)
{
    const size_t before = m_Attachments.size();
    m_Attachments.erase(
        std::remove_if(m_Attachments.begin(), m_Attachments.end(), [&](const Attachment& a) { return a.shape == shape; }),
        m_Attachments.end());
    if (m_Attachments.size() != before)
        RefreshDriven();
}

// The force is queued and takes effect in the next PreStep. If the cloth isn't simulating then, it
// is dropped and not saved up.
void Cloth::addDirectedForceAtPos(const Vector3f& position, const Vector3f& force, float radius, NxForceMode mode)
{
    if (!IsFinite(position) || !IsFinite(force) || !Finite(radius) || radius < 0.0f)
    {
        KIT_ERROR(NXE_INVALID_PARAMETER,
                  "NxCloth::addDirectedForceAtPos: position, force and radius must be finite, the radius not negative");
        return;
    }
    m_Pending.push_back({position, force, radius, mode});
}

// ---- Particles ----

void Cloth::setPositions(const void* buffer, uint32_t byteStride)
{
    if (buffer == nullptr || byteStride < sizeof(Vector3f))
        return;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        const btVector3 x = ReadVector(buffer, byteStride, uint32_t(i));
        // A position that isn't finite leaves that particle as it was, velocity included.
        if (!IsFiniteBt(x))
            continue;
        // m_q is the position at the start of a step. Setting both keeps the jump from being read
        // as a velocity later, for example in ApplyConstraints.
        node.m_x = node.m_q = x;
        node.m_v.setZero();
    }
    WriteMeshData();
}

// The buffer needs room for all current particles; tearing can raise that number above the mesh's
// vertex count.
void Cloth::getPositions(void* buffer, uint32_t byteStride) const
{
    if (buffer == nullptr || byteStride < sizeof(Vector3f))
        return;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        WriteVector(buffer, byteStride, uint32_t(i), m_Body->m_nodes[i].m_x);
}

void Cloth::setConstrainPositions(const void* buffer, uint32_t byteStride)
{
    if (buffer == nullptr || byteStride < sizeof(Vector3f))
        return;
    const uint32_t count = uint32_t(m_Body->m_nodes.size());
    m_ConstrainPositions.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const btVector3 p = ReadVector(buffer, byteStride, i);
        if (!IsFiniteBt(p))
            continue;
        // A move of more than 1e-6 in length counts. UpdateSleep then restarts the wake counter.
        if ((p - m_ConstrainPositions[i]).length2() > 1e-12f)
            m_ConstraintsMoved = true;
        m_ConstrainPositions[i] = p;
    }
}

// Normals are stored with unit length, because the constraint code scales them by distances. A
// zero or non-finite one is stored as zero, which turns off the backstop and the centre's offset
// for that particle.
void Cloth::setConstrainNormals(const void* buffer, uint32_t byteStride)
{
    if (buffer == nullptr || byteStride < sizeof(Vector3f))
        return;
    const uint32_t count = uint32_t(m_Body->m_nodes.size());
    m_ConstrainNormals.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const btVector3 n = ReadVector(buffer, byteStride, i);
        m_ConstrainNormals[i] = IsFiniteBt(n) && n.length2() > 1e-12f ? n.normalized() : btVector3(0, 0, 0);
    }
}

// Copied record by record, as the caller's stride may be larger than the structure.
void Cloth::setConstrainCoefficients(const NxClothConstrainCoefficients* coefficients, uint32_t byteStride)
{
    if (coefficients == nullptr || byteStride < sizeof(NxClothConstrainCoefficients))
        return;
    const uint32_t count = uint32_t(m_Body->m_nodes.size());
    m_Coefficients.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(&m_Coefficients[i], reinterpret_cast<const char*>(coefficients) + size_t(i) * byteStride,
                    sizeof(NxClothConstrainCoefficients));
    // A maximum distance may have become zero or stopped being zero, which changes who is driven.
    RefreshDriven();
}

// ---- Step ----

void Cloth::PreStep(float dt)
{
    if (!IsSimulating() || !(dt > 0.0f))
    {
        m_Pending.clear();
        return;
    }
    btAlignedObjectArray<btSoftBody::Node>& nodes = m_Body->m_nodes;
    // The soft body's pressure divides by the enclosed volume: a cloth that
    // encloses next to none (open, flat) feels none.
    if ((m_Flags & NX_CLF_PRESSURE) != 0)
    {
        float area = 0.0f;
        for (int f = 0; f < m_Body->m_faces.size(); ++f)
        {
            const btSoftBody::Face& face = m_Body->m_faces[f];
            area += TriangleArea(face.m_n[0]->m_x, face.m_n[1]->m_x, face.m_n[2]->m_x);
        }
        const float volume = std::fabs(m_Body->getVolume());
        // Area to the power 3/2 scales like a volume, so the test doesn't depend on the cloth's
        // size. A unit cube has area 6 and a threshold near 0.147, which its volume of 1 passes.
        m_Body->m_cfg.kPR = volume > 1e-2f * area * std::sqrt(area) ? m_Pressure : 0.0f;
    }
    // The world gives soft bodies no gravity: the cloth's flag decides.
    btVector3 acceleration = ToBt(m_ExternalAcceleration);
    if ((m_Flags & NX_CLF_GRAVITY) != 0)
        acceleration += ToBt(m_Scene.getGravity());
    acceleration *= dt;
    for (int i = 0; i < nodes.size(); ++i)
        if (nodes[i].m_im > 0.0f)
            nodes[i].m_v += acceleration;
    // A particle within the radius, its edge included, gets the full force: there is no falloff
    // and no sharing among particles.
    for (const PendingForce& pending : m_Pending)
    {
        const btVector3 at = ToBt(pending.position);
        const btVector3 force = ToBt(pending.force);
        for (int i = 0; i < nodes.size(); ++i)
        {
            btSoftBody::Node& node = nodes[i];
            if (node.m_im <= 0.0f || (node.m_x - at).length() > pending.radius)
                continue;
            // With a force of 10, inverse mass 2 and a step of 0.02, the velocity grows by 0.4 as
            // a force, 20 as an impulse, 10 as a velocity change and 0.2 as an acceleration.
            switch (pending.mode)
            {
            case NX_FORCE:
                node.m_v += force * (node.m_im * dt);
                break;
            case NX_IMPULSE:
            case NX_SMOOTH_IMPULSE:
                node.m_v += force * node.m_im;
                break;
            case NX_VELOCITY_CHANGE:
            case NX_SMOOTH_VELOCITY_CHANGE:
                node.m_v += force;
                break;
            case NX_ACCELERATION:
                node.m_v += force * dt;
                break;
            }
        }
    }
    m_Pending.clear();

    // Driven particles reach their target during the step; anchors of two-way attachments.
    for (int i = 0; i < nodes.size(); ++i)
        nodes[i].m_battach = 0;
    for (uint32_t i = 0; i < m_Driven.size(); ++i)
    {
        if (m_Driven[i] == 0)
            continue;
        btSoftBody::Node& node = nodes[int(i)];
        // The velocity that covers the way to the target in one step: 0.3 away with a step of 0.1
        // gives 3. A driven particle without a constrain position is held where it is.
        node.m_v = i < m_ConstrainPositions.size() ? (m_ConstrainPositions[i] - node.m_x) / dt : btVector3(0, 0, 0);
    }
    // Anchors are made anew from the attachments each step, so there is nothing to undo when one
    // is detached or torn.
    m_Body->m_anchors.resizeNoInitialize(0);
    for (const Attachment& attachment : m_Attachments)
    {
        btRigidBody& body = attachment.shape->actor->GetBody();
        btSoftBody::Node& node = nodes[int(attachment.node)];
        node.m_battach = -1; // a one-bit field: set
        if ((attachment.flags & NX_CLOTH_ATTACHMENT_TWOWAY) == 0)
        {
            // Written after the constrain velocity above, so a one-way attachment wins when a
            // particle has both.
            node.m_v = (body.getWorldTransform() * attachment.local - node.m_x) / dt;
            continue;
        }
        btSoftBody::Anchor anchor;
        // Bullet fills the impulse terms when it solves.
        anchor.m_c0 = btMatrix3x3::getIdentity();
        anchor.m_c1.setZero();
        anchor.m_c2 = 0.0f;
        anchor.m_node = &node;
        anchor.m_body = &body;
        anchor.m_local = attachment.local;
        anchor.m_influence = 1.0f;
        m_Body->m_anchors.push_back(anchor);
    }
}

// Adds to the list the movable bodies this cloth touches or is anchored to, along with their
// current inverse mass, inertia and collision flags, and the share of the cloth's response they
// are to keep. The list may already hold entries, and a body appears in it once.
void Cloth::GatherResponse(std::vector<ClothResponse>& out) const
{
    if (!IsSimulating())
        return;
    auto add = [&](btRigidBody* body, float keep) {
        // Objects that are not rigid bodies arrive as null, and a body with inverse mass 0 can't
        // respond anyway.
        if (body == nullptr || body->getInvMass() <= 0.0f)
            return;
        for (ClothResponse& response : out)
        {
            if (response.body == body)
            {
                // The largest share wins: a body with 0.2 from a contact and 0.5 from an anchor
                // keeps 0.5.
                response.keep = std::max(response.keep, keep);
                return;
            }
        }
        out.push_back({body, keep, body->getInvMass(), body->getInvInertiaDiagLocal(), body->getCollisionFlags()});
    };
    // Without the two-way flag the share is 0, but the contacts are still listed, so that the
    // bodies they touch are known.
    const float contactKeep = (m_Flags & NX_CLF_COLLISION_TWOWAY) != 0 ? std::min(m_CollisionResponse, 1.0f) : 0.0f;
    for (int i = 0; i < m_Body->m_rcontacts.size(); ++i)
        add(const_cast<btRigidBody*>(btRigidBody::upcast(m_Body->m_rcontacts[i].m_cti.m_colObj)), contactKeep);
    for (int i = 0; i < m_Body->m_anchors.size(); ++i)
        add(m_Body->m_anchors[i].m_body, m_AttachmentResponse);
}

// Bullet computes a contact's impulse matrix during collision detection, from the body's mass at
// that time. This computes it again from the mass and inertia the body has now, for the listed
// bodies. It belongs after a change of those values and before the solver uses the contacts.
void Cloth::ReweighContacts(const std::vector<ClothResponse>& responses)
{
    if (!IsSimulating())
        return;
    const float dt = m_Body->m_sst.sdt;
    for (int i = 0; i < m_Body->m_rcontacts.size(); ++i)
    {
        btSoftBody::RContact& contact = m_Body->m_rcontacts[i];
        const btRigidBody* body = btRigidBody::upcast(contact.m_cti.m_colObj);
        const bool reweighed =
            std::any_of(responses.begin(), responses.end(), [&](const ClothResponse& r) { return r.body == body; });
        // A contact whose object isn't a rigid body gives a null body. GatherResponse lists none,
        // so such a contact leaves here before the body is read.
        if (!reweighed || !(dt > 0.0f) || contact.m_node->m_im <= 0.0f)
            continue;
        contact.m_c0 =
            ImpulseMatrix(dt, contact.m_node->m_im, body->getInvMass(), body->getInvInertiaTensorWorld(), contact.m_c1);
    }
}

void Cloth::ClearContacts()
{
    m_Body->m_rcontacts.resizeNoInitialize(0);
    m_Body->m_scontacts.resizeNoInitialize(0);
}

// Moves the centre of the distance limit along the normal by bias times distance. A maximum
// distance of 2 and a bias of -0.5 put it 1 behind the constrain position. The particle must have
// both a position and coefficients.
btVector3 Cloth::ConstraintCentre(uint32_t node, float& radius) const
{
    const NxClothConstrainCoefficients& c = m_Coefficients[node];
    const btVector3 normal = node < m_ConstrainNormals.size() ? m_ConstrainNormals[node] : btVector3(0, 0, 0);
    radius = c.maxDistance;
    return m_ConstrainPositions[node] + normal * (c.maxDistanceBias * c.maxDistance);
}

// Runs after Bullet's step and corrects positions directly, so the limits hold whatever the solver
// did. Driven particles are left out, as PreStep steers them.
void Cloth::ApplyConstraints(float dt)
{
    // The arrays are set by separate calls, and tearing adds particles without entries in them, so
    // the shortest one decides.
    const uint32_t count = std::min<uint32_t>(uint32_t(m_Body->m_nodes.size()),
                                              uint32_t(std::min(m_ConstrainPositions.size(), m_Coefficients.size())));
    for (uint32_t i = 0; i < count; ++i)
    {
        if (m_Driven[i] != 0)
            continue;
        btSoftBody::Node& node = m_Body->m_nodes[int(i)];
        btVector3 x = node.m_x;
        const NxClothConstrainCoefficients& c = m_Coefficients[i];
        const btVector3 normal = i < m_ConstrainNormals.size() ? m_ConstrainNormals[i] : btVector3(0, 0, 0);
        const float sphere = c.collisionSphereRadius;
        const bool backstop = sphere > 0.0f && normal.length2() > 0.0f;
        // The sphere's centre lies behind the surface by its distance plus its radius. Distance
        // 0.1 and radius 0.5 put it 0.6 behind, with the front of the sphere 0.1 behind.
        const btVector3 back = m_ConstrainPositions[i] - normal * (std::max(0.0f, c.collisionSphereDistance) + sphere);
        float radius = 0.0f;
        const btVector3 centre = ConstraintCentre(i, radius);
        // Out of the backstop, then into the distance limit, a few times over:
        // the last pass leaves the distance limit kept.
        for (int pass = 0; pass < 4; ++pass)
        {
            bool changed = false;
            if (backstop)
            {
                const btVector3 away = x - back;
                const float distance = away.length();
                if (distance < sphere)
                {
                    // A particle at the very centre has no direction of its own and is pushed out
                    // along the normal; dividing by its distance would give no usable result.
                    x = back + (distance > 1e-6f ? away / distance : normal) * sphere;
                    changed = true;
                }
            }
            const btVector3 offset = x - centre;
            const float distance = offset.length();
            if (distance > radius)
            {
                x = centre + offset * (radius / distance);
                changed = true;
            }
            if (!changed)
                break;
        }
        if (x != node.m_x)
        {
            node.m_x = x;
            // Takes the velocity from the way really covered since the start of the step. Keeping
            // the solver's velocity would drive the particle against the limit again in the next
            // step.
            node.m_v = (x - node.m_q) / dt;
        }
    }
}

// Releases a tearable attachment when a stretch link at its particle is pulled too long. With a
// factor of 1.5 and a rest length of 0.2, it gives way above 0.3.
void Cloth::TearAttachments()
{
    const float limit = m_AttachmentTearFactor;
    const size_t before = m_Attachments.size();
    m_Attachments.erase(std::remove_if(m_Attachments.begin(), m_Attachments.end(),
                                       [&](const Attachment& attachment) {
                                           if ((attachment.flags & NX_CLOTH_ATTACHMENT_TEARABLE) == 0)
                                               return false;
                                           const btSoftBody::Node* node = &m_Body->m_nodes[int(attachment.node)];
                                           for (int i = 0; i < m_Body->m_links.size(); ++i)
                                           {
                                               const btSoftBody::Link& link = m_Body->m_links[i];
                                               // Bending links span two triangles and say nothing
                                               // about the pull on an edge. A rest length of zero
                                               // gives no ratio to compare.
                                               if (link.m_bbending || (link.m_n[0] != node && link.m_n[1] != node) ||
                                                   !(link.m_rl > 0.0f))
                                                   continue;
                                               if ((link.m_n[0]->m_x - link.m_n[1]->m_x).length() > limit * link.m_rl)
                                                   return true;
                                           }
                                           return false;
                                       }),
                        m_Attachments.end());
    if (m_Attachments.size() != before)
        RefreshDriven();
}

// Makes at most one split, trying the most stretched links first. A split rebuilds the links and
// makes the candidate list stale, so it returns at once and PostStep calls it again for the next
// tear.
bool Cloth::TearOnce()
{
    btAlignedObjectArray<btSoftBody::Node>& nodes = m_Body->m_nodes;
    if (uint32_t(nodes.size()) >= m_Capacity)
        return false;
    struct Candidate
    {
        float ratio;
        uint32_t a, b;
    };
    std::vector<Candidate> candidates;
    for (int i = 0; i < m_Body->m_links.size(); ++i)
    {
        const btSoftBody::Link& link = m_Body->m_links[i];
        if (link.m_bbending || !(link.m_rl > 0.0f))
            continue;
        const float ratio = (link.m_n[0]->m_x - link.m_n[1]->m_x).length() / link.m_rl;
        if (ratio > m_TearFactor)
            candidates.push_back({ratio, NodeIndex(link.m_n[0]), NodeIndex(link.m_n[1])});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) { return x.ratio > y.ratio; });
    for (const Candidate& candidate : candidates)
    {
        // Either end of the link may be the one that can open; the second is tried when the first
        // can't be split.
        for (const uint32_t vertex : {candidate.a, candidate.b})
        {
            const uint32_t other = vertex == candidate.a ? candidate.b : candidate.a;
            if (SplitVertex(vertex, other))
                return true;
        }
    }
    return false;
}

// Opens the cloth at a particle: picks the edges to cut, groups the triangles around it by the
// edges left whole, and hands the smaller groups to a copy of the particle. The checks that return
// false all come before the first change, so a refused split leaves the cloth as it was.
bool Cloth::SplitVertex(uint32_t vertex, uint32_t other)
{
    btAlignedObjectArray<btSoftBody::Node>& nodes = m_Body->m_nodes;
    btSoftBody::Node* v = &nodes[int(vertex)];
    // The triangles around the particle and, per triangle, its two other corners.
    struct FanFace
    {
        int face;
        uint32_t corners[2];
    };
    std::vector<FanFace> fan;
    for (int f = 0; f < m_Body->m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body->m_faces[f];
        for (int k = 0; k < 3; ++k)
            if (face.m_n[k] == v)
                fan.push_back({f, {NodeIndex(face.m_n[(k + 1) % 3]), NodeIndex(face.m_n[(k + 2) % 3])}});
    }
    // A single triangle can't be parted from itself.
    if (fan.size() < 2)
        return false;
    // Edges from the particle that two of its triangles share: where the fan can be cut.
    std::vector<uint32_t> inner;
    for (size_t a = 0; a < fan.size(); ++a)
        for (size_t b = a + 1; b < fan.size(); ++b)
            for (uint32_t ca : fan[a].corners)
                for (uint32_t cb : fan[b].corners)
                    if (ca == cb)
                        inner.push_back(ca);
    std::sort(inner.begin(), inner.end());
    inner.erase(std::unique(inner.begin(), inner.end()), inner.end());
    // Around an inner particle the fan closes: it opens at one cut and parts at two.
    const bool closed = inner.size() == fan.size();
    const btVector3 along = (nodes[int(other)].m_x - v->m_x).safeNormalize();
    std::vector<uint32_t> cuts;
    const bool tornInner = std::binary_search(inner.begin(), inner.end(), other);
    if (tornInner)
        cuts.push_back(other);
    if (!tornInner || closed)
    {
        // The tear runs on through the particle: straight on past a torn inner
        // edge, across the pull from a torn border edge.
        uint32_t best = UINT32_MAX;
        float bestScore = 0.0f;
        for (uint32_t w : inner)
        {
            if (w == other)
                continue;
            const float cosine = (nodes[int(w)].m_x - v->m_x).safeNormalize().dot(along);
            // Both scores grow towards the wanted direction. With cosines of -0.9 and 0.2, a torn
            // inner edge picks -0.9, nearly straight on; a torn border edge picks 0.2, nearly
            // across.
            const float score = tornInner ? -cosine : -std::fabs(cosine);
            if (best == UINT32_MAX || score > bestScore)
            {
                best = w;
                bestScore = score;
            }
        }
        if (best == UINT32_MAX)
            return false;
        cuts.push_back(best);
    }
    // Triangles joined by an edge that is not cut stay together.
    std::vector<size_t> group(fan.size());
    for (size_t i = 0; i < fan.size(); ++i)
        group[i] = i;
    auto root = [&](size_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    for (size_t a = 0; a < fan.size(); ++a)
        for (size_t b = a + 1; b < fan.size(); ++b)
            for (uint32_t ca : fan[a].corners)
                for (uint32_t cb : fan[b].corners)
                    if (ca == cb && std::find(cuts.begin(), cuts.end(), ca) == cuts.end())
                        group[root(a)] = root(b);
    std::vector<size_t> sizes(fan.size(), 0);
    for (size_t i = 0; i < fan.size(); ++i)
        ++sizes[root(i)];
    // The largest group keeps the old particle; on a tie the first one found does. Six triangles
    // cut into three and three move just three of them.
    const size_t largest = size_t(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    std::vector<int> moved;
    for (size_t i = 0; i < fan.size(); ++i)
        if (root(i) != largest)
            moved.push_back(fan[i].face);
    // The cuts didn't part the fan, so there is nothing to give to a copy.
    if (moved.empty())
        return false;

    // Fits in the reserved array because TearOnce checked the capacity, so the pointers in faces
    // and links stay valid.
    m_Body->appendNode(v->m_x, 1.0f);
    const uint32_t added = uint32_t(nodes.size() - 1);
    v = &nodes[int(vertex)];
    btSoftBody::Node& copy = nodes[int(added)];
    // Both halves go on from the same state, so the tear itself adds no jerk.
    copy.m_q = v->m_q;
    copy.m_v = v->m_v;
    copy.m_n = v->m_n;
    // Sharing the rest position keeps the rest areas and lengths of the moved triangles unchanged.
    m_RestPositions.push_back(m_RestPositions[vertex]);
    // Copies the parent, not the vertex number: if 5 splits off 12 and 12 later splits off 13,
    // both still name 5.
    m_Parents.push_back(m_Parents[vertex]);
    m_Driven.push_back(0);
    // The face and the caller's index list must change together, or the mesh data would show the
    // tear in a different place from the simulation. Triangles without a face are not touched.
    for (int f : moved)
    {
        btSoftBody::Face& face = m_Body->m_faces[f];
        uint32_t* triangle = &m_Triangles[size_t(m_FaceTriangle[size_t(f)]) * 3];
        for (int k = 0; k < 3; ++k)
        {
            if (face.m_n[k] == v)
                face.m_n[k] = &copy;
            if (triangle[k] == vertex)
                triangle[k] = added;
        }
    }
    m_Moved = true;
    // The copy still has its placeholder mass, and both halves now carry less area. Masses come
    // before the links, whose constants depend on them.
    ApplyMasses();
    RebuildLinks();
    return true;
}

// Works on the result of Bullet's step in a fixed order: constraints, repair, attachment tearing,
// cloth tearing, sleep, and mesh data last, so the caller sees the final state.
void Cloth::PostStep(float dt)
{
    if (!IsSimulating())
    {
        ClearContacts();
        // A body came near, or an attached body moves: the cloth wakes for the next step.
        bool wake = m_WakeRequested;
        // Static actors don't count here, so a cloth hanging from fixed ones can stay asleep.
        for (const Attachment& attachment : m_Attachments)
            wake = wake || (attachment.shape->actor->GetBody().isActive() && !attachment.shape->actor->IsStatic());
        // The request is used up even if the cloth can't wake, for instance because it is static.
        m_WakeRequested = false;
        if (wake && m_Sleeping && (m_Flags & NX_CLF_STATIC) == 0)
            wakeUp(m_WakeCounterReset);
        return;
    }
    m_WakeRequested = false;
    if (!m_ConstrainPositions.empty() && !m_Coefficients.empty())
        ApplyConstraints(dt);
    // A particle Bullet lost to a blow-up starts again where it was.
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        if (IsFiniteBt(node.m_x) && IsFiniteBt(node.m_v))
            continue;
        // Prefers the position from the start of the step. If that is lost as well, the particle
        // returns to its rest position in the starting pose.
        node.m_x = IsFiniteBt(node.m_q) ? node.m_q : m_RestPositions[size_t(i)];
        node.m_q = node.m_x;
        node.m_v.setZero();
    }
    if (!m_Attachments.empty())
        TearAttachments();
    // Needs the flag as well as a tearable mesh. The loop ends early when no stretched link can be
    // opened or the capacity is used up.
    if ((m_Flags & NX_CLF_TEARABLE) != 0 && m_Mesh.isTearable())
        for (int tears = 0; tears < kMaxTearsPerStep && TearOnce(); ++tears)
        {
        }
    UpdateSleep(dt);
    WriteMeshData();
}

// Copies the current state into the caller's buffers. A null pointer in the description leaves
// that part out, and writes stop at the stated maximum.
void Cloth::WriteMeshData()
{
    const btAlignedObjectArray<btSoftBody::Node>& nodes = m_Body->m_nodes;
    const uint32_t count = uint32_t(nodes.size());
    const NxMeshData& data = m_MeshData;
    const uint32_t room = std::min(count, data.maxVertices);
    if (data.verticesPosBegin != nullptr)
        for (uint32_t i = 0; i < room; ++i)
            WriteVector(data.verticesPosBegin, data.verticesPosByteStride, i, nodes[int(i)].m_x);
    if (data.verticesNormalBegin != nullptr)
    {
        m_NormalScratch.assign(count, btVector3(0, 0, 0));
        for (int f = 0; f < m_Body->m_faces.size(); ++f)
        {
            const btSoftBody::Face& face = m_Body->m_faces[f];
            // The cross product isn't normalized: its length is twice the area, so large triangles
            // weigh more in a particle's normal.
            const btVector3 n = (face.m_n[1]->m_x - face.m_n[0]->m_x).cross(face.m_n[2]->m_x - face.m_n[0]->m_x);
            for (int k = 0; k < 3; ++k)
                m_NormalScratch[NodeIndex(face.m_n[k])] += n;
        }
        // A particle without faces, or whose face normals cancel out, gets a zero normal and no
        // division by zero.
        for (uint32_t i = 0; i < room; ++i)
        {
            const btVector3& n = m_NormalScratch[i];
            const float length = n.length();
            WriteVector(data.verticesNormalBegin, data.verticesNormalByteStride, i,
                        length > 1e-12f ? n / length : btVector3(0, 0, 0));
        }
    }
    if (data.numVerticesPtr != nullptr)
        *data.numVerticesPtr = count;
    const bool sixteen = (data.flags & NX_MDF_16_BIT_INDICES) != 0;
    if (data.indicesBegin != nullptr)
    {
        // Rounds down to whole triangles: room for 100 indices takes 99.
        const uint32_t indices = std::min<uint32_t>(uint32_t(m_Triangles.size()), data.maxIndices / 3 * 3);
        for (uint32_t i = 0; i < indices; ++i)
            WriteIndex(data.indicesBegin, data.indicesByteStride, i, m_Triangles[i], sixteen);
        if (data.numIndicesPtr != nullptr)
            *data.numIndicesPtr = indices;
    }
    if (data.parentIndicesBegin != nullptr)
    {
        const uint32_t parents = std::min(count, data.maxParentIndices);
        for (uint32_t i = 0; i < parents; ++i)
            WriteIndex(data.parentIndicesBegin, data.parentIndicesByteStride, i, m_Parents[i], sixteen);
        if (data.numParentIndicesPtr != nullptr)
            *data.numParentIndicesPtr = parents;
    }
    m_Moved = false;
}
}

// ---- Descriptions and cooking ----

bool NxClothMeshDesc::isValid() const
{
    if (numVertices == 0 || numTriangles == 0 || points == nullptr || triangles == nullptr || pointStrideBytes < 12)
        return false;
    const bool sixteen = (flags & NX_MF_16_BIT_INDICES) != 0;
    // Three corners take 6 or 12 bytes. A 16-bit index reaches 65535, so it can address at most
    // 65536 vertices.
    if (triangleStrideBytes < (sixteen ? 6u : 12u) || (sixteen && numVertices > 0x10000))
        return false;
    for (uint32_t t = 0; t < numTriangles; ++t)
        for (int k = 0; k < 3; ++k)
            if (kit::ReadIndex(triangles, triangleStrideBytes, t, k, sixteen) >= numVertices)
                return false;
    return true;
}

// Holds the values to the same ranges as the setters of Cloth. The mesh pointer is tested first
// because later checks call it.
bool NxClothDesc::isValid() const
{
    using kit::InRange;
    if (clothMesh == nullptr || !globalPose.IsFinite())
        return false;
    if (!InRange(bendingStiffness, 0.0f, 1.0f) || !InRange(stretchingStiffness, 0.0f, 1.0f) ||
        !InRange(dampingCoefficient, 0.0f, 1.0f) || !InRange(friction, 0.0f, 1.0f) ||
        !InRange(attachmentResponseCoefficient, 0.0f, 1.0f))
        return false;
    if (!kit::Finite(thickness) || thickness < 0.0f || !kit::Finite(selfCollisionThickness) || selfCollisionThickness < 0.0f)
        return false;
    if (!kit::Finite(density) || density <= 0.0f || !kit::Finite(pressure) || pressure < 0.0f)
        return false;
    if (!kit::Finite(tearFactor) || tearFactor <= 1.0f || !kit::Finite(attachmentTearFactor) || attachmentTearFactor <= 1.0f)
        return false;
    if (!kit::Finite(collisionResponseCoefficient) || collisionResponseCoefficient < 0.0f || solverIterations == 0)
        return false;
    // The wake counter may be zero or negative, which starts the cloth asleep.
    if (!kit::IsFinite(externalAcceleration) || !kit::Finite(wakeUpCounter) || collisionGroup >= 32)
        return false;
    if ((flags & NX_CLF_TEARABLE) != 0 && !clothMesh->isTearable())
        return false;
    const NxMeshData& data = meshData;
    // The buffers must take the whole untorn mesh. Room beyond that is optional and, for a
    // tearable mesh, sets how far it can tear.
    if (data.verticesPosBegin != nullptr && (data.verticesPosByteStride < 12 || data.maxVertices < clothMesh->getNbVertices()))
        return false;
    if (data.verticesNormalBegin != nullptr &&
        (data.verticesNormalByteStride < 12 || data.maxVertices < clothMesh->getNbVertices()))
        return false;
    const uint32_t indexSize = (data.flags & NX_MDF_16_BIT_INDICES) != 0 ? 2u : 4u;
    if (data.indicesBegin != nullptr && (data.indicesByteStride < indexSize || data.maxIndices < clothMesh->getNbTriangles() * 3))
        return false;
    // No least count is asked for here, because WriteMeshData cuts the parent list to the room
    // given.
    if (data.parentIndicesBegin != nullptr && data.parentIndicesByteStride < indexSize)
        return false;
    return true;
}

// Converts the caller's layout into the packed one ReadCookedClothMesh expects. All checks come
// before the first store, so a refused description writes nothing to the stream. Four vertices and
// two triangles make 24 + 48 + 24 = 96 bytes.
bool NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream)
{
    using namespace kit;
    if (!desc.isValid())
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxCookClothMesh: mesh description invalid");
        return false;
    }
    std::vector<Vector3f> points(desc.numVertices);
    for (uint32_t i = 0; i < desc.numVertices; ++i)
    {
        std::memcpy(&points[i], static_cast<const char*>(desc.points) + size_t(i) * desc.pointStrideBytes, sizeof(Vector3f));
        if (!IsFinite(points[i]))
        {
            KIT_ERROR(NXE_INVALID_PARAMETER, "NxCookClothMesh: vertices must be finite");
            return false;
        }
    }
    const bool sixteen = (desc.flags & NX_MF_16_BIT_INDICES) != 0;
    std::vector<uint32_t> triangles(size_t(desc.numTriangles) * 3);
    // Indices are widened to 32 bits whatever the input used, so the cooked data has a single
    // form.
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
        for (int k = 0; k < 3; ++k)
            triangles[size_t(t) * 3 + k] = ReadIndex(desc.triangles, desc.triangleStrideBytes, t, k, sixteen);
    // The word order must match the reader's. Of the description's flags just the tearable bit is
    // kept, since the 16-bit flag no longer describes the stored indices.
    const uint32_t header[6] = {kCookedMagic,     kCookedVersion,
                                kCookedClothMesh, desc.flags & uint32_t(NX_CLOTH_MESH_TEARABLE),
                                desc.numVertices, desc.numTriangles};
    stream.storeBuffer(header, sizeof(header));
    stream.storeBuffer(points.data(), uint32_t(points.size() * sizeof(Vector3f)));
    stream.storeBuffer(triangles.data(), uint32_t(triangles.size() * sizeof(uint32_t)));
    return true;
}
