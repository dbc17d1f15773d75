// The terrain renderer: the quad tree built from the heightmap, the selection,
// consistency and drawing passes, the patch lookup across neighbours, and the
// recycling of patch vertex buffers.
#include "Runtime/Terrain/TerrainRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Terrain/PatchIndexStrips.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{

// Keeps a quad tree of patches in one flat array and turns it into node renderers for a camera.
// CalculateLod walks down from the root and marks patches split, drawn or not drawn;
// EnforceNeighbourConsistency then splits drawn patches that lie beside much finer ones; Render
// compares each state with the previous one to keep, rebuild or release buffers. The calls have to
// come in that order, with the neighbours linked before the consistency pass. Selection reads a
// compact copy of bounds and errors, so that copy must be refreshed whenever those values change
// in the patches.
void SetNear(TerrainPatch& patch, bool nearCamera)
{
    patch.flags = uint8_t((patch.flags & ~kPatchNear) | (nearCamera ? kPatchNear : 0));
}
}

TerrainRenderer::TerrainRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_SplatMaterials(std::make_unique<SplatMaterials>(terrainData))
    , m_Position(position)
    , m_TerrainData(terrainData)
    , m_LightmapIndex(lightmapIndex)
{
    Build();
}

TerrainRenderer::~TerrainRenderer()
{
    // Nodes hold pointers to this renderer and its patches, so they are detached before either
    // goes away.
    DetachNodeRenderers();
    // Clears the links in both directions, so no neighbour's FindPatch can step into a destroyed
    // renderer.
    neighbourLinks.UnlinkAll(*this);
    m_SplatMaterials.reset();
    // Releasing only moves a buffer to the free list; the loop after it then deletes these
    // together with the ones already waiting there.
    for (TerrainPatch& patch : m_Patches)
        ReleasePatchBuffer(patch);
    if (IsGfxDevice())
        for (VBO* vbo : m_FreeBuffers)
            GetGfxDevice().DeleteVBO(vbo);
    m_FreeBuffers.clear();
}

TerrainData* TerrainRenderer::GetTerrainData() const { return m_TerrainData.Resolve(); }

void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom)
{
    neighbourLinks.Set(*this, kPatchSideLeft, left);
    neighbourLinks.Set(*this, kPatchSideTop, top);
    neighbourLinks.Set(*this, kPatchSideRight, right);
    neighbourLinks.Set(*this, kPatchSideBottom, bottom);
}

void TerrainRenderer::AddNodeRenderer(QuadTreeNodeRenderer& node)
{
    node.nodeSlot = m_NodeRenderers.size();
    m_NodeRenderers.push_back(&node);
}

void TerrainRenderer::ForgetNodeRenderer(QuadTreeNodeRenderer& node)
{
    // A node that is not at its recorded slot, for example after DetachNodeRenderers emptied the
    // list, is ignored.
    if (node.nodeSlot >= m_NodeRenderers.size() || m_NodeRenderers[node.nodeSlot] != &node)
        return;
    // Removal in constant time: the last node fills the gap and takes over its slot. Forgetting A
    // in A, B, C leaves C, B. The order of the list therefore carries no meaning.
    QuadTreeNodeRenderer* last = m_NodeRenderers.back();
    m_NodeRenderers[node.nodeSlot] = last;
    last->nodeSlot = node.nodeSlot;
    m_NodeRenderers.pop_back();
}

void TerrainRenderer::DetachNodeRenderers()
{
    for (QuadTreeNodeRenderer* node : m_NodeRenderers)
        node->Detach();
    m_NodeRenderers.clear();
}

// ---- The tree ----

int TerrainRenderer::SlowPatchIndex(int x, int y, int level) const
{
    // Levels are stored finest first, and level i holds 4^(m_Levels - i) patches. With m_Levels 2,
    // level 0 takes indices 0 to 15, level 1 takes 16 to 19 and the root is 20; patch (1, 1) of
    // level 1 is 16 + 1 + 1 * 2 = 19.
    int offset = 0;
    for (int i = 0; i < level; ++i)
        offset += 1 << (2 * (m_Levels - i));
    return offset + x + y * (1 << (m_Levels - level));
}

void TerrainRenderer::Build()
{
    TerrainData* data = GetTerrainData();
    // A new renderer without terrain data keeps an empty patch array, which the selection,
    // consistency and drawing passes test for before touching the root.
    if (data == nullptr)
        return;
    const Heightmap& heightmap = data->GetHeightmap();
    m_Scale = heightmap.GetScale();
    m_Levels = heightmap.GetLevels();
    // Every selection step looks patches up: the levels' first indices are kept.
    m_LevelOffsets.assign(size_t(m_Levels) + 1, 0);
    for (int level = 1; level <= m_Levels; ++level)
        m_LevelOffsets[size_t(level)] = m_LevelOffsets[size_t(level) - 1] + (1 << (2 * (m_Levels - level + 1)));
    // The root has the last index, so one more is the patch count. This is also why the passes
    // start at m_Patches.back().
    const size_t count = size_t(heightmap.GetPatchIndex(0, 0, m_Levels)) + 1;
    // Resizing may move or drop patches that nodes point to. With an unchanged count the addresses
    // stay valid and the nodes may stay attached.
    if (count != m_Patches.size())
        DetachNodeRenderers();
    m_Patches.resize(count);
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int side = 1 << (m_Levels - level);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                // Only place, error and bounds are written, so with an unchanged count the states,
                // flags and buffers survive a rebuild.
                TerrainPatch& patch = m_Patches[size_t(PatchIndex(x, y, level))];
                patch.x = x;
                patch.y = y;
                patch.level = level;
                patch.maximumError = heightmap.GetMaximumHeightError(x, y, level);
                patch.worldBounds = heightmap.GetPatchBounds(x, y, level);
                // The heightmap's bounds are relative to the terrain; the position is added
                // because selection measures from the camera in world space.
                patch.worldBounds.m_Center += m_Position;
            }
    }
    CopySelectionData();
}

void TerrainRenderer::ReloadAll()
{
    DetachNodeRenderers();
    for (TerrainPatch& patch : m_Patches)
    {
        ReleasePatchBuffer(patch);
        // With both states reset, the next Render treats each drawn patch as new and rebuilds its
        // vertices and indices.
        patch.state = patch.previousState = kPatchNotDrawn;
    }
    m_SplatMaterials = std::make_unique<SplatMaterials>(m_TerrainData);
    Build();
}

void TerrainRenderer::ReloadPrecomputedError()
{
    TerrainData* data = GetTerrainData();
    // With a different level count the stored patch coordinates would not match the heightmap's,
    // so nothing is updated; that case needs Build.
    if (data == nullptr || data->GetHeightmap().GetLevels() != m_Levels)
        return;
    for (TerrainPatch& patch : m_Patches)
        patch.maximumError = data->GetHeightmap().GetMaximumHeightError(patch.x, patch.y, patch.level);
    // SelectVisit reads only the copy, so without this the new errors would not affect selection.
    CopySelectionData();
}

void TerrainRenderer::ReloadBounds()
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr || data->GetHeightmap().GetLevels() != m_Levels)
        return;
    for (TerrainPatch& patch : m_Patches)
    {
        patch.worldBounds = data->GetHeightmap().GetPatchBounds(patch.x, patch.y, patch.level);
        patch.worldBounds.m_Center += m_Position;
    }
    CopySelectionData();
}

void TerrainRenderer::CopySelectionData()
{
    m_Selection.resize(m_Patches.size());
    // Both arrays share the same indices, so one PatchIndex serves for either.
    for (size_t i = 0; i < m_Patches.size(); ++i)
        m_Selection[i] =
            PatchSelection{m_Patches[i].worldBounds.m_Center, m_Patches[i].worldBounds.m_Extent, m_Patches[i].maximumError};
}

// ---- Buffers ----

VBO* TerrainRenderer::AcquireVertexBuffer()
{
    // Buffers given back by other patches are used before a new one is created. Without a graphics
    // device and with an empty list the result is null.
    if (!m_FreeBuffers.empty())
    {
        VBO* vbo = m_FreeBuffers.back();
        m_FreeBuffers.pop_back();
        return vbo;
    }
    return IsGfxDevice() ? GetGfxDevice().CreateVBO() : nullptr;
}

void TerrainRenderer::ReleasePatchBuffer(TerrainPatch& patch)
{
    if (patch.vbo != nullptr)
        m_FreeBuffers.push_back(patch.vbo);
    patch.vbo = nullptr;
    patch.draw = TerrainPatchDraw();
    // The rebuild flags go with the buffer, so a caller that wants a rebuild must set them after
    // this call, as ReleaseBuffers and RenderVisit do.
    patch.flags &= ~(kPatchRebuildVertices | kPatchRebuildIndices);
}

void TerrainRenderer::ReleaseBuffers()
{
    for (TerrainPatch& patch : m_Patches)
    {
        ReleasePatchBuffer(patch);
        patch.flags |= kPatchRebuildVertices | kPatchRebuildIndices;
    }
    if (IsGfxDevice())
        for (VBO* vbo : m_FreeBuffers)
            GetGfxDevice().DeleteVBO(vbo);
    m_FreeBuffers.clear();
}

// ---- Lookup ----

TerrainPatch* TerrainRenderer::FindPatch(int x, int y, int level, TerrainRenderer** owner)
{
    if (level < 0)
        return nullptr;
    // Most neighbours lie inside this terrain.
    if (level <= m_Levels && !m_Patches.empty())
    {
        const int n = 1 << (m_Levels - level);
        if (x >= 0 && x < n && y >= 0 && y < n)
        {
            // The caller may need the owner because a patch's parent has to be looked up in the
            // tree it belongs to.
            if (owner != nullptr)
                *owner = this;
            return &GetPatch(x, y, level);
        }
    }
    TerrainRenderer* renderer = this;
    // Each step into a neighbour brings one coordinate back; more steps than
    // that only happen between terrains of different sizes.
    for (int steps = 0; steps < 4 && renderer->m_Levels >= level && !renderer->m_Patches.empty(); ++steps)
    {
        const int n = 1 << (renderer->m_Levels - level);
        if (x >= 0 && x < n && y >= 0 && y < n)
        {
            if (owner != nullptr)
                *owner = renderer;
            return &renderer->GetPatch(x, y, level);
        }
        TerrainRenderer* next = nullptr;
        // One step past an edge continues in the linked terrain on that side: with n = 4, x = -1
        // becomes 3 on the left and x = 4 becomes 0 on the right. Each step mends one coordinate,
        // so a corner takes two. If the x side has no link, the y side is tried first and x gets
        // another chance from there.
        if (x == -1 && (next = renderer->neighbourLinks.Get(kPatchSideLeft)) != nullptr)
            x = n - 1;
        else if (x == n && (next = renderer->neighbourLinks.Get(kPatchSideRight)) != nullptr)
            x = 0;
        else if (y == n && (next = renderer->neighbourLinks.Get(kPatchSideTop)) != nullptr)
            y = 0;
        else if (y == -1 && (next = renderer->neighbourLinks.Get(kPatchSideBottom)) != nullptr)
            y = n - 1;
        else
            return nullptr;
        renderer = next;
    }
    return nullptr;
}

// ---- Selection ----

float TerrainRenderer::SquaredDistanceTo(const PatchSelection& patch) const
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // How far the camera lies outside the box on this axis: centre 10, extent 4 and camera 17
        // give 3, which adds 9. An axis on which it is within the box adds nothing, so a camera
        // inside the box has distance 0.
        const float excess = std::fabs(m_CameraPosition[axis] - patch.center[axis]) - patch.extent[axis];
        if (excess > 0.0f)
            sum += excess * excess;
    }
    return sum;
}

float TerrainRenderer::SquaredDistanceTo(const TerrainPatch& patch) const
{
    return SquaredDistanceTo(m_Selection[size_t(PatchIndex(patch.x, patch.y, patch.level))]);
}

void TerrainRenderer::ClearDescendants(const TerrainPatch& patch)
{
    if (patch.level == 0)
        return;
    for (int child = 0; child < 4; ++child)
    {
        TerrainPatch& c = m_Patches[size_t(ChildIndex(patch, child))];
        // Nothing is drawn below such a child, so the walk costs only as much as the part of the
        // tree that was in use.
        if (c.state == kPatchNotDrawn)
            continue;
        c.state = kPatchNotDrawn;
        ClearDescendants(c);
    }
}

void TerrainRenderer::SelectVisit(int x, int y, int level)
{
    // Boxes and errors come from the compact copy; only the chosen state
    // touches the patch records.
    const int index = PatchIndex(x, y, level);
    const PatchSelection& selection = m_Selection[size_t(index)];
    const float distanceSquared = SquaredDistanceTo(selection);
    const float error = selection.error * m_DistanceFactor;
    TerrainPatch& patch = m_Patches[size_t(index)];
    // A patch is good enough once the camera is farther away than its scaled error. With error 2
    // and factor 100 the limit is 200: at distance 250 it is drawn, at 150 it is split. An
    // infinite error is never exceeded, so such a patch splits down to m_MaximumLevel, where the
    // recursion always ends.
    if (distanceSquared > error * error || level == m_MaximumLevel)
    {
        // Below a patch that was drawn or not drawn nothing is drawn (the
        // clearing relies on that too): only a split one has any to clear.
        const bool wasSplit = patch.state == kPatchSplit;
        patch.state = kPatchDrawn;
        SetNear(patch, distanceSquared < m_BasemapDistanceSquared);
        if (wasSplit)
            ClearDescendants(patch);
        return;
    }
    patch.state = kPatchSplit;
    // Bit 0 of the child number picks the x half and bit 1 the y half: child 3 of patch (1, 0) is
    // (3, 1) one level down.
    for (int child = 0; child < 4; ++child)
        SelectVisit(2 * x + (child & 1), 2 * y + (child >> 1), level - 1);
}

void TerrainRenderer::CalculateLod(const Camera& camera, int maxLevel, float pixelError, float basemapDistance)
{
    if (m_Patches.empty())
        return;
    // This is the finest level that selection may reach. Clamping it to 0 through m_Levels
    // guarantees that the walk down from the root meets it.
    m_MaximumLevel = maxLevel < 0 ? 0 : std::min(m_Levels, maxLevel);
    const float nearClip = camera.GetNear();
    const float tangent = std::tan(camera.GetFov() * 0.5f / 360.0f * 2.0f * 3.14159265f);
    const float height = camera.GetPixelRect().height;
    // The near distance cancels out, leaving height / (2 * pixelError * tangent). With a 90 degree
    // field of view, height 1000 and pixel error 5 the factor is 100, so an error of 2 units
    // covers 5 pixels at distance 200. A larger pixelError gives coarser patches.
    m_DistanceFactor = (nearClip / std::fabs(nearClip * tangent)) / (2.0f * pixelError / height);
    m_CameraPosition = camera.GetPosition();
    m_BasemapDistanceSquared = basemapDistance * basemapDistance;
    SelectVisit(0, 0, m_Levels);
}

// ---- Consistency ----

void TerrainRenderer::EnforceNeighbourConsistency()
{
    if (!m_Patches.empty())
        ConsistencyVisit(m_Patches.back());
}

void TerrainRenderer::ConsistencyVisit(TerrainPatch& patch)
{
    if (patch.state == kPatchNotDrawn)
        return;
    if (patch.state == kPatchSplit)
    {
        for (int child = 0; child < 4; ++child)
            ConsistencyVisit(m_Patches[size_t(ChildIndex(patch, child))]);
        return;
    }
    static const int kOffsets[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    for (const auto& offset : kOffsets)
    {
        TerrainRenderer* owner = nullptr;
        TerrainPatch* neighbour = FindPatch(patch.x + offset[0], patch.y + offset[1], patch.level, &owner);
        // Only an undrawn neighbour can be covered by something coarser. A split one is finer, and
        // its own drawn patches make this check from their side. A root has no parent to look at.
        if (neighbour == nullptr || neighbour->state != kPatchNotDrawn || neighbour->level == owner->m_Levels)
            continue;
        TerrainPatch& parent = owner->GetPatch(neighbour->x / 2, neighbour->y / 2, neighbour->level + 1);
        // An undrawn parent means the ground there is covered at least two levels coarser. Beside
        // a drawn level 0 patch, a drawn level 2 patch is split into four of level 1, which leaves
        // a difference of one.
        if (parent.state == kPatchNotDrawn)
            owner->MakeDrawn(parent);
    }
}

void TerrainRenderer::MakeDrawn(TerrainPatch& patch)
{
    if (patch.level >= m_Levels)
        return;
    TerrainPatch& parent = GetPatch(patch.x / 2, patch.y / 2, patch.level + 1);
    // Works down from the nearest drawn ancestor, splitting one level at a time until the parent
    // itself is drawn.
    if (parent.state == kPatchNotDrawn)
        MakeDrawn(parent);
    // Only a drawn parent can be split here. If it is already split, its children have their
    // states; if no ancestor is drawn, nothing changes.
    if (parent.state != kPatchDrawn)
        return;
    // All four children are drawn together, since they have to cover the whole area of the parent.
    // Selection stopped above them, so their near flag is worked out here.
    for (int child = 0; child < 4; ++child)
    {
        TerrainPatch& c = m_Patches[size_t(ChildIndex(parent, child))];
        c.state = kPatchDrawn;
        SetNear(c, SquaredDistanceTo(c) < m_BasemapDistanceSquared);
        ClearDescendants(c);
    }
    // The new, finer patches may in turn lie beside ones that are too coarse, so splitting can
    // spread outwards, also into linked terrains.
    for (int child = 0; child < 4; ++child)
        ConsistencyVisit(m_Patches[size_t(ChildIndex(parent, child))]);
    parent.state = kPatchSplit;
}

int TerrainRenderer::EdgeMask(const TerrainPatch& patch)
{
    static const int kOffsets[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    int mask = 0;
    for (int side = 0; side < 4; ++side)
    {
        const TerrainPatch* neighbour = FindPatch(patch.x + kOffsets[side][0], patch.y + kOffsets[side][1], patch.level);
        // A bit stays clear only where a coarser patch covers that side; a missing neighbour
        // counts as matching. With only the right side coarser the mask is 1 + 4 + 8 = 13.
        if (neighbour == nullptr || neighbour->state != kPatchNotDrawn)
            mask |= 1 << side;
    }
    return mask;
}

// ---- Drawing ----

void TerrainRenderer::Render(Camera& camera, int layer, bool castShadows, Material* materialTemplate)
{
    if (m_Patches.empty())
        return;
    m_Layer = layer;
    m_Camera = &camera;
    m_CastShadows = castShadows;
    // Fetched once before the walk and kept in members, because DrawPatch uses the same materials
    // for every patch.
    m_PassMaterials = m_SplatMaterials->GetSplatMaterials(materialTemplate, &m_PassCount);
    m_BasemapMaterial = m_SplatMaterials->GetBaseMaterial(materialTemplate);
    RenderVisit(m_Patches.back());
}

void TerrainRenderer::ReleaseChildren(const TerrainPatch& patch)
{
    if (patch.level == 0)
        return;
    for (int child = 0; child < 4; ++child)
    {
        TerrainPatch& c = m_Patches[size_t(ChildIndex(patch, child))];
        // This goes by the previous states, which tell where buffers were in use at the last
        // Render; the current states are already cleared by now.
        if (c.previousState == kPatchNotDrawn)
            continue;
        if (c.previousState == kPatchSplit)
            ReleaseChildren(c);
        else
            ReleasePatchBuffer(c);
        // RenderVisit does not go below a drawn patch, so the reset has to happen here. Otherwise
        // a patch drawn again later would look unchanged and not be rebuilt.
        c.previousState = kPatchNotDrawn;
    }
}

void TerrainRenderer::RenderVisit(TerrainPatch& patch)
{
    if (patch.state == kPatchDrawn)
    {
        const int mask = EdgeMask(patch);
        if (patch.previousState != kPatchDrawn)
        {
            // Must come before the flags are set below, because releasing clears them.
            ReleasePatchBuffer(patch);
            // These bounds stay relative to the terrain, since DrawPatch puts the position into
            // the node's matrix.
            if (TerrainData* data = GetTerrainData())
                patch.localBounds = data->GetHeightmap().GetPatchBounds(patch.x, patch.y, patch.level);
            patch.flags |= kPatchRebuildVertices | kPatchRebuildIndices;
            patch.edgeMask = mask;
        }
        else if (patch.maximumError == kInfinity)
        {
            // With an infinite error the vertices are refilled on every Render, even when the
            // patch was already drawn.
            patch.flags |= kPatchRebuildVertices;
            if (mask != patch.edgeMask)
                patch.flags |= kPatchRebuildIndices;
            patch.edgeMask = mask;
        }
        else if (mask != patch.edgeMask)
        {
            // A change in a neighbour's detail alters only how the edges are joined, so the
            // vertices are kept.
            patch.flags |= kPatchRebuildIndices;
            patch.edgeMask = mask;
        }
        DrawPatch(patch);
        // Detail got coarser here: the buffers of the finer patches drawn last time go back to the
        // free list.
        if (patch.previousState == kPatchSplit)
            ReleaseChildren(patch);
    }
    else if (patch.state == kPatchSplit)
    {
        // Its own buffer is given back before the children are visited, so it is already free for
        // reuse when they are drawn.
        if (patch.previousState == kPatchDrawn)
            ReleasePatchBuffer(patch);
        for (int child = 0; child < 4; ++child)
            RenderVisit(m_Patches[size_t(ChildIndex(patch, child))]);
    }
    else
    {
        if (patch.previousState == kPatchDrawn)
            ReleasePatchBuffer(patch);
        else if (patch.previousState == kPatchSplit)
            ReleaseChildren(patch);
    }
    // Set last, because every comparison above needs the state from the previous Render.
    patch.previousState = patch.state;
}

void TerrainRenderer::DrawPatch(TerrainPatch& patch)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    auto add = [&](Material* material) {
        QuadTreeNodeRenderer* node =
            QuadTreeNodeRenderer::Create(matrix, patch.localBounds, material, m_Layer, m_CastShadows, true, m_Camera);
        // The node keeps pointers to this renderer and the patch, which is why nodes are detached
        // before patches are moved or destroyed.
        node->Setup(this, &patch);
        node->SetLightmapIndex(m_LightmapIndex);
    };
    // A near patch gets one node per splat pass, so three passes give three nodes over the same
    // patch; a distant one gets a single node with the basemap material.
    if ((patch.flags & kPatchNear) != 0)
        for (int pass = 0; pass < m_PassCount; ++pass)
            add(m_PassMaterials[pass]);
    else
        add(m_BasemapMaterial);
}
