// The canvas renderer's state, its dirty bits, the sync into its canvas
// elements, and the stencil copies of a mask's material.
#include "Runtime/Canvas/CanvasRenderer.h"

#include <cstring>
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/GameObjectQueries.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// The order SyncElements refreshes in: bounds use the new vertices, the rect the
// new matrix and bounds, the material the new kind.
const uint16_t kSyncOrder[] = {
    CanvasRenderer::kDirtyPrimaryIndex, CanvasRenderer::kDirtyMatrix,     CanvasRenderer::kDirtyVertices,
    CanvasRenderer::kDirtyBounds,       CanvasRenderer::kDirtyCanvasRect, CanvasRenderer::kDirtyKind,
    CanvasRenderer::kDirtyColor,        CanvasRenderer::kDirtyAlpha,      CanvasRenderer::kDirtyMaterial,
};

Canvas* FindCanvasAbove(Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Canvas*>(FindExactComponentInParents(*gameObject, kClassCanvas)) : nullptr;
}

// Materials are held by instance ID, so each use looks the object up again; an ID that finds
// nothing, or an object of another class, gives null.
Material* ResolveMaterial(int id)
{
    Object* object = DereferencePPtr(id);
    return object != nullptr && IsDerivedFromClassID(object->GetClassID(), kClassMaterial) ? static_cast<Material*>(object)
                                                                                           : nullptr;
}

int NameID(const char* name) { return GetFastPropertyNameID(name); }
}

void MarkCanvasHierarchyForRebuildUpwards(Canvas& canvas)
{
    canvas.GetElementContainer().hierarchyDirty = true;
    for (Canvas* parent = canvas.GetParentCanvas(); parent != nullptr; parent = parent->GetParentCanvas())
    {
        parent->GetElementContainer().hierarchyDirty = true;
        // The test comes after the marking, so the first ancestor that has elements is itself
        // marked before the walk ends.
        if (!parent->GetElementContainer().elements.empty())
            break;
    }
}

CanvasRenderer::CanvasRenderer(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_Color(1.0f, 1.0f, 1.0f, 1.0f)
    , m_Vertices(nullptr)
    , m_VertexCount(0)
    , m_Material(0)
    , m_MaskMaterial(0)
    , m_MaskClosingMaterial(0)
    , m_Texture(0)
    , m_DirtyFlags(0)
    , m_IsMask(false)
    , m_Canvas(nullptr)
    , m_RetiredVertices(nullptr)
{
}

CanvasRenderer::~CanvasRenderer()
{
    if (m_FirstSlot.container != nullptr)
        m_FirstSlot.container->RemoveSlot(m_FirstSlot);
    if (m_SecondSlot.container != nullptr)
        m_SecondSlot.container->RemoveSlot(m_SecondSlot);
    // Clear raises dirty bits and so files this renderer with the manager again; the removal below
    // has to come after it, or the manager would keep a pointer to a destroyed renderer.
    Clear();
    ReleaseMaskMaterials();
    // Clear may have parked the vertex array instead of freeing it, and no later sync will come to
    // release it.
    ReleaseRetiredVertices();
    if (CanvasManager* manager = GetCanvasManager())
        manager->RemoveDirtyRenderer(m_Canvas, *this);
}

// Transfers nothing of its own, so colour, vertices, material and mask flag are not saved and have
// to be set again after a load.
template<class TransferFunction>
void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(CanvasRenderer)
IMPLEMENT_ENGINE_CLASS(CanvasRenderer)

void CanvasRenderer::InitializeClass()
{
    RegisterMessageCallback(
        kClassCanvasRenderer, kOnTransformChanged,
        [](void* receiver, int, MessageArgs& args) {
            static_cast<CanvasRenderer*>(static_cast<Object*>(receiver))->OnTransformChanged(static_cast<int>(args.data));
        },
        kMessageParamInt);
    RegisterMessageCallback(
        kClassCanvasRenderer, kOnCanvasGroupChanged,
        [](void* receiver, int, MessageArgs&) {
            static_cast<CanvasRenderer*>(static_cast<Object*>(receiver))->OnCanvasGroupChanged();
        },
        kMessageParamNone);
}

void CanvasRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    // Asks for a rebuild only for an active renderer without a first slot; a load from disk is
    // left out here.
    if (gameObject == nullptr || !gameObject->IsActive() || m_FirstSlot.container != nullptr || (mode & kDidLoadFromDisk) != 0)
        return;
    if (Canvas* canvas = FindCanvasAbove(*this))
        MarkCanvasHierarchyForRebuildUpwards(*canvas);
}

void CanvasRenderer::CheckConsistency()
{
    if (m_FirstSlot.container != nullptr)
        m_FirstSlot.container->hierarchyDirty = true;
}

void CanvasRenderer::AddDirty(uint16_t bits)
{
    m_DirtyFlags |= bits;
    if (CanvasManager* manager = GetCanvasManager())
        manager->AddDirtyRenderer(m_Canvas, *this);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    AddDirty(kDirtyColor);
}

void CanvasRenderer::ReleaseRetiredVertices()
{
    NORVA_FREE(GetMemoryLabel(), m_RetiredVertices);
    m_RetiredVertices = nullptr;
}

// Leaves m_Vertices null but does not touch m_VertexCount, so the caller must set the count to
// match.
void CanvasRenderer::ReleaseVertices()
{
    // An element may still name the array until this renderer's next sync; the
    // array waits for that sync instead of being freed under it.
    // Once one array waits, the elements name that one and no element has seen
    // the current one.
    const bool elementMayReadIt = m_FirstSlot.container != nullptr || m_SecondSlot.container != nullptr;
    // Say the elements name array A, and B and then C, each of another length, are set before the
    // next sync: A is parked, B is freed at once, and C is current when the sync releases A.
    if (elementMayReadIt && m_RetiredVertices == nullptr)
        m_RetiredVertices = m_Vertices;
    else
        NORVA_FREE(GetMemoryLabel(), m_Vertices);
    m_Vertices = nullptr;
}

void CanvasRenderer::SetVertices(const UIVertex* vertices, int count)
{
    if (count < 0)
        count = 0;
    // An unchanged count reuses the array in place, so the elements' pointers stay valid; only a
    // new length goes through ReleaseVertices.
    if (count != m_VertexCount)
    {
        ReleaseVertices();
        m_Vertices = count > 0
                         ? static_cast<UIVertex*>(NORVA_MALLOC_ALIGNED(GetMemoryLabel(), size_t(count) * sizeof(UIVertex), 16))
                         : nullptr;
        m_VertexCount = count;
    }
    if (m_Vertices != nullptr && vertices != nullptr)
        std::memcpy(m_Vertices, vertices, size_t(count) * sizeof(UIVertex));
    AddDirty(kDirtyVertices | kDirtyBounds | kDirtyCanvasRect);
}

void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    const int materialID = material != nullptr ? material->GetInstanceID() : 0;
    const int textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    const bool materialChanged = materialID != m_Material;
    const bool textureChanged = textureID != m_Texture;
    m_Material = materialID;
    if (materialChanged)
    {
        // The old copies go before new ones are made, because CreateMaskMaterials overwrites the
        // IDs by which they are found. A change of texture alone keeps them.
        ReleaseMaskMaterials();
        if (m_IsMask)
            CreateMaskMaterials();
    }
    m_Texture = textureID;
    if (materialChanged || textureChanged)
        AddDirty(kDirtyMaterial);
}

Material* CanvasRenderer::GetMaterial() const { return ResolveMaterial(m_Material); }

void CanvasRenderer::SetIsMask(bool isMask)
{
    if (isMask == m_IsMask)
        return;
    m_IsMask = isMask;
    if (isMask)
        CreateMaskMaterials();
    else
        ReleaseMaskMaterials();
    // Marks a placed renderer's container for a rebuild, since a mask also uses a closing element.
    // OnTransformChanged returns early once that mark is set, so the material bit has to be raised
    // separately below.
    OnTransformChanged(kSiblingOrderChanged);
    AddDirty(kDirtyMaterial);
}

void CanvasRenderer::Clear()
{
    if (m_VertexCount != 0)
    {
        ReleaseVertices();
        m_VertexCount = 0;
    }
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    const int oldMaterial = m_Material;
    m_Material = 0;
    if (oldMaterial != 0)
        ReleaseMaskMaterials();
    m_Texture = 0;
    // kSyncWhileInactive lets the sync through for an inactive object, so its elements let go of
    // the old vertices too.
    AddDirty(kSyncWhileInactive | kDirtyColor | kDirtyVertices | kDirtyMaterial | kDirtyBounds | kDirtyCanvasRect);
}

Canvas* CanvasRenderer::RegisterWithCanvas(CanvasRenderer& renderer, Canvas& canvas, int kind)
{
    // Looks the canvas up again: when the one found is not the canvas passed in, no element is
    // added, and the returned pointer tells the caller which canvas the renderer belongs to.
    renderer.m_Canvas = FindCanvasAbove(renderer);
    if (renderer.m_Canvas == &canvas)
    {
        CanvasRendererSlot& slot = kind == kCanvasElementClosing ? renderer.m_SecondSlot : renderer.m_FirstSlot;
        canvas.GetElementContainer().AddElement(slot);
        // A new element holds none of the renderer's state yet, so all of it is marked for
        // copying.
        renderer.AddDirty(kDirtyAll);
    }
    return renderer.m_Canvas;
}

// Writes one kind of state into one element and reads earlier results back from the element
// itself, which is why the bits must be handled in kSyncOrder.
void CanvasRenderer::RefreshElement(CanvasRendererSlot& slot, bool second, uint16_t bit, float alpha)
{
    CanvasElementContainer& container = *slot.container;
    CanvasElement& e = container.elements[size_t(slot.elementIndex)];
    switch (bit)
    {
    case kDirtyPrimaryIndex:
        // A closing element refers back to the first slot's element, or to -1 when there is none;
        // any other element refers to itself.
        e.primaryIndex = !second ? slot.elementIndex : (m_FirstSlot.container != nullptr ? m_FirstSlot.elementIndex : -1);
        break;
    case kDirtyMatrix:
    {
        Matrix4x4f local;
        static_cast<Transform*>(GetGameObject().QueryTransform())->CalculateTransformMatrix(local);
        // The product takes a vertex from the renderer's local space through world space into
        // canvas space.
        MultiplyMatrices3x4(container.worldToCanvas, local, e.matrix);
        break;
    }
    case kDirtyVertices:
        // The element shares the renderer's array and owns no copy, which is why ReleaseVertices
        // may have to keep an old array alive.
        e.vertices = m_Vertices;
        e.vertexCount = m_VertexCount;
        break;
    case kDirtyBounds:
        // Starts inverted so that the first vertex sets both corners; with no vertices it stays
        // inverted.
        e.boundsMin = Vector3f(CanvasElement::kInfinity, CanvasElement::kInfinity, CanvasElement::kInfinity);
        e.boundsMax = Vector3f(-CanvasElement::kInfinity, -CanvasElement::kInfinity, -CanvasElement::kInfinity);
        for (int i = 0; i < e.vertexCount; ++i)
        {
            const Vector3f& p = e.vertices[i].position;
            e.boundsMin = Vector3f(std::min(e.boundsMin.x, p.x), std::min(e.boundsMin.y, p.y), std::min(e.boundsMin.z, p.z));
            e.boundsMax = Vector3f(std::max(e.boundsMax.x, p.x), std::max(e.boundsMax.y, p.y), std::max(e.boundsMax.z, p.z));
        }
        break;
    case kDirtyCanvasRect:
    {
        // Bounds from (0, 0) to (10, 20) give centre (5, 10) and half size (5, 10); under an
        // identity matrix the rect is x 0, y 0, width 10, height 20. Depth is dropped.
        const AABB box = TransformAABB(AABB((e.boundsMin + e.boundsMax) * 0.5f, (e.boundsMax - e.boundsMin) * 0.5f), e.matrix);
        const Vector3f& p = box.m_Center;
        const Vector3f& q = box.m_Extent;
        e.canvasRect = Rectf(p.x - q.x, p.y - q.y, (p.x + q.x) - (p.x - q.x), (p.y + q.y) - (p.y - q.y));
        break;
    }
    case kDirtyKind:
        e.kind = second ? kCanvasElementClosing : (m_IsMask ? kCanvasElementMask : kCanvasElementPlain);
        break;
    case kDirtyColor:
        e.color = m_Color;
        break;
    case kDirtyAlpha:
        e.alpha = alpha;
        break;
    case kDirtyMaterial:
        e.material = e.kind == kCanvasElementClosing ? m_MaskClosingMaterial
                                                     : (e.kind == kCanvasElementMask ? m_MaskMaterial : m_Material);
        e.texture = m_Texture;
        break;
    }
    container.batchesDirty = true;
}

void CanvasRenderer::SyncElements()
{
    // The early returns keep the bits, so changes made before placement or while inactive are
    // copied by a later sync.
    if (m_DirtyFlags == 0 || (m_FirstSlot.container == nullptr && m_SecondSlot.container == nullptr))
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if ((gameObject == nullptr || !gameObject->IsActive()) && (m_DirtyFlags & kSyncWhileInactive) == 0)
        return;
    // Alpha is computed once for both slots. The default of 1 is not written to an element,
    // because RefreshElement uses alpha only for the bit tested here.
    float alpha = 1.0f;
    if ((m_DirtyFlags & kDirtyAlpha) != 0)
    {
        Transform* stop = m_Canvas != nullptr ? static_cast<Transform*>(m_Canvas->GetGameObject().QueryTransform()) : nullptr;
        alpha = CalculateCanvasGroupAlpha(static_cast<Transform*>(gameObject->QueryTransform()), stop, 1.0f);
    }
    for (uint16_t bit : kSyncOrder)
    {
        if ((m_DirtyFlags & bit) == 0)
            continue;
        if (m_FirstSlot.container != nullptr)
            RefreshElement(m_FirstSlot, false, bit, alpha);
        if (m_SecondSlot.container != nullptr)
            RefreshElement(m_SecondSlot, true, bit, alpha);
    }
    m_DirtyFlags = 0;
    // Every element now names the current array.
    ReleaseRetiredVertices();
}

void CanvasRenderer::OnTransformChanged(int mask)
{
    CanvasManager* manager = GetCanvasManager();
    if ((mask & kParentChanged) != 0)
    {
        // The manager files renderers by canvas, so the removal must use the old m_Canvas before
        // it is looked up again.
        if (manager != nullptr)
            manager->RemoveDirtyRenderer(m_Canvas, *this);
        m_Canvas = FindCanvasAbove(*this);
        if (m_Canvas != nullptr)
        {
            MarkCanvasHierarchyForRebuildUpwards(*m_Canvas);
            // The element still sits in another canvas's container, which needs a rebuild of its
            // own as well.
            if (m_FirstSlot.container != nullptr && m_FirstSlot.container != &m_Canvas->GetElementContainer())
                m_FirstSlot.container->hierarchyDirty = true;
        }
        else if (m_FirstSlot.container != nullptr)
            m_FirstSlot.container->hierarchyDirty = true;
    }
    if ((mask & kSiblingOrderChanged) != 0 && m_FirstSlot.container != nullptr)
        m_FirstSlot.container->hierarchyDirty = true;
    // On a pixel-perfect canvas outside world mode, a move can change how edges snap, so listeners
    // are told even though the size may be the same.
    if ((mask & (kPositionChanged | kRotationChanged | kScaleChanged)) != 0 && m_Canvas != nullptr &&
        m_Canvas->GetRenderMode() != kRenderModeWorld && m_Canvas->GetPixelPerfect())
    {
        MessageArgs args;
        SendMessageAny(kOnRectTransformDimensionsChange, args);
    }
    // The pending rebuild goes through RegisterWithCanvas, which raises every copy bit, so raising
    // some of them here is not needed.
    if (m_FirstSlot.container != nullptr && m_FirstSlot.container->hierarchyDirty)
        return;
    AddDirty(kDirtyPrimaryIndex | kDirtyAlpha | kDirtyKind | kDirtyMatrix | kDirtyCanvasRect);
}

void CanvasRenderer::CreateMaskMaterials()
{
    Material* source = ResolveMaterial(m_Material);
    if (source == nullptr)
        return;
    const int stencil = NameID("_Stencil"), stencilOp = NameID("_StencilOp"), readMask = NameID("_StencilReadMask"),
              writeMask = NameID("_StencilWriteMask"), colorMask = NameID("_ColorMask");
    const bool hasStencil = source->HasProperty(stencil);
    const float stencilValue = hasStencil ? source->GetFloat(stencil) : 0.0f;
    const int s = int(stencilValue);
    // With _Stencil 1, bit is 2 and level is 3: the mask copy reads through 1 and writes bit 2
    // with reference 3, which leaves the enclosing level's bit alone. The closing copy reads
    // through 3 and writes bit 2. With _Stencil 0, bit and level are both 1.
    const float bit = float(1 << s), level = float(s | (1 << s));
    const bool hasReadMask = hasStencil && source->HasProperty(readMask);
    const bool hasWriteMask = hasStencil && source->HasProperty(writeMask);

    Material* mask = Material::CreateCopy(*source, 13);
    if (source->HasProperty(stencilOp))
        mask->SetFloat(stencilOp, 2.0f);
    if (hasReadMask)
        mask->SetFloat(readMask, stencilValue);
    if (hasWriteMask)
        mask->SetFloat(writeMask, bit);
    if (hasStencil)
        mask->SetFloat(stencil, level);
    m_MaskMaterial = mask->GetInstanceID();

    // Copied from the source again, not from the mask copy, so the mask's settings do not carry
    // over.
    Material* closing = Material::CreateCopy(*source, 13);
    closing->SetFloat(stencilOp, 1.0f);
    closing->SetFloat(colorMask, 0.0f);
    if (hasReadMask)
        closing->SetFloat(readMask, level);
    if (hasWriteMask)
        closing->SetFloat(writeMask, bit);
    if (hasStencil)
        closing->SetFloat(stencil, level);
    m_MaskClosingMaterial = closing->GetInstanceID();
}

void CanvasRenderer::ReleaseMaskMaterials()
{
    // Zeroing each ID keeps a destroyed copy from being looked up again and leaves a repeated call
    // nothing to destroy.
    for (int* id : {&m_MaskMaterial, &m_MaskClosingMaterial})
    {
        if (Material* material = ResolveMaterial(*id))
            DestroyObjectHighLevel(material, false);
        *id = 0;
    }
}
