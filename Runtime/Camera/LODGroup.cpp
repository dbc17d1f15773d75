// LODGroup: serialized levels, registration with the LOD group manager, the
// renderer links, bounds recalculation and forced levels.
#include "Runtime/Camera/LODGroup.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Keeps a group's detail levels and ties them to the LOD group manager and to the renderers they
// list. Registration gives the manager a world position and size, then marks each renderer with
// the group, its manager index and a mask of its levels. The index carries the state: -1 is
// unregistered, 0 is registered without an entry of its own, and above 0 is an own entry. Changes
// to size, reference point or levels unregister and register again, while transform changes update
// the existing entry in place.
const float kMinimumWorldScale = 0.0001f;
const char* const kForceLODOutOfRange = "SetLODs: Attempting to force a LOD outside the number available LODs";
}

// Loads of the reference go through this one helper, and callers must expect null for a renderer
// that can't be resolved.
Renderer* ResolveLODRenderer(const PPtr<Renderer>& reference) { return reference.Resolve(); }

LODGroup::LODGroup(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_LocalReferencePoint(0.0f, 0.0f, 0.0f)
    , m_Size(1.0f)
    , m_LODGroupManagerIndex(-1)
    , m_Enabled(true)
    , m_ScreenRelativeTransitionHeight(0.0f)
{
}

// Unregistering clears the group pointer in the linked renderers and removes the manager's entry,
// both of which would otherwise outlive the group.
LODGroup::~LODGroup() { UnregisterLODGroup(); }

void LODGroup::Reset()
{
    Super::Reset();
    m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = 1.0f;
    m_LODs.clear();
    m_ScreenRelativeTransitionHeight = 0.0f;
}

void LODGroup::ResetAndNotify()
{
    Super::ResetAndNotify();
    // The default levels are appended, so the list has to be empty at this point for the group to
    // end up with exactly three. Heights fall from one level to the next.
    const float heights[] = {0.6f, 0.3f, 0.1f};
    for (float height : heights)
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(lod);
    }
}

void LODGroup::LimitLODCount()
{
    // Levels beyond the maximum are cut from the end, so the first ones keep their indices and
    // mask bits.
    if (m_LODs.size() > static_cast<size_t>(kMaximumLODLevels))
        m_LODs.resize(static_cast<size_t>(kMaximumLODLevels));
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    LimitLODCount();
}

void LODGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The player runs no consistency pass on load; the manager keeps eight level distances.
    LimitLODCount();
    // Loading can replace the levels of a group that is already registered, so its old links are
    // dropped before new ones are made.
    UnregisterLODGroup();
    if (IsGameObjectActive())
        RegisterLODGroup();
    SyncLODGroupManager();
}

void LODGroup::Deactivate(int) { UnregisterLODGroup(); }

Transform* LODGroup::GetTransformPtr() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform)) : nullptr;
}

bool LODGroup::IsGameObjectActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    // Without a transform the local point is used as the world position.
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

float LODGroup::GetWorldSpaceScale() const
{
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return 1.0f;
    // The largest absolute axis counts, so mirroring doesn't make the size negative: a scale of
    // (-3, 1, 2) gives 3.
    const Vector3f scale = Abs(transform->GetLossyScale());
    return std::max(scale.x, std::max(scale.y, scale.z));
}

// ---- Registration ----

void LODGroup::RegisterLODGroup()
{
    // A disabled group, or one with no manager, still links its renderers but under the shared
    // index 0. The index must be settled before RegisterCachedRenderers, which copies it into each
    // renderer.
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_Enabled && manager != nullptr)
        manager->AddLODGroup(*this, GetWorldReferencePoint(), GetWorldSpaceScale() * m_Size);
    else
        m_LODGroupManagerIndex = 0;
    RegisterCachedRenderers();
}

void LODGroup::UnregisterLODGroup()
{
    // Index 0 passes this test on purpose: such a group has no entry to remove, but its renderers
    // are linked and must be released.
    if (m_LODGroupManagerIndex == -1)
        return;
    ClearCachedRenderers();
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_LODGroupManagerIndex != 0 && manager != nullptr)
        manager->RemoveLODGroup(*this);
    m_LODGroupManagerIndex = -1;
}

void LODGroup::SyncLODGroupManager()
{
    // An unregistered group only keeps its new values; they reach the manager when it is next
    // registered.
    if (m_LODGroupManagerIndex == -1)
        return;
    UnregisterLODGroup();
    RegisterLODGroup();
}

void LODGroup::RegisterCachedRenderers()
{
    const uint32_t index = static_cast<uint32_t>(std::max(m_LODGroupManagerIndex, 0));
    for (size_t level = 0; level < m_LODs.size(); ++level)
    {
        // Each level owns one bit, so level 2 gives 4. The limit of 32 avoids a shift wider than
        // the mask.
        const uint32_t bit = level < 32 ? 1u << level : 0u;
        for (const LODRenderer& entry : m_LODs[level].renderers)
        {
            Renderer* renderer = ResolveLODRenderer(entry.renderer);
            if (renderer == nullptr)
                continue;
            // The renderer's current owner decides the case: a free one is linked and cached, one
            // already linked to this group gains another level, and one held by another group
            // stays there with a warning.
            LODGroup* owner = renderer->GetLODGroup();
            if (owner == this)
            {
                // A renderer listed in levels 0 and 2 gets mask 1 at its first entry and 1 | 4 = 5
                // here, and is not cached a second time.
                renderer->SetLODGroupIndexAndMask(renderer->GetLODGroupIndex(), renderer->GetLODMask() | bit);
            }
            else if (owner != nullptr)
            {
                WarningStringObject(FormatString("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                                                 renderer->GetName(), GetName(), owner->GetName()),
                                    GetInstanceID());
            }
            else
            {
                renderer->SetLODGroup(this);
                renderer->SetLODGroupIndexAndMask(index, bit);
                m_CachedRenderers.push_back(renderer);
            }
        }
    }
}

void LODGroup::ClearCachedRenderers()
{
    // The walk uses the cached pointers, not m_LODs, so renderers are unlinked correctly even
    // after SetLODs has replaced the levels. This requires that a destroyed renderer has been
    // taken out with RemoveFromCachedRenderers.
    for (Renderer* renderer : m_CachedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        renderer->SetLODGroupIndexAndMask(0, 0);
    }
    m_CachedRenderers.clear();
}

void LODGroup::RemoveFromCachedRenderers(Renderer& renderer)
{
    // The last pointer fills the gap, which avoids shifting the rest but doesn't keep the order. A
    // renderer that isn't cached is ignored.
    std::vector<Renderer*>::iterator it = std::find(m_CachedRenderers.begin(), m_CachedRenderers.end(), &renderer);
    if (it == m_CachedRenderers.end())
        return;
    *it = m_CachedRenderers.back();
    m_CachedRenderers.pop_back();
}

void LODGroup::GetLODGroupIndexAndMask(const Renderer& renderer, uint32_t& index, uint32_t& mask) const
{
    // An unregistered group reports index 0 rather than -1, which would wrap to a huge unsigned
    // value.
    index = static_cast<uint32_t>(std::max(m_LODGroupManagerIndex, 0));
    mask = 0;
    // Comparing instance IDs finds the levels without resolving any reference. The result is 0 for
    // a renderer that no level lists.
    const InstanceID id = renderer.GetInstanceID();
    for (size_t level = 0; level < m_LODs.size() && level < 32; ++level)
    {
        for (const LODRenderer& entry : m_LODs[level].renderers)
        {
            if (entry.renderer.GetInstanceID() == id)
                mask |= 1u << level;
        }
    }
}

// ---- Setters ----

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
    m_LocalReferencePoint = point;
    SyncLODGroupManager();
}

void LODGroup::SetSize(float size)
{
    m_Size = size;
    SyncLODGroupManager();
}

void LODGroup::SetLODs(const std::vector<LOD>& lods)
{
    m_LODs = lods;
    SyncLODGroupManager();
}

void LODGroup::SetEnabled(bool enabled)
{
    // The early return spares a full re-registration when nothing changes.
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    // SyncLODGroupManager wouldn't be enough here, since it skips a group at index -1; this path
    // registers again whenever the game object is active.
    UnregisterLODGroup();
    if (IsGameObjectActive())
        RegisterLODGroup();
}

LODGroupManager* LODGroup::ManagerWithOwnEntry() const
{
    // Index 0 is the shared reserved entry of disabled groups: nothing of this group is kept there.
    LODGroupManager* manager = GetLODGroupManagerPtr();
    // The checks run in this order because GetEntry needs a valid index; the last one confirms
    // that the entry at that index really belongs to this group.
    if (manager == nullptr || m_LODGroupManagerIndex <= 0 ||
        static_cast<size_t>(m_LODGroupManagerIndex) >= manager->GetEntryCount() ||
        manager->GetEntry(m_LODGroupManagerIndex).group != this)
        return nullptr;
    return manager;
}

void LODGroup::OnTransformChanged(int changeMask)
{
    LODGroupManager* manager = ManagerWithOwnEntry();
    if (manager == nullptr)
        return;
    // Size depends on scale, so it is sent again only when the scale changed; a move or rotation
    // needs just the new reference point.
    if ((changeMask & kScaleChanged) != 0)
        manager->UpdateLODGroupParameters(m_LODGroupManagerIndex, *this, GetWorldReferencePoint(), GetWorldSpaceScale() * m_Size);
    else
        manager->UpdateLODGroupPosition(m_LODGroupManagerIndex, GetWorldReferencePoint());
}

// ---- Bounds and forced levels ----

void LODGroup::RecalculateBounds()
{
    Transform* transform = GetTransformPtr();
    Matrix4x4f worldToLocal;
    if (transform != nullptr)
        transform->GetWorldToLocalMatrix(worldToLocal);

    // Grows to enclose each renderer's box, measured in the group's local space. Renderers that
    // can't be resolved or have no mesh bounds add nothing.
    MinMaxAABB bounds;
    for (const LOD& lod : m_LODs)
    {
        for (const LODRenderer& entry : lod.renderers)
        {
            Renderer* renderer = ResolveLODRenderer(entry.renderer);
            if (renderer == nullptr)
                continue;
            GameObject* gameObject = renderer->GetGameObjectPtr();
            AABB meshBounds;
            if (gameObject == nullptr || !GetRendererMeshBounds(*gameObject, meshBounds))
                continue;
            // Combines two steps into one matrix: from the renderer's space to the world, then
            // from the world to the group's space.
            Matrix4x4f rendererToGroup = worldToLocal;
            Matrix4x4f localToWorld;
            renderer->GetLocalToWorldMatrix(localToWorld);
            rendererToGroup *= localToWorld;
            const AABB box = TransformAABBSlow(meshBounds, rendererToGroup);
            const Vector3f boxMin = box.GetMin();
            const Vector3f boxMax = box.GetMax();
            for (int axis = 0; axis < 3; ++axis)
            {
                bounds.m_Min[axis] = std::min(bounds.m_Min[axis], boxMin[axis]);
                bounds.m_Max[axis] = std::max(bounds.m_Max[axis], boxMax[axis]);
            }
        }
    }

    // Corners still at their infinite starting values mean that no box was added, and the defaults
    // below then stand: centre at the origin and size 1.
    const bool empty = (bounds.m_Min.x == kInfinity && bounds.m_Min.y == kInfinity && bounds.m_Min.z == kInfinity) ||
                       (bounds.m_Max.x == -kInfinity && bounds.m_Max.y == -kInfinity && bounds.m_Max.z == -kInfinity);
    Vector3f center(0.0f, 0.0f, 0.0f);
    float size = 1.0f;
    if (!empty)
    {
        // Corners (-1, 0, -2) and (3, 2, 2) give the centre (1, 1, 0) and extents (4, 2, 4), so
        // the size is 4.
        center = (bounds.m_Min + bounds.m_Max) * 0.5f;
        const Vector3f extent = bounds.m_Max - bounds.m_Min;
        size = std::max(extent.x, std::max(extent.y, extent.z));
    }
    const float scale = GetWorldSpaceScale();
    // The threshold avoids dividing by a zero or nearly zero scale, which would blow the size up.
    if (scale > kMinimumWorldScale)
        size /= scale;
    SetLocalReferencePoint(center);
    SetSize(size);
}

void LODGroup::ForceLOD(int index)
{
    LODGroupManager* manager = ManagerWithOwnEntry();
    // A disabled or unregistered group has no entry to hold the mask, so it gets the same warning
    // as an index past the last level. A negative index passes this test.
    if (manager == nullptr || index >= GetLODCount())
    {
        WarningStringObject(kForceLODOutOfRange, GetInstanceID());
        return;
    }
    // Index 2 stores mask 4, while a negative index stores 0 and so ends the forcing.
    manager->GetEntry(m_LODGroupManagerIndex).forceLODMask = index < 0 || index >= 32 ? 0u : 1u << index;
}

// ---- Serialization ----

template<class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    // The base class data comes first, and the order of the fields is part of the layout in binary
    // data, so reordering these calls would break reading of existing data.
    Super::Transfer(transfer);
    TransferFlowMapping(transfer, m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    // Padding after the one-byte flag puts whatever follows back on an aligned position.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(LODGroup)
IMPLEMENT_ENGINE_CLASS(LODGroup)

void LODGroup::InitializeClass()
{
    RegisterMessageCallback(
        kClassLODGroup, kOnTransformChanged,
        [](void* receiver, int, MessageArgs& args) {
            // The receiver arrives as an untyped pointer to an Object, so it is cast to Object
            // before being narrowed to LODGroup. The integer argument is the mask of what changed.
            static_cast<LODGroup*>(static_cast<Object*>(receiver))->OnTransformChanged(static_cast<int>(args.data));
        },
        kMessageParamInt);
}
