// ParticleSystemRenderer: defaults and serialized form, scene registration,
// bounds from the particle system and the cached meshes of the mesh mode.
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include <algorithm>
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Keeps the renderer's settings and cached data in step with the particle system on the same game
// object, which is looked up afresh on each use. Bounds, axis use and particle counts come from a
// recursive walk that starts at that system and takes in child systems until one has a renderer of
// its own. Loading fills the mesh references first, then UpdateCachedMesh turns them into a packed
// list of meshes with triangle indices. Each listed mesh holds a link back to this object, so its
// deletion message can empty the cache.
ParticleSystemRenderer& ReceiverOf(void* receiver)
{
    // The void pointer is read as an Object first and only then cast down; a direct cast to the
    // renderer would skip any base-class pointer adjustment.
    return *static_cast<ParticleSystemRenderer*>(static_cast<Object*>(receiver));
}

ParticleSystem* SystemOf(GameObject* gameObject)
{
    return gameObject != nullptr ? static_cast<ParticleSystem*>(gameObject->QueryComponentImplementation(kClassParticleSystem))
                                 : nullptr;
}

// The stop condition of the recursive walks: a child system with a renderer is left out together
// with everything below it.
bool HasOwnRenderer(const ParticleSystem& system) { return system.GetRenderer() != nullptr; }

// Calls f on every child whose game object has a particle system.
template<class F>
void ForEachChildSystem(ParticleSystem& system, F f)
{
    // Visits direct children only; callers recurse for deeper levels. A child without a particle
    // system ends its branch, so systems beneath it are not reached.
    Transform* transform = system.GetTransform();
    if (transform == nullptr)
        return;
    for (int c = 0; c < transform->GetChildrenCount(); ++c)
    {
        Transform* child = transform->GetChild(c);
        if (ParticleSystem* childSystem = child != nullptr ? SystemOf(child->GetGameObjectPtr()) : nullptr)
            f(*childSystem);
    }
}
}

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererParticleSystem, label, mode)
    , m_RenderMode(kParticleRenderBillboard)
    , m_SortMode(kParticleSortNone)
    , m_MaxParticleSize(0.5f)
    , m_CameraVelocityScale(0.0f)
    , m_VelocityScale(0.0f)
    , m_LengthScale(2.0f)
    , m_SortingFudge(0.0f)
    , m_NormalDirection(1.0f)
    , m_LocalAABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f))
{
    // The cached pointers have no initializer of their own, and the nodes need their owner before
    // UpdateCachedMesh hands them to a mesh.
    for (int k = 0; k < kMaxMeshes; ++k)
    {
        m_CachedMeshes[k] = nullptr;
        m_MeshUserNodes[k].SetOwner(this);
    }
    // Drawable only once a particle system is known to be on the game object.
    m_HasGeometry = false;
}

ParticleSystemRenderer::~ParticleSystemRenderer()
{
    // The nodes are members of this object, so they must leave the meshes' user lists before their
    // memory goes.
    for (int k = 0; k < kMaxMeshes; ++k)
        m_MeshUserNodes[k].Unlink();
}

template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    // The local bounds and the cached meshes are not serialized; the cache is rebuilt from m_Mesh
    // in AwakeFromLoad.
    Super::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_SortMode, "m_SortMode");
    transfer.Transfer(m_Mesh[0], "m_Mesh");
    transfer.Transfer(m_Mesh[1], "m_Mesh1");
    transfer.Transfer(m_Mesh[2], "m_Mesh2");
    transfer.Transfer(m_Mesh[3], "m_Mesh3");
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)
IMPLEMENT_ENGINE_CLASS(ParticleSystemRenderer)

void ParticleSystemRenderer::InitializeClass()
{
    // The message carries the mesh's address as an integer in args.data; zero is ignored.
    RegisterMessageCallback(
        kClassParticleSystemRenderer, kOnDidModifyMeshDelete,
        [](void* receiver, int, MessageArgs& args) {
            if (args.data != 0)
                ReceiverOf(receiver).OnMeshDeleted(*reinterpret_cast<Mesh*>(args.data));
        },
        0);
    SetRendererBatchDraw(kBatchParticleRenderer, &ParticleSystemRenderer::RenderMultiple);
}

void ParticleSystemRenderer::CleanupClass() { SetRendererBatchDraw(kBatchParticleRenderer, nullptr); }

void ParticleSystemRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated test so that NaN also becomes 0, which a plain "less than or equal"
    // would let through.
    if (!(m_MaxParticleSize > 0.0f))
        m_MaxParticleSize = 0.0f;
    // Clamps to 0..1: -0.2 gives 0 and 1.5 gives 1. NaN fails both comparisons and ends as 1.
    m_NormalDirection = m_NormalDirection < 0.0f ? 0.0f : (m_NormalDirection < 1.0f ? m_NormalDirection : 1.0f);
}

void ParticleSystemRenderer::Reset()
{
    // The values below repeat the constructor's defaults, so a changed default must be changed in
    // both places.
    Super::Reset();
    m_RenderMode = kParticleRenderBillboard;
    m_SortMode = kParticleSortNone;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    for (PPtr<Mesh>& mesh : m_Mesh)
        mesh = PPtr<Mesh>();
    m_LocalAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    if (ParticleSystem* system = SystemOf(GetGameObjectPtr()))
        system->RendererBecameVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    if (ParticleSystem* system = SystemOf(GetGameObjectPtr()))
        system->RendererBecameInvisible();
}

void ParticleSystemRenderer::UpdateSceneRegistration()
{
    if (SystemOf(GetGameObjectPtr()) != nullptr)
    {
        // Set before the base call at the end, so that the base registers with the flag already
        // up.
        m_HasGeometry = true;
        MarkSceneNodeDirty();
    }
    else
    {
        SetPendingUpdate(false);
    }
    Super::UpdateSceneRegistration();
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    Transform* transform = GetTransform();
    // Scale is kept out of the bounds: the world box uses position and rotation only. Without a
    // transform the matrix stays identity and the world box equals the local one.
    m_TransformInfo.invScale = 1.0f;
    m_TransformInfo.worldMatrix.SetIdentity();
    m_TransformInfo.transformType = transform != nullptr ? transform->GetLocalToWorldMatrix(m_TransformInfo.worldMatrix) : 0;
    m_TransformInfo.localAABB = m_LocalAABB;
    m_TransformInfo.worldAABB =
        transform != nullptr ? TransformAABB(m_LocalAABB, transform->GetPosition(), transform->GetRotation()) : m_LocalAABB;
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

void ParticleSystemRenderer::SetLocalAABB(const AABB& aabb)
{
    m_LocalAABB = aabb;
    // Only the local box changes here; the world box follows when UpdateTransformInfo next runs.
    SetPendingUpdate(true);
}

void ParticleSystemRenderer::CombineBounds(ParticleSystem& system, MinMaxAABB& out, bool isRoot, ParticleSystemRenderer& root)
{
    if (!isRoot && HasOwnRenderer(system))
        return;
    const ParticleSystemState& state = system.GetState();
    // Centre and extents from the corners: -1 and 3 on one axis give centre 1 and extent 2, which
    // line up again as lo -1 and hi 3 below.
    AABB box((state.minBounds + state.maxBounds) * 0.5f, (state.maxBounds - state.minBounds) * 0.5f);
    if (!system.GetSettings().moveWithTransform)
    {
        // World-space particles: into the root renderer's frame.
        if (Transform* transform = root.GetTransform())
            box = InverseTransformAABB(box, transform->GetPosition(), transform->GetRotation());
    }
    const Vector3f lo = box.m_Center - box.m_Extent, hi = box.m_Center + box.m_Extent;
    if (isRoot)
    {
        // The root overwrites out, so the caller need not initialise it; descendants only grow it.
        out = MinMaxAABB(lo, hi);
    }
    else
    {
        // Both corners enter both comparisons, so the result holds even if a box arrives with lo
        // above hi.
        for (int k = 0; k < 3; ++k)
        {
            out.m_Min[k] = std::min({out.m_Min[k], lo[k], hi[k]});
            out.m_Max[k] = std::max({out.m_Max[k], lo[k], hi[k]});
        }
    }
    ForEachChildSystem(system, [&](ParticleSystem& child) { CombineBounds(child, out, false, root); });
}

void ParticleSystemRenderer::SetUsesAxisOfRotationRecursive(ParticleSystem& system, bool isRoot)
{
    if (!isRoot && HasOwnRenderer(system))
        return;
    system.EnableAxisOfRotation();
    ForEachChildSystem(system, [](ParticleSystem& child) { SetUsesAxisOfRotationRecursive(child, false); });
}

void CountParticlesRecursive(size_t& count, ParticleSystem& system, bool isRoot)
{
    if (!isRoot && HasOwnRenderer(system))
        return;
    // Adds to count without resetting it, so the caller must start from zero.
    count += system.GetParticleCount();
    ForEachChildSystem(system, [&count](ParticleSystem& child) { CountParticlesRecursive(count, child, false); });
}

// ---- Cached meshes ----

void ParticleSystemRenderer::UpdateCachedMesh()
{
    int accepted = 0;
    // Everything is unlinked and emptied first, because accepted meshes are packed to the front
    // and may land in another slot than before.
    for (int j = 0; j < kMaxMeshes; ++j)
    {
        m_CachedMeshes[j] = nullptr;
        m_MeshUserNodes[j].Unlink();
    }
    for (int j = 0; j < kMaxMeshes; ++j)
    {
        Mesh* mesh = m_Mesh[j].Resolve();
        if (mesh == nullptr)
            continue;
        // Only meshes with exactly one submesh are accepted; others take no cache slot.
        if (mesh->GetSubMeshCount() != 1)
        {
            m_CachedMeshIndices[j].clear();
            continue;
        }
        // Cache index i can be lower than slot j. With slots null, A, null, A the cache holds A at
        // 0 and 1, and only node 0 is linked.
        const int i = accepted++;
        m_CachedMeshes[i] = mesh;
        MeshIndices& indices = m_CachedMeshIndices[i];
        // A mesh without index data, or with a topology other than triangles or strips, stays
        // cached with an empty index list.
        indices.clear();
        const SubMesh& sub = mesh->GetSubMeshFast(0);
        const uint16_t* data = mesh->GetSubMeshIndexData(0);
        if (data != nullptr && sub.topology == kPrimitiveTriangles)
        {
            indices.assign(data, data + sub.indexCount);
        }
        else if (data != nullptr && sub.topology == kPrimitiveTriangleStrip)
        {
            // Strips are expanded to three indices per triangle, with the list sized first because
            // the conversion writes through a raw pointer. A strip of 5 distinct indices makes 3
            // triangles, so 9 entries.
            indices.resize(size_t(CountStripTriangles(data, int(sub.indexCount))) * 3);
            StripToTriangles16(data, int(sub.indexCount), indices.data());
        }
        // One registration per mesh, however many slots name it.
        bool registered = false;
        // Looks only at earlier cache entries, so the first occurrence of a mesh carries the link.
        for (int k = 0; k < i; ++k)
            registered = registered || m_CachedMeshes[k] == mesh;
        if (!registered)
            mesh->AddObjectUser(m_MeshUserNodes[i]);
    }
}

void ParticleSystemRenderer::OnMeshDeleted(Mesh& mesh)
{
    // Goes through all slots without stopping at the first match, since one mesh may fill several.
    // Emptied slots are not closed up, so a null can sit before a live mesh.
    for (int k = 0; k < kMaxMeshes; ++k)
    {
        if (m_CachedMeshes[k] == &mesh)
        {
            m_CachedMeshes[k] = nullptr;
            m_MeshUserNodes[k].Unlink();
        }
    }
}
