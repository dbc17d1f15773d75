// The terrain instance: settings, the renderer sets per camera with their
// ageing, the change flags gathered until the next draw, and the operations
// the scripts reach on the terrain's data.
#include "Runtime/Terrain/TerrainInstance.h"

#include <algorithm>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

// Defaulted here and not in the header because destroying or moving the unique_ptr members needs
// the complete renderer types, which the header only forward declares. The noexcept moves let the
// vector of sets relocate and compact its elements, which cannot be copied.
TerrainCameraRenderers::TerrainCameraRenderers() = default;
TerrainCameraRenderers::TerrainCameraRenderers(TerrainCameraRenderers&&) noexcept = default;
TerrainCameraRenderers& TerrainCameraRenderers::operator=(TerrainCameraRenderers&&) noexcept = default;
TerrainCameraRenderers::~TerrainCameraRenderers() = default;

TerrainInstance::TerrainInstance(GameObject* gameObject)
    : m_GameObject(gameObject)
{
}

TerrainInstance::~TerrainInstance()
{
    // The manager interface can be null, in which case only the links and renderers are left to
    // release.
    if (ITerrainManager* manager = GetITerrainManager())
        manager->RemoveTerrain(this);
    neighbourLinks.UnlinkAll(*this);
    FlushRenderers();
}

// Falls back to the world origin when there is no game object or it has no transform, so callers
// need no check of their own.
Vector3f TerrainInstance::GetPosition() const
{
    Transform* transform = m_GameObject != nullptr ? static_cast<Transform*>(m_GameObject->QueryTransform()) : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

TerrainData* TerrainInstance::GetTerrainData() const { return m_TerrainData.Resolve(); }

Material* TerrainInstance::GetMaterialTemplate() const { return PPtr<Material>(m_MaterialTemplate).Resolve(); }

// Assigning the reference already held returns early and keeps both the registration and the
// renderers. On a disabled terrain only the reference changes and the renderers go; OnEnable
// registers with the new data later.
void TerrainInstance::SetTerrainData(PPtr<TerrainData> data)
{
    if (data == m_TerrainData)
        return;
    // Must run before the assignment, since GetTerrainData resolves m_TerrainData and would
    // otherwise return the new asset.
    if (m_Enabled)
        if (TerrainData* previous = GetTerrainData())
            previous->RemoveUser(m_GameObject);
    m_TerrainData = data;
    if (m_Enabled)
        if (TerrainData* next = GetTerrainData())
            next->AddUser(m_GameObject);
    FlushRenderers();
}

void TerrainInstance::SetLightmapIndex(int index)
{
    // Kept for sets that GetRenderers makes later; the loop passes it on to those that already
    // exist.
    m_LightmapIndex = index;
    for (TerrainCameraRenderers& set : m_RendererSets)
    {
        if (set.terrain != nullptr)
            set.terrain->SetLightmapIndex(index);
        if (set.trees != nullptr)
            set.trees->SetLightmapIndex(index);
        if (set.details != nullptr)
            set.details->SetLightmapIndex(index);
    }
}

void TerrainInstance::SetDetailObjectDensity(float density)
{
    const float clamped = std::clamp(density, 0.0f, 1.0f);
    // Compared after clamping, so a value that clamps to the current one costs no rebuild: with
    // the default 1.0, a request for 1.7 becomes 1.0 and returns here.
    if (clamped == m_DetailObjectDensity)
        return;
    m_DetailObjectDensity = clamped;
    for (TerrainCameraRenderers& set : m_RendererSets)
        if (set.details != nullptr)
            set.details->ReloadAllDetails();
}

void TerrainInstance::SetNeighbors(TerrainInstance* left, TerrainInstance* top, TerrainInstance* right, TerrainInstance* bottom)
{
    // The side indices are 0 left, 1 right, 2 top and 3 bottom, which differs from the parameter
    // order.
    neighbourLinks.Set(*this, 0, left);
    neighbourLinks.Set(*this, 2, top);
    neighbourLinks.Set(*this, 1, right);
    neighbourLinks.Set(*this, 3, bottom);
}

void TerrainInstance::OnEnable()
{
    // Set even when no data resolves, so that a later SetTerrainData registers the user.
    m_Enabled = true;
    if (TerrainData* data = GetTerrainData())
        data->AddUser(m_GameObject);
}

void TerrainInstance::OnDisable()
{
    if (TerrainData* data = GetTerrainData())
        data->RemoveUser(m_GameObject);
    m_Enabled = false;
    // Frees the renderers of every camera; GetRenderers builds new ones when next asked.
    FlushRenderers();
}

void TerrainInstance::OnTerrainChanged(int flags)
{
    if ((flags & kTerrainFullRefresh) != 0)
    {
        // With no sets left there is nothing to reload, so the flags are not recorded; the next
        // GetRenderers builds from the current data.
        FlushRenderers();
        return;
    }
    // Edited detail patches lose their meshes during the edit's broadcast.
    if ((flags & kTerrainDetailPatchesDiscard) != 0)
        for (TerrainCameraRenderers& set : m_RendererSets)
            if (set.details != nullptr)
                set.details->ReloadDirtyDetails();
    // Flags from several edits merge into one mask, so repeated edits between two draws cost a
    // single reload.
    m_PendingChanges |= flags;
}

// Turns the gathered flags into reloads on every camera's set. The tests are independent, so one
// mask can trigger several: a heights change alone reloads terrain, details and trees, while a
// trees change alone reloads just the trees.
void TerrainInstance::ApplyPendingChanges()
{
    if ((m_PendingChanges & kTerrainHeightsChangedLodDeferred) != 0)
        for (TerrainCameraRenderers& set : m_RendererSets)
            set.terrain->ReloadPrecomputedError();
    if ((m_PendingChanges & kTerrainHeightsChanged) != 0)
        for (TerrainCameraRenderers& set : m_RendererSets)
        {
            set.terrain->ReloadAll();
            if (set.details != nullptr)
                set.details->ReloadAllDetails();
        }
    if ((m_PendingChanges & (kTerrainHeightsChanged | kTerrainTreesChanged)) != 0)
        for (TerrainCameraRenderers& set : m_RendererSets)
            if (set.trees != nullptr)
                set.trees->ReloadTrees();
    m_PendingChanges = 0;
}

// Completes height edits whose patch errors were left invalid. When no patch needed recomputing it
// stops before touching trees or renderers, so a call with nothing outstanding stays cheap.
void TerrainInstance::ApplyDelayedHeightmapModification()
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return;
    std::vector<int> recomputed;
    data->GetHeightmap().RecomputeInvalidPatches(recomputed);
    if (recomputed.empty())
        return;
    // Tree positions depend on the heights, so they are recalculated once on the shared data,
    // outside the loop over cameras.
    data->GetTreeDatabase().RecalculateTreePositions();
    for (TerrainCameraRenderers& set : m_RendererSets)
    {
        set.terrain->ReloadPrecomputedError();
        set.terrain->ReloadBounds();
        if (set.details != nullptr)
            set.details->ReloadAllDetails();
    }
}

void TerrainInstance::AddTreeInstance(const TreeInstance& instance)
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return;
    const size_t before = data->GetTreeDatabase().GetInstances().size();
    // Read before AddTree, whose announcement sets the same bit through OnTerrainChanged; read
    // afterwards, an older pending reload could not be told from the one this add caused.
    const bool reloadPending = (m_PendingChanges & kTerrainTreesChanged) != 0;
    if (!data->GetTreeDatabase().AddTree(instance))
        return;
    for (TerrainCameraRenderers& set : m_RendererSets)
        if (set.trees != nullptr)
            set.trees->InjectTree();
    // The add announces changed trees to every user of the data, this terrain
    // included; its own renderers took the new tree just now, so unless the add
    // did more than append one tree, they need no reload of all trees for it.
    if (!reloadPending && data->GetTreeDatabase().GetInstances().size() == before + 1)
        m_PendingChanges &= ~kTerrainTreesChanged;
}

void TerrainInstance::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    TerrainData* data = GetTerrainData();
    // The removal itself happens inside this condition; when no tree matched, the renderers are
    // left alone.
    if (data == nullptr || data->GetTreeDatabase().RemoveTrees(position, radius, prototypeIndex) == 0)
        return;
    for (TerrainCameraRenderers& set : m_RendererSets)
        if (set.trees != nullptr)
            set.trees->ReloadTrees();
}

float TerrainInstance::SampleHeight(const Vector3f& point) const
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return 0.0f;
    const Vector3f position = GetPosition();
    const Vector3f size = data->GetHeightmap().GetSize();
    // Converts the world point to fractions of the terrain's size: with the terrain at x = 100 and
    // 500 wide, x = 350 gives 0.5. The terrain's own y is not added to the result.
    return data->GetHeightmap().GetInterpolatedHeight((point.x - position.x) / size.x, (point.z - position.z) / size.z);
}

// ---- Renderer sets ----

Camera* TerrainInstance::CurrentCameraSeeingTerrain() const
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    // Tests layers only, not whether the terrain lies inside the camera's view.
    if (camera == nullptr || m_GameObject == nullptr || (camera->GetCullingMask() & m_GameObject->GetLayerMask()) == 0)
        return nullptr;
    return camera;
}

// Destroys the renderers, so pointers obtained from GetRenderers or GetTerrainRenderer must not be
// used afterwards.
void TerrainInstance::FlushRenderers() { m_RendererSets.clear(); }

void TerrainInstance::AgeRenderers()
{
    const unsigned frame = unsigned(GetTimeManager().GetRenderedFrameCount());
    m_RendererSets.erase(std::remove_if(m_RendererSets.begin(), m_RendererSets.end(),
                                        [&](const TerrainCameraRenderers& set) {
                                            // A set last used in frame 200 survives frame 300
                                            // (difference 100) and goes in frame 301. The unsigned
                                            // subtraction keeps the difference right if the
                                            // counter wraps. Sets whose camera no longer resolves
                                            // go at once.
                                            return frame - unsigned(set.lastUsedFrame) > kRendererSetLifetime ||
                                                   PPtr<Camera>(set.camera).Resolve() == nullptr;
                                        }),
                         m_RendererSets.end());
}

// The returned pointer refers to an element of m_RendererSets, so it holds only until a set is
// added or removed. Asking also marks the set as used, which keeps AgeRenderers from dropping it.
TerrainCameraRenderers* TerrainInstance::GetRenderers()
{
    Camera* camera = CurrentCameraSeeingTerrain();
    if (camera == nullptr)
        return nullptr;
    const int frame = GetTimeManager().GetRenderedFrameCount();
    for (TerrainCameraRenderers& set : m_RendererSets)
    {
        if (set.camera != camera->GetInstanceID())
            continue;
        if (set.terrain->GetTerrainData() != nullptr)
        {
            set.lastUsedFrame = frame;
            return &set;
        }
        // The set's terrain data no longer resolves, so all sets are dropped. The loop must end
        // here because clearing the vector invalidates its iterators.
        FlushRenderers();
        break;
    }
    if (GetTerrainData() == nullptr)
        return nullptr;
    TerrainCameraRenderers set;
    set.camera = camera->GetInstanceID();
    set.terrain = std::make_unique<TerrainRenderer>(m_TerrainData, GetPosition(), m_LightmapIndex);
    set.trees = std::make_unique<TreeRenderer>(GetTerrainData()->GetTreeDatabase(), GetPosition(), m_LightmapIndex);
    set.details = std::make_unique<DetailRenderer>(m_TerrainData, GetPosition(), m_LightmapIndex);
    set.lastUsedFrame = frame;
    m_RendererSets.push_back(std::move(set));
    return &m_RendererSets.back();
}

// Leaves lastUsedFrame alone, so calling this does not extend a set's life.
TerrainRenderer* TerrainInstance::GetTerrainRenderer()
{
    Camera* camera = CurrentCameraSeeingTerrain();
    if (camera == nullptr)
        return nullptr;
    for (TerrainCameraRenderers& set : m_RendererSets)
        if (set.camera == camera->GetInstanceID())
            return set.terrain.get();
    return nullptr;
}
