// The drawing side of a canvas: the element container, the rebuild of the
// element list with mask and nested-canvas elements, renderer depths, the
// batch updates and bounds, and the two ways batches reach the screen
// (submitted to the cameras, or drawn over the screen).
#include "Runtime/Canvas/Canvas.h"

#include <algorithm>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Canvas/RectTransform.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scene/GameObjectQueries.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
Transform* TransformOf(Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
}

// The walk starts at the parent, so a transform is not its own ancestor, and a null transform
// gives false.
bool IsAncestorOf(Transform* ancestor, Transform* transform)
{
    for (Transform* level = transform != nullptr ? transform->GetParent() : nullptr; level != nullptr; level = level->GetParent())
        if (level == ancestor)
            return true;
    return false;
}

// The class check makes the cast valid: an id of nothing, or of another class, gives null, and
// DrawBatch skips such a draw.
Material* ResolveMaterial(int id)
{
    Object* object = DereferencePPtr(id);
    return object != nullptr && IsDerivedFromClassID(object->GetClassID(), kClassMaterial) ? static_cast<Material*>(object)
                                                                                           : nullptr;
}

// Placed canvases in order of their place; those without a place after them.
bool CompareNestedCanvases(Canvas* a, Canvas* b, bool overlay)
{
    if (!overlay && a->GetSortingLayerValue() != b->GetSortingLayerValue())
        return a->GetSortingLayerValue() < b->GetSortingLayerValue();
    if (a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    const float ia = a->GetOrderIndex(), ib = b->GetOrderIndex();
    // -1 means RebuildElements gave the canvas no place. Of places 2 and -1 the 2 comes first;
    // with -1 on both sides neither does, which keeps the comparison a strict ordering for
    // std::sort.
    if (ia == -1.0f || ib == -1.0f)
        return ia != -1.0f && ib == -1.0f;
    return ia < ib;
}

// Depths in draw order: each slot in its container's order, a nested canvas's
// slots where its placeholder stands.
void NumberRendererDepths(Canvas& canvas, int& counter)
{
    const std::vector<Canvas*>& nested = canvas.GetNestedCanvases();
    size_t next = 0;
    int j = 0;
    for (CanvasRendererSlot* slot : canvas.GetElementContainer().slots)
    {
        if (slot != nullptr)
        {
            // A placeholder takes up an element but no slot, so a slot whose elementIndex is ahead
            // of j has nested canvases before it. With a renderer at element 0, a placeholder at 1
            // and a renderer at 2, the second slot meets j = 1, numbers the nested canvas first
            // and then takes the next depth.
            while (slot->elementIndex > j && next < nested.size())
            {
                NumberRendererDepths(*nested[next++], counter);
                ++j;
            }
            slot->depth = counter++;
        }
        // A null slot still counts, since RemoveSlot leaves its element in place.
        ++j;
    }
    // Nested canvases whose placeholder follows the last slot, or that have none, are numbered at
    // the end.
    while (next < nested.size())
        NumberRendererDepths(*nested[next++], counter);
}

// Sorting comes from the nearest canvas, going up from this one, that overrides it, or from the
// topmost canvas if none does.
uint32_t SortingWordOf(Canvas& canvas)
{
    Canvas* sorting = &canvas;
    while (sorting->GetParentCanvas() != nullptr && !sorting->GetOverrideSorting())
        sorting = sorting->GetParentCanvas();
    const int16_t layer =
        sorting->GetSortingLayerID() == 0 ? 0 : int16_t(GetSortingLayerValueFromUniqueID(sorting->GetSortingLayerID()));
    // Order in the upper 16 bits, layer in the lower: order 3 with layer 2 gives 0x00030002. The
    // cast to uint16_t keeps the sign of a negative layer out of the order, so layer -1 gives
    // 0x0003FFFF.
    return (uint32_t(uint16_t(sorting->GetSortingOrder())) << 16) | uint16_t(layer);
}

struct SubmitContext
{
    Camera* camera;
    // Points at the caller's counter, so numbering runs on from one canvas to the next.
    int* counter;
    Matrix4x4f rootMatrix;
    AABB bounds;
};

struct OverlayContext
{
    Matrix4x4f projection;
};
}

// ---- Element container ----

void CanvasElementContainer::AddElement(CanvasRendererSlot& slot)
{
    // Two indices are needed because placeholders enter elements without a slot: after a renderer
    // and a placeholder, the next slot gets elementIndex 2 but slotIndex 1.
    slot.container = this;
    slot.elementIndex = int(elements.size());
    slot.slotIndex = int(slots.size());
    elements.emplace_back();
    CanvasElement& e = elements.back();
    e.canvasRect = Rectf();
    e.alpha = 1.0f;
    slots.push_back(&slot);
    SetDirty();
}

void CanvasElementContainer::RemoveSlot(CanvasRendererSlot& slot)
{
    if (slot.container != nullptr)
    {
        // The entry becomes null instead of being erased, so the slotIndex of later slots stays
        // right. This runs before Reset because it reads the slot's own container and index.
        if (slot.slotIndex >= 0 && size_t(slot.slotIndex) < slot.container->slots.size())
            slot.container->slots[size_t(slot.slotIndex)] = nullptr;
        slot.Reset();
    }
    SetDirty();
}

void CanvasElementContainer::Clear(bool releaseStorage)
{
    // A slot that has since joined another container is left alone, so clearing this one can't
    // detach it there.
    for (CanvasRendererSlot* slot : slots)
        if (slot != nullptr && slot->container == this)
            slot->Reset();
    slots.clear();
    elements.clear();
    if (releaseStorage)
    {
        slots.shrink_to_fit();
        elements.shrink_to_fit();
    }
}

// ---- Rebuild ----

void Canvas::AddNestedCanvasElement(Canvas& nested, CanvasElement& e)
{
    Transform* transform = TransformOf(nested);
    Matrix4x4f world;
    transform->CalculateTransformMatrix(world);
    MultiplyMatrices3x4(m_Elements.worldToCanvas, world, e.matrix);
    Rectf r;
    if (IsDerivedFromClassID(transform->GetClassID(), kClassRectTransform))
        r = static_cast<RectTransform*>(transform)->GetRect();
    // A negative width or height is turned round here: x = 10 with width -4 gives 6 to 10.
    e.boundsMin = Vector3f(std::min(r.x, r.x + r.width), std::min(r.y, r.y + r.height), 0.0f);
    e.boundsMax = Vector3f(std::max(r.x, r.x + r.width), std::max(r.y, r.y + r.height), 0.0f);
    Vector3f lo(CanvasElement::kInfinity, CanvasElement::kInfinity, CanvasElement::kInfinity);
    Vector3f hi(-CanvasElement::kInfinity, -CanvasElement::kInfinity, -CanvasElement::kInfinity);
    // Bits 0, 1 and 2 of the corner number pick max over min for x, y and z, so corner 5 is max x,
    // min y, max z. Two opposite corners would not be enough once the matrix rotates.
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f p((corner & 1) ? e.boundsMax.x : e.boundsMin.x, (corner & 2) ? e.boundsMax.y : e.boundsMin.y,
                         (corner & 4) ? e.boundsMax.z : e.boundsMin.z);
        const Vector3f q = e.matrix.MultiplyPoint3(p);
        lo = Vector3f(std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z));
        hi = Vector3f(std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z));
    }
    e.canvasRect = Rectf(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    e.vertexCount = 0;
    e.vertices = nullptr;
    e.material = e.texture = 0;
    e.primaryIndex = 0;
    e.nestedCanvas = true;
}

void Canvas::RebuildElements()
{
    std::vector<Component*> renderers;
    if (GameObject* gameObject = GetGameObjectPtr())
        GetExactComponentsInChildren(*gameObject, kClassCanvasRenderer, renderers);
    m_Elements.Clear(false);
    // Places are reset before the walk, because -1 is how the loop below tells that a nested
    // canvas has no placeholder yet.
    for (Canvas* nested : m_NestedCanvases)
        nested->m_OrderIndex = -1.0f;
    int n = 0;
    // Masks whose subtree the walk is still inside, outermost first. This relies on parents coming
    // before their children in renderers.
    std::vector<CanvasRenderer*> openMasks;
    for (Component* component : renderers)
    {
        CanvasRenderer& e = *static_cast<CanvasRenderer*>(component);
        Transform* transform = TransformOf(e);
        // Leaving a mask's subtree registers the mask again as closing. For mask M with children A
        // and B and a sibling C, the calls run M, A, B, M closing, C. The loop can stop at the
        // first ancestor, since masks lower on the stack enclose it.
        while (!openMasks.empty())
        {
            CanvasRenderer* top = openMasks.back();
            if (IsAncestorOf(TransformOf(*top), transform))
                break;
            CanvasRenderer::RegisterWithCanvas(*top, *this, kCanvasElementClosing);
            openMasks.pop_back();
        }
        if (e.GetIsMask())
            openMasks.push_back(&e);
        Canvas* taker = CanvasRenderer::RegisterWithCanvas(e, *this, e.GetIsMask() ? kCanvasElementMask : kCanvasElementPlain);
        if (taker == nullptr || taker == this)
            continue;
        // Climbs to the direct child of this canvas: if the taker is two levels down, the
        // placeholder belongs to the canvas between them.
        Canvas* nested = taker;
        while (nested != nullptr && nested->m_ParentCanvas != this)
            nested = nested->m_ParentCanvas;
        // One placeholder per nested canvas, placed at the first renderer found in it.
        if (nested == nullptr || nested->m_OrderIndex != -1.0f)
            continue;
        m_Elements.elements.emplace_back();
        AddNestedCanvasElement(*nested, m_Elements.elements.back());
        nested->m_OrderIndex = float(n++);
    }
    while (!openMasks.empty())
    {
        CanvasRenderer::RegisterWithCanvas(*openMasks.back(), *this, kCanvasElementClosing);
        openMasks.pop_back();
    }
    // Must precede the numbering, which takes nested canvases by their position in the list.
    SortNestedCanvases();
    // Depths run through the whole sorting group, so a change in one canvas renumbers from the top
    // of its group.
    Canvas* sortingRoot = this;
    while (sortingRoot->m_ParentCanvas != nullptr && !sortingRoot->m_OverrideSorting)
        sortingRoot = sortingRoot->m_ParentCanvas;
    int counter = 0;
    NumberRendererDepths(*sortingRoot, counter);
    m_Elements.batchesDirty = true;
    m_Elements.hierarchyDirty = false;
}

void Canvas::SortNestedCanvases()
{
    const bool overlay = GetRenderMode() == kRenderModeOverlay;
    std::sort(m_NestedCanvases.begin(), m_NestedCanvases.end(),
              [overlay](Canvas* a, Canvas* b) { return CompareNestedCanvases(a, b, overlay); });
}

// ---- Batches and bounds ----

bool Canvas::UpdateBatches()
{
    const float alpha = GetCanvasAlpha();
    if (m_Elements.hierarchyDirty)
        RebuildElements();
    // Runs after the rebuild, so that renderers sync into the elements now in place, and before
    // the batches are built from them.
    if (CanvasManager* manager = GetCanvasManager())
        manager->FlushDirtyRenderers(this);
    if (m_Elements.batchesDirty)
    {
        // With alpha at zero or below, the batches are built from no elements, so the canvas
        // itself draws nothing.
        const int count = alpha > 0.0f ? int(m_Elements.elements.size()) : 0;
        BuildCanvasBatches(m_Elements.elements.data(), count, alpha, m_Batches);
        m_Elements.batchesDirty = false;
        // The cached bounds of parent canvases take in this canvas's, so they go stale too.
        MarkBoundsDirtyUpwards();
    }
    size_t draws = 0;
    for (const auto& [index, batch] : m_Batches)
        draws += batch.materials.size();
    return draws > 0;
}

AABB Canvas::GetCanvasBounds()
{
    if (m_BoundsDirty)
    {
        Vector3f lo(CanvasElement::kInfinity, CanvasElement::kInfinity, CanvasElement::kInfinity);
        Vector3f hi(-CanvasElement::kInfinity, -CanvasElement::kInfinity, -CanvasElement::kInfinity);
        auto take = [&](const AABB& box) {
            const Vector3f a = box.m_Center - box.m_Extent, b = box.m_Center + box.m_Extent;
            lo = Vector3f(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
            hi = Vector3f(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
        };
        for (const auto& [index, batch] : m_Batches)
            take(GetCanvasBatchBounds(batch));
        for (Canvas* nested : m_NestedCanvases)
            take(nested->GetCanvasBounds());
        m_BoundsMin = lo;
        m_BoundsMax = hi;
        m_BoundsDirty = false;
    }
    // Still inverted when there were no batches or nested canvases, as lo starts at +kInfinity and
    // hi at -kInfinity.
    if (m_BoundsMin.x > m_BoundsMax.x)
        return AABB::zero;
    return AABB((m_BoundsMin + m_BoundsMax) * 0.5f, (m_BoundsMax - m_BoundsMin) * 0.5f);
}

// ---- Drawing ----

void Canvas::ForEachDraw(void (*draw)(Canvas& canvas, const CanvasBatch& batch, int index, void* user), void* user)
{
    const bool hasDraws = UpdateBatches();
    if (!hasDraws && m_NestedCanvases.empty())
        return;
    // A copy: a nested canvas's own update may re-sort this list.
    const std::vector<Canvas*> nested = m_NestedCanvases;
    size_t next = 0;
    if (!hasDraws)
    {
        // Without draws of its own the canvas has no marks to place the nested ones by, so they go
        // in list order.
        for (Canvas* child : nested)
            child->ForEachDraw(draw, user);
        return;
    }
    for (const auto& [index, batch] : m_Batches)
        for (size_t i = 0; i < batch.materials.size(); ++i)
        {
            // A marked entry stands for the next nested canvas, which draws completely at that
            // point: own, mark, own gives entry 0, the nested canvas, then entry 2. The index
            // still counts the mark.
            if (batch.nestedCanvasMarks[i] != 0 && next < nested.size())
                nested[next++]->ForEachDraw(draw, user);
            else
                draw(*this, batch, int(i), user);
        }
}

void Canvas::SubmitCanvas(Camera* camera, int& counter)
{
    SubmitContext context{camera, &counter, Matrix4x4f(), AABB::zero};
    Canvas& root = GetRootCanvas();
    if (Transform* rootTransform = TransformOf(root))
        rootTransform->CalculateTransformMatrix(context.rootMatrix);
    ForEachDraw(
        [](Canvas& canvas, const CanvasBatch& batch, int i, void* user) {
            // The counter goes up before use, so from 0 the first draw gets 1; after 65535 it
            // wraps to 0.
            SubmitContext& c = *static_cast<SubmitContext*>(user);
            *c.counter = int(uint16_t(*c.counter + 1));
            // These bounds cover the nested canvases too, and each draw carries them whole rather
            // than those of its own batch.
            const AABB bounds = canvas.GetRootCanvas().GetCanvasBounds();
            const int layer = int(canvas.GetGameObject().GetLayer());
            MeshIntermediateRendererWithDistanceSortingOrder* renderer = AddMeshIntermediateRendererWithDistanceSortingOrder(
                c.rootMatrix, batch.mesh, *c.counter, bounds, ResolveMaterial(batch.materials[size_t(i)]), layer, false, false, i,
                c.camera);
            if (const MaterialPropertyBlock* block = batch.propertyBlocks[size_t(i)])
                renderer->SetPropertyBlock(*block);
            renderer->SetSortingWord(SortingWordOf(canvas));
        },
        &context);
}

Matrix4x4f Canvas::GetOverlayMatrix()
{
    const ScreenManager& screen = GetScreenManager();
    Matrix4x4f projection;
    // Maps screen pixels to clip space: at 1920 by 1080, the point (960, 540) lands in the middle.
    projection.SetOrtho(0.0f, float(screen.GetWidth()), 0.0f, float(screen.GetHeight()), -1000.0f, 1000.0f);
    Matrix4x4f root;
    if (Transform* rootTransform = TransformOf(GetRootCanvas()))
        rootTransform->CalculateTransformMatrix(root);
    projection *= root;
    return projection;
}

void Canvas::RenderOverlay()
{
    GfxDevice& device = GetGfxDevice();
    device.SetSRGBWrite(GetActiveColorSpace() == 1);
    ForEachDraw(
        [](Canvas& canvas, const CanvasBatch& batch, int i, void*) {
            GfxDevice& d = GetGfxDevice();
            // The root transform is already in this matrix, which is why world and view are
            // identity.
            d.SetProjectionMatrix(canvas.GetOverlayMatrix());
            const Matrix4x4f identity;
            d.SetWorldMatrix(identity);
            d.SetViewMatrix(identity);
            canvas.DrawBatch(batch, i);
        },
        nullptr);
    device.SetSRGBWrite(false);
}

void Canvas::DrawBatch(const CanvasBatch& batch, int index)
{
    Material* material = ResolveMaterial(batch.materials[size_t(index)]);
    if (material == nullptr || batch.mesh == nullptr)
        return;
    const MaterialPropertyBlock* block = batch.propertyBlocks[size_t(index)];
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        const ShaderChannelBinding* channels = material->SetPass(pass);
        if (channels == nullptr)
            continue;
        if (block != nullptr)
        {
            // Applied for each pass, after SetPass and before the draw that uses the values.
            GfxMaterialProperties properties;
            block->FillGfxProperties(properties);
            GetGfxDevice().SetMaterialProperties(properties);
        }
        DrawMeshRaw(*channels, *batch.mesh, index);
    }
}
