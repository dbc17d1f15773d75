// Cloth: settings and their checks, the pause logic, the random acceleration,
// the mesh read into simulation and render arrays, cooking and the kit cloth
// description both kinds share, and the copy of results into the render arrays.
#include "Runtime/Physics/Cloth.h"

#include <algorithm>
#include <cmath>
#include "Platform/PhysicsKit/NxPhysicsSDK.h"
#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Modules/CallbackLists.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Shared by Wake and FixedUpdate, so a cloth stays awake equally long whichever of them woke it.
constexpr float kWakeCounter = 0.4f;

// The random acceleration's generator (xorshift128), one for the process.
uint32_t s_Random[4];

const char* const kGreaterThanZero = "value must be greater than 0";
const char* const kAtLeastZero = "value must be greater than or equal to 0";
const char* const kAtMostOne = "value must be smaller than or equal to 1";

// Keeps the low 23 bits and scales them by 2 to the power of -23. The result runs from 0 to
// 8388607/8388608, so 1 is never reached, and 23 bits fit a float without rounding.
float RandomUnit() { return float(Cloth::NextRandom() & 0x7FFFFFu) * (1.0f / 8388608.0f); }
}

Cloth::Cloth(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_FixedUpdateNode(this)
{
}

Cloth::~Cloth()
{
    // The node leaves the manager first, so no fixed update can reach a cloth that is being taken
    // down. The Release call is qualified because overrides in derived classes can no longer run
    // from this destructor.
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
    Cloth::Release();
}

template<class TransferFunction>
void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_SelfCollision, "m_SelfCollision");
    // Pads after the two bools so that the vectors start aligned. The padding belongs to the
    // stored layout, as does the order of the calls.
    transfer.Align();
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
}

IMPLEMENT_OBJECT_SERIALIZE(Cloth)
INSTANTIATE_OBJECT_TRANSFER(Cloth)
IMPLEMENT_ENGINE_CLASS(Cloth)

void Cloth::Reset()
{
    Super::Reset();
    // Changes the members alone. A live kit cloth gets the values when AwakeFromLoad next sends
    // them.
    m_BendingStiffness = 0.0f;
    m_StretchingStiffness = 1.0f;
    m_Damping = 0.0f;
    m_Thickness = 0.2f;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    m_RandomAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
}

// ---- Random acceleration ----

void Cloth::ResetRandom()
{
    // The state must not be all zero, since xorshift would then give zeros for ever. A fixed start
    // makes the sequence repeat after each reset.
    s_Random[0] = 1;
    s_Random[1] = 0x6C078966u;
    s_Random[2] = 0x714ACB3Fu;
    s_Random[3] = 0xDBFFE6DCu;
}

uint32_t Cloth::NextRandom()
{
    // The oldest word has to be mixed before the shift below overwrites it. Straight after
    // ResetRandom, t is 1 ^ 2048 = 0x801 and the number returned is 0xDBFFF5AA.
    const uint32_t t = s_Random[0] ^ (s_Random[0] << 11);
    s_Random[0] = s_Random[1];
    s_Random[1] = s_Random[2];
    s_Random[2] = s_Random[3];
    s_Random[3] = s_Random[3] ^ (s_Random[3] >> 19) ^ t ^ (t >> 8);
    return s_Random[3];
}

void Cloth::InitializeClass()
{
    ResetRandom();
    // Reseeds after a level's objects have loaded, so each level starts the sequence afresh.
    // CleanupClass must unregister this same function.
    RegisterCallback(AfterLevelObjectsLoadedCallbacksSlot(), &Cloth::ResetRandom);
}

void Cloth::CleanupClass() { UnregisterCallback(AfterLevelObjectsLoadedCallbacksSlot(), &Cloth::ResetRandom); }

Vector3f Cloth::RandomizedAcceleration() const
{
    Vector3f result;
    for (int axis = 0; axis < 3; ++axis)
    {
        // One draw for each axis, taken even when the random part is zero. All cloths share the
        // generator, so the order in which they update decides which numbers each one gets.
        const float r = RandomUnit();
        // Works out as external + random * (1 - 2r), from external + random at r = 0 down to just
        // above external - random. With external -10, random 4 and r = 0.25 it gives -10 + 3 - 1 =
        // -8.
        result[axis] = m_ExternalAcceleration[axis] + m_RandomAcceleration[axis] * (1.0f - r) - m_RandomAcceleration[axis] * r;
    }
    return result;
}

// ---- Settings ----

bool Cloth::CheckFinite(float value)
{
    // The float and vector setters call this before anything else and return on false, so a bad
    // value is neither stored nor sent. The range checks could not catch a nan, since its
    // comparisons are false.
    if (std::isfinite(value))
        return true;
    ErrorString("Invalid parameter because it was infinity or nan.");
    return false;
}

float Cloth::AtLeastZero(float value)
{
    // Reports the value but carries on with 0, so the caller still stores a setting.
    if (value < 0.0f)
    {
        ErrorString(kAtLeastZero);
        return 0.0f;
    }
    return value;
}

float Cloth::ClampUnit(float value)
{
    // The lower bound is checked first, so one call reports one error at most: -1 gives 0 and 1.5
    // gives 1.
    value = AtLeastZero(value);
    if (value > 1.0f)
    {
        ErrorString(kAtMostOne);
        return 1.0f;
    }
    return value;
}

void Cloth::SetKitFlag(NxCloth* cloth, uint32_t flag, bool on)
{
    // Accepting null lets SetUseGravity and SetSelfCollision pass m_KitCloth unchecked.
    if (cloth == nullptr)
        return;
    const uint32_t flags = cloth->getFlags();
    // The other flags are kept: turning 4 off in 5 leaves 1. The kit is called just when the
    // result differs.
    const uint32_t wanted = on ? flags | flag : flags & ~flag;
    if (wanted != flags)
        cloth->setFlags(wanted);
}

// Stops at the first bad component, so a vector gives one error and not three.
bool Cloth::CheckFinite(const Vector3f& value) { return CheckFinite(value.x) && CheckFinite(value.y) && CheckFinite(value.z); }

void Cloth::SetThickness(float thickness)
{
    if (!CheckFinite(thickness))
        return;
    if (thickness <= 0.0f)
    {
        ErrorString(kGreaterThanZero);
        thickness = 0.0f;
    }
    StoreSetting(m_Thickness, thickness);
    if (m_KitCloth != nullptr)
    {
        m_KitCloth->setThickness(thickness);
        // One setting feeds both thicknesses, as it does in FillClothDesc.
        m_KitCloth->setSelfCollisionThickness(thickness);
    }
}

void Cloth::SetBendingStiffness(float stiffness)
{
    if (!CheckFinite(stiffness))
        return;
    stiffness = ClampUnit(stiffness);
    StoreSetting(m_BendingStiffness, stiffness);
    if (m_KitCloth == nullptr)
        return;
    // Zero is not sent as a coefficient; it switches bending off through the flag. FillClothDesc
    // applies the same rule, so a new cloth and a changed one agree.
    if (stiffness > 0.0f)
        m_KitCloth->setBendingStiffness(stiffness);
    SetKitFlag(m_KitCloth, NX_CLF_BENDING, stiffness > 0.0f);
}

void Cloth::SetStretchingStiffness(float stiffness)
{
    if (!CheckFinite(stiffness))
        return;
    // ClampUnit does not fit here because zero itself is reported. Stretching has no flag to
    // clear, so the value is sent in each case.
    if (stiffness <= 0.0f)
    {
        ErrorString(kGreaterThanZero);
        stiffness = 0.0f;
    }
    else if (stiffness > 1.0f)
    {
        ErrorString(kAtMostOne);
        stiffness = 1.0f;
    }
    StoreSetting(m_StretchingStiffness, stiffness);
    if (m_KitCloth != nullptr)
        m_KitCloth->setStretchingStiffness(stiffness);
}

void Cloth::SetDamping(float damping)
{
    if (!CheckFinite(damping))
        return;
    damping = ClampUnit(damping);
    StoreSetting(m_Damping, damping);
    if (m_KitCloth == nullptr)
        return;
    // The same rule as for bending: zero clears the flag and leaves the kit's old coefficient
    // unused.
    if (damping > 0.0f)
        m_KitCloth->setDampingCoefficient(damping);
    SetKitFlag(m_KitCloth, NX_CLF_DAMPING, damping > 0.0f);
}

void Cloth::SetUseGravity(bool use)
{
    StoreSetting(m_UseGravity, use);
    SetKitFlag(m_KitCloth, NX_CLF_GRAVITY, use);
}

void Cloth::SetSelfCollision(bool collide)
{
    StoreSetting(m_SelfCollision, collide);
    SetKitFlag(m_KitCloth, NX_CLF_SELFCOLLISION, collide);
}

void Cloth::SetExternalAcceleration(const Vector3f& acceleration)
{
    if (!CheckFinite(acceleration))
        return;
    // Nothing is sent from here, as FixedUpdate reads both accelerations afresh at each step.
    StoreSetting(m_ExternalAcceleration, acceleration);
}

void Cloth::SetRandomAcceleration(const Vector3f& acceleration)
{
    if (!CheckFinite(acceleration))
        return;
    StoreSetting(m_RandomAcceleration, acceleration);
}

// ---- Life cycle and pauses ----

void Cloth::AddToManager() { GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, 0); }

void Cloth::RemoveFromManager() { BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode); }

void Cloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Sends loaded values through the setters, which also check them. With no kit cloth yet, the
    // values reach the kit through FillClothDesc instead.
    if (m_KitCloth != nullptr)
    {
        SetThickness(m_Thickness);
        SetBendingStiffness(m_BendingStiffness);
        SetStretchingStiffness(m_StretchingStiffness);
        SetDamping(m_Damping);
        SetUseGravity(m_UseGravity);
        SetSelfCollision(m_SelfCollision);
    }
    Super::AwakeFromLoad(mode);
    // A component loaded disabled pauses as one disabled later does, so that
    // enabling it ends that pause and no other.
    if (!GetEnabled() && !m_DisabledPauseCounted)
    {
        // The flag keeps repeated loads from counting twice: a component loaded disabled adds one,
        // loading it again adds nothing, and SetEnabled(true) takes that one away.
        ++m_PauseCount;
        m_DisabledPauseCounted = true;
    }
    else if (GetEnabled() && m_DisabledPauseCounted)
    {
        --m_PauseCount;
        m_DisabledPauseCounted = false;
    }
    GameObject* gameObject = GetGameObjectPtr();
    // An inactive object holds no kit cloth. A cloth that already exists is kept and woken by the
    // next FixedUpdate, so that changed settings take effect.
    if (gameObject == nullptr || !gameObject->IsActive())
        Release();
    else if (m_KitCloth != nullptr)
        m_NeedsWake = true;
    else
        Create();
    // Checked after Create, so a cloth made while paused is put to sleep at once.
    if (GetEnabled() && m_PauseCount == 0)
        return;
    Sleep();
}

void Cloth::SetEnabled(bool enabled)
{
    // An unchanged state must not reach the count below, or the pauses would no longer balance.
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    m_PauseCount += enabled ? -1 : 1;
    // Kept in step with the count, so a later AwakeFromLoad does not count the same disabling
    // again.
    m_DisabledPauseCounted = !enabled;
    if (m_KitCloth == nullptr)
        return;
    // Waking needs the last pause to end. A cloth both disabled and paused has a count of 2;
    // enabling it leaves 1 and it sleeps on, and ending the pause gives 0 and wakes it.
    if (m_PauseCount != 0)
        Sleep();
    else
        Wake();
}

void Cloth::ChangePause(bool paused)
{
    // Calls must come in pairs, true then false. The count is kept without a kit cloth too, so one
    // made later starts out paused.
    m_PauseCount += paused ? 1 : -1;
    if (m_KitCloth == nullptr)
        return;
    if (m_PauseCount != 0)
        Sleep();
    else
        Wake();
}

void Cloth::Deactivate(int operation)
{
    Super::Deactivate(operation);
    Release();
}

void Cloth::Sleep()
{
    // A cloth that came to rest by itself is not marked as paused by the engine, so Wake later
    // leaves it at rest. A second Sleep changes nothing.
    if (m_KitCloth == nullptr || m_KitCloth->isSleeping())
        return;
    m_PausedByEngine = true;
    m_KitCloth->putToSleep();
}

void Cloth::Wake()
{
    // Undoes a sleep made by Sleep and no other.
    if (m_KitCloth == nullptr || !m_PausedByEngine)
        return;
    m_PausedByEngine = false;
    m_KitCloth->wakeUp(kWakeCounter);
}

void Cloth::FixedUpdate()
{
    if (m_KitCloth == nullptr)
        return;
    // Sent at each step because the random part is drawn anew each time.
    m_KitCloth->setExternalAcceleration(RandomizedAcceleration());
    // A paused cloth stays asleep whatever changed.
    if (m_NeedsWake && !m_PausedByEngine && m_PauseCount == 0)
        m_KitCloth->wakeUp(kWakeCounter);
    m_NeedsWake = false;
}

void Cloth::Release()
{
    // After the world went (shut-down), its cloths went with it.
    if (m_KitCloth != nullptr && GetDynamicsSDK() != nullptr)
    {
        // The mesh has to be fetched while the cloth still exists, and released after the cloth
        // that uses it.
        NxClothMesh* mesh = m_KitCloth->getClothMesh();
        if (m_KitScene != nullptr)
            m_KitScene->releaseCloth(*m_KitCloth);
        if (NxPhysicsSDK* sdk = GetDynamicsSDK(); sdk != nullptr && mesh != nullptr)
            sdk->releaseClothMesh(*mesh);
    }
    // Cleared even when the kit is gone, which makes a second Release harmless. The pause count
    // stays, so a cloth created again is still paused.
    m_KitCloth = nullptr;
    m_KitScene = nullptr;
    m_PausedByEngine = false;
    m_VertexCount = 0;
    m_KitVertexCount = 0;
    m_KitIndexCount = 0;
    m_KitParentCount = 0;
}

// ---- Mesh ----

bool Cloth::SetupClothMesh(bool toWorld, bool skinned, int capacityFactor)
{
    Mesh* mesh = m_Mesh.Resolve();
    if (mesh == nullptr)
        return false;
    std::vector<Vector3f> positions;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> remap;
    std::vector<uint16_t> renderIndices;
    // Members are written after this test, so a failed call leaves the earlier arrays and counts
    // alone. From here on, remap[r] names the simulation vertex that render vertex r follows.
    if (!ExtractCollisionData(*mesh, positions, indices, remap, &renderIndices) || remap.empty() || indices.empty())
        return false;
    const uint32_t renderCount = uint32_t(remap.size());
    m_VertexCount = uint32_t(positions.size());
    // Stays at the mesh's own count while m_VertexCount grows with tearing; UpdateRenderData tells
    // torn particles from original ones by it.
    m_MeshVertexCount = m_VertexCount;
    m_IndexCount = uint32_t(indices.size());
    m_Duplicates = remap;

    const uint32_t channels = mesh->GetChannelMask();
    std::vector<Vector2f> uv0, uv1;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector4f> tangents;
    // A channel the mesh lacks leaves its array empty, and later code reads empty as "no such
    // attribute".
    if ((channels & (1u << kShaderChannelTexCoord0)) != 0)
    {
        uv0.resize(renderCount);
        mesh->GetUV(0, uv0.data());
    }
    if ((channels & (1u << kShaderChannelTexCoord1)) != 0)
    {
        uv1.resize(renderCount);
        mesh->GetUV(1, uv1.data());
    }
    if ((channels & (1u << kShaderChannelColor)) != 0)
    {
        colors.resize(renderCount);
        mesh->GetColors32(colors.data());
    }
    if ((channels & (1u << kShaderChannelTangent)) != 0)
    {
        tangents.resize(renderCount);
        mesh->GetTangents(tangents.data());
    }

    // Render vertices that only repeat their simulation vertex need no table.
    if (!skinned)
    {
        // Holds the lowest render vertex of each simulation vertex, with UINT32_MAX for none yet.
        // For remap {0, 1, 0}, render vertices 0 and 1 are entered and 2 is compared with 0.
        std::vector<uint32_t> first(m_VertexCount, UINT32_MAX);
        bool same = true;
        for (uint32_t r = 0; r < renderCount && same; ++r)
        {
            uint32_t& f = first[remap[r]];
            if (f == UINT32_MAX)
            {
                f = r;
                continue;
            }
            // One seam is enough to keep the table: two render vertices at one point with u of 0
            // and 1 need to stay apart. Normals and tangents are not compared, so a difference in
            // those alone does not keep it.
            same = (uv0.empty() || (uv0[r].x == uv0[f].x && uv0[r].y == uv0[f].y)) &&
                   (uv1.empty() || (uv1[r].x == uv1[f].x && uv1[r].y == uv1[f].y)) &&
                   (colors.empty() || colors[r].GetPacked() == colors[f].GetPacked());
        }
        if (same)
        {
            // Each simulation vertex takes its first render vertex's attributes.
            auto compact = [&](auto& values) {
                if (values.empty())
                    return;
                std::remove_reference_t<decltype(values)> simulation(m_VertexCount);
                // Needs each simulation vertex to be named in remap, or first[s] would still hold
                // the marker. The table is complete here because the loop above did not stop
                // early.
                for (uint32_t s = 0; s < m_VertexCount; ++s)
                    simulation[s] = values[first[s]];
                values.swap(simulation);
            };
            compact(uv0);
            compact(uv1);
            compact(colors);
            compact(tangents);
            // An empty table means that render and simulation vertices are the same.
            m_Duplicates.clear();
        }
    }

    const uint32_t factor = uint32_t(std::max(capacityFactor, 1));
    // Leaves room for particles made by tearing: 100 vertices with a factor of 2 give 200 places.
    // The arrays cannot grow later, because the kit holds pointers into them.
    const size_t vertexRoom = std::max({size_t(m_VertexCount), size_t(m_KitVertexCount), size_t(m_VertexCount) * factor});
    const size_t indexRoom = std::max(size_t(m_IndexCount), size_t(m_IndexCount) * factor);
    m_Positions.assign(vertexRoom, Vector3f(0.0f, 0.0f, 0.0f));
    m_Normals.assign(vertexRoom, Vector3f(0.0f, 0.0f, 0.0f));
    m_Indices.assign(indexRoom, 0);
    std::copy(positions.begin(), positions.end(), m_Positions.begin());
    std::copy(indices.begin(), indices.end(), m_Indices.begin());
    // A factor below 2 leaves no room for tearing, so no parents are kept. The swap frees the
    // memory, and FillMeshData then offers the kit no parent buffer.
    if (capacityFactor >= 2)
        m_ParentIndices.assign(vertexRoom, 0);
    else
        std::vector<uint16_t>().swap(m_ParentIndices);

    // A skinned cloth keeps its table but gets no render arrays of its own.
    const bool separate = !m_Duplicates.empty() && !skinned;
    m_MeshRenderVertexCount = separate ? renderCount : m_VertexCount;
    m_RenderVertexCount = m_MeshRenderVertexCount;
    m_RenderIndexCount = m_IndexCount;
    if (separate)
    {
        m_RenderIndices = renderIndices;
        m_RenderPositions.resize(renderCount);
        for (uint32_t r = 0; r < renderCount; ++r)
            m_RenderPositions[r] = positions[remap[r]];
        m_RenderNormals.assign(renderCount, Vector3f(0.0f, 0.0f, 0.0f));
    }
    else
    {
        // An empty m_RenderPositions is the sign by which the getters and UpdateRenderData choose
        // the simulation arrays.
        std::vector<uint16_t>().swap(m_RenderIndices);
        std::vector<Vector3f>().swap(m_RenderPositions);
        std::vector<Vector3f>().swap(m_RenderNormals);
    }

    if ((channels & (1u << kShaderChannelNormal)) != 0)
    {
        std::vector<Vector3f> normals(renderCount);
        mesh->GetNormals(normals.data());
        // Where several render vertices share a simulation vertex, the last one's normal stays.
        for (uint32_t r = 0; r < renderCount; ++r)
            m_Normals[remap[r]] = normals[r];
        if (separate)
            m_RenderNormals = normals;
    }
    else
    {
        WarningStringObject("Cloth simulation requires normals!", GetInstanceID());
    }

    if (!skinned)
    {
        m_UV0.swap(uv0);
        m_UV1.swap(uv1);
        m_Colors.swap(colors);
        m_Tangents.swap(tangents);
    }
    else
    {
        std::vector<Vector2f>().swap(m_UV0);
        std::vector<Vector2f>().swap(m_UV1);
        std::vector<ColorRGBA32>().swap(m_Colors);
        std::vector<Vector4f>().swap(m_Tangents);
    }

    Transform* transform = GetGameObjectPtr() != nullptr ? static_cast<Transform*>(GetGameObject().QueryTransform()) : nullptr;
    if (toWorld && transform != nullptr)
    {
        Matrix4x4f toWorldMatrix;
        transform->GetLocalToWorldMatrix(toWorldMatrix);
        Matrix3x3f rotation;
        QuaternionToMatrix3x3(transform->GetRotation(), rotation);
        for (uint32_t s = 0; s < m_VertexCount; ++s)
        {
            m_Positions[s] = toWorldMatrix.MultiplyPoint3(m_Positions[s]);
            // Normals are only rotated, so the transform's scale does not change their length.
            m_Normals[s] = rotation.MultiplyVector3(m_Normals[s]);
        }
        for (Vector3f& p : m_RenderPositions)
            p = toWorldMatrix.MultiplyPoint3(p);
        for (Vector3f& n : m_RenderNormals)
            n = rotation.MultiplyVector3(n);
        for (Vector4f& t : m_Tangents)
        {
            // Tangents go through the full matrix and are made unit length again; w is carried
            // over unchanged. One shrunk to nearly nothing becomes zero.
            const Vector3f v = toWorldMatrix.MultiplyVector3(Vector3f(t.x, t.y, t.z));
            const float length = Magnitude(v);
            const Vector3f unit = length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
            t = Vector4f(unit.x, unit.y, unit.z, t.w);
        }
    }
    // Starting equal to the mesh's counts, these show no torn particles until the kit writes
    // larger ones.
    m_KitVertexCount = m_VertexCount;
    m_KitIndexCount = m_IndexCount;
    return true;
}

NxClothMesh* Cloth::CookClothMesh(bool tearable)
{
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    if (sdk == nullptr)
        return nullptr;
    NxClothMeshDesc desc;
    // The count of real vertices, not the size of the array, which may include spare room.
    desc.numVertices = m_VertexCount;
    desc.numTriangles = m_IndexCount / 3;
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.triangleStrideBytes = 3 * sizeof(uint16_t);
    desc.points = m_Positions.data();
    desc.triangles = m_Indices.data();
    desc.flags = uint32_t(NX_MF_16_BIT_INDICES) | (tearable ? uint32_t(NX_CLOTH_MESH_TEARABLE) : 0u);
    // Cooking writes the stream and createClothMesh reads it back. The mesh returned belongs to
    // the caller.
    MemoryStream stream(nullptr, 0);
    if (!NxCookClothMesh(desc, stream))
    {
        ErrorString("Failed cooking cloth");
        return nullptr;
    }
    return sdk->createClothMesh(stream);
}

void Cloth::FillMeshData(NxMeshData& meshData)
{
    // The kit writes its results through these pointers, so the arrays must not be resized while
    // the cloth lives. The maxima are the full room, and the count pointers let the kit report how
    // much of it is in use.
    meshData.verticesPosBegin = m_Positions.data();
    meshData.verticesPosByteStride = sizeof(Vector3f);
    meshData.maxVertices = uint32_t(m_Positions.size());
    meshData.numVerticesPtr = &m_KitVertexCount;
    if (!m_Normals.empty())
    {
        meshData.verticesNormalBegin = m_Normals.data();
        meshData.verticesNormalByteStride = sizeof(Vector3f);
    }
    meshData.indicesBegin = m_Indices.data();
    meshData.indicesByteStride = sizeof(uint16_t);
    meshData.maxIndices = uint32_t(m_Indices.size());
    meshData.numIndicesPtr = &m_KitIndexCount;
    if (!m_ParentIndices.empty())
    {
        meshData.parentIndicesBegin = m_ParentIndices.data();
        meshData.parentIndicesByteStride = sizeof(uint16_t);
        meshData.maxParentIndices = uint32_t(m_ParentIndices.size());
        meshData.numParentIndicesPtr = &m_KitParentCount;
    }
    meshData.flags = NX_MDF_16_BIT_INDICES;
}

bool Cloth::FillClothDesc(NxClothDesc& desc, bool tearable)
{
    FillMeshData(desc.meshData);
    desc.collisionGroup = uint16_t(GetGameObject().GetLayer());
    // From here the descriptor carries a mesh that must be released. CreateKitCloth does so if it
    // fails; after success, Release does.
    desc.clothMesh = CookClothMesh(tearable);
    desc.bendingStiffness = m_BendingStiffness;
    desc.stretchingStiffness = m_StretchingStiffness;
    desc.dampingCoefficient = m_Damping;
    desc.thickness = m_Thickness;
    desc.selfCollisionThickness = m_Thickness;
    desc.userData = this;
    desc.flags = 0;
    // Follows the setters: bending and damping are flagged when above zero.
    if (m_BendingStiffness > 0.0f)
        desc.flags |= NX_CLF_BENDING;
    if (m_Damping > 0.0f)
        desc.flags |= NX_CLF_DAMPING;
    if (m_UseGravity)
        desc.flags |= NX_CLF_GRAVITY;
    if (m_SelfCollision)
        desc.flags |= NX_CLF_SELFCOLLISION;
    return desc.clothMesh != nullptr;
}

bool Cloth::CreateKitCloth(NxScene& scene, const NxClothDesc& desc)
{
    m_KitCloth = scene.createCloth(desc);
    if (m_KitCloth == nullptr)
    {
        // No cloth took the mesh over, so it is released here or it would leak.
        if (NxPhysicsSDK* sdk = GetDynamicsSDK(); sdk != nullptr && desc.clothMesh != nullptr)
            sdk->releaseClothMesh(*desc.clothMesh);
        return false;
    }
    m_KitScene = &scene;
    return true;
}

// ---- Render data ----

const Vector3f* Cloth::GetRenderPositions() const
{
    return !m_RenderPositions.empty() ? m_RenderPositions.data() : m_Positions.data();
}

// Tests the positions, not the normals, so the three getters always choose the same set of arrays.
const Vector3f* Cloth::GetRenderNormals() const { return !m_RenderPositions.empty() ? m_RenderNormals.data() : m_Normals.data(); }

const uint16_t* Cloth::GetRenderIndices() const { return !m_RenderPositions.empty() ? m_RenderIndices.data() : m_Indices.data(); }

uint32_t Cloth::FirstRenderVertexOf(uint32_t simulationVertex) const
{
    // Searches from the start, so the lowest match wins: in {0, 1, 0, 2}, vertex 2 is found at 3.
    // An empty table returns the vertex itself, which is right when both sets are the same.
    for (uint32_t r = 0; r < m_Duplicates.size(); ++r)
        if (m_Duplicates[r] == simulationVertex)
            return r;
    return simulationVertex;
}

void Cloth::GrowRenderAttributes(uint32_t count)
{
    // An empty attribute stays empty, since the mesh never had it.
    if (!m_UV0.empty() && m_UV0.size() < count)
        m_UV0.resize(count);
    if (!m_UV1.empty() && m_UV1.size() < count)
        m_UV1.resize(count);
    if (!m_Colors.empty() && m_Colors.size() < count)
        m_Colors.resize(count);
    if (!m_Tangents.empty() && m_Tangents.size() < count)
        m_Tangents.resize(count);
}

void Cloth::UpdateRenderData()
{
    const bool separate = !m_RenderPositions.empty();
    const uint32_t n = m_VertexCount;
    // Capped so that a count from the kit cannot lead past the array.
    const uint32_t kitCount = std::min<uint32_t>(m_KitVertexCount, uint32_t(m_Positions.size()));
    // Particles made by tearing: new render vertices that look like their parents.
    if (kitCount > n)
    {
        const uint32_t added = kitCount - n;
        // With 4 simulation and 6 render vertices, a fifth particle is simulation vertex 4 and
        // render vertex 6. Its table entry is pushed at index 6, which keeps the table as long as
        // the render arrays.
        const uint32_t firstRender = separate ? m_RenderVertexCount : n;
        if (separate)
        {
            for (uint32_t k = 0; k < added; ++k)
                m_Duplicates.push_back(uint16_t(n + k));
            m_RenderVertexCount += added;
            m_RenderPositions.resize(m_RenderVertexCount);
            m_RenderNormals.resize(m_RenderVertexCount);
        }
        GrowRenderAttributes(firstRender + added);
        for (uint32_t k = 0; k < added; ++k)
        {
            const uint32_t simulation = n + k;
            // A parent is never later than its child, so a parent that is itself new already has
            // its attributes when the child copies them. Without a parent entry the particle is
            // its own parent.
            const uint32_t parentSimulation =
                simulation < m_ParentIndices.size() ? std::min<uint32_t>(m_ParentIndices[simulation], simulation) : simulation;
            const uint32_t parent = separate ? FirstRenderVertexOf(parentSimulation) : parentSimulation;
            const uint32_t target = firstRender + k;
            if (!m_UV0.empty())
                m_UV0[target] = m_UV0[parent];
            if (!m_UV1.empty())
                m_UV1[target] = m_UV1[parent];
            if (!m_Colors.empty())
                m_Colors[target] = m_Colors[parent];
            if (!m_Tangents.empty())
                m_Tangents[target] = m_Tangents[parent];
        }
        // Particles handled now are not added again on the next call.
        m_VertexCount = kitCount;
    }
    const uint32_t kitIndices = std::min<uint32_t>(m_KitIndexCount, uint32_t(m_Indices.size()));
    if (!separate)
    {
        // Rendering reads the arrays the kit writes, so the counts are all that is left to update.
        m_RenderVertexCount = kitCount;
        m_RenderIndexCount = kitIndices;
        return;
    }
    for (uint32_t r = 0; r < m_RenderVertexCount && r < m_Duplicates.size(); ++r)
    {
        // The cap keeps a table entry inside the array; its size cannot be zero here, as separate
        // render arrays exist.
        const uint32_t s = std::min<uint32_t>(m_Duplicates[r], uint32_t(m_Positions.size() - 1));
        m_RenderPositions[r] = m_Positions[s];
        m_RenderNormals[r] = m_Normals[s];
    }
    // Corners that now name a torn particle take its render vertex; triangles
    // past the mesh's own take the first render vertex of each corner.
    if (m_RenderIndices.size() < kitIndices)
        m_RenderIndices.resize(kitIndices);
    // Corners of the mesh's own triangles that still name an original vertex match neither case
    // and keep their index, and with it their side of a seam.
    for (uint32_t i = 0; i < kitIndices; ++i)
    {
        const uint32_t s = m_Indices[i];
        // Holds because each torn particle added one render vertex, in order. With 4 simulation
        // and 6 render vertices in the mesh, particle 5 is drawn as 6 + (5 - 4) = 7.
        if (s >= m_MeshVertexCount)
            m_RenderIndices[i] = uint16_t(m_MeshRenderVertexCount + (s - m_MeshVertexCount));
        else if (i >= m_IndexCount)
            m_RenderIndices[i] = uint16_t(FirstRenderVertexOf(s));
    }
    m_RenderIndexCount = kitIndices;
}
