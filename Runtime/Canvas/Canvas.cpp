// The canvas component: render mode, camera, scale and sorting through the root
// canvas, the place of a canvas among the manager's canvases or in its parent's
// nested list, the drive of screen-space canvases' rect transforms, and the
// alpha of canvas groups.
#include "Runtime/Canvas/Canvas.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Canvas/RectTransform.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderBindings.h"

namespace
{
// Keeps each canvas in its place in the canvas tree and fits screen-space canvases to the screen
// or camera. An active canvas is listed either with the manager (no parent, or sorting overridden)
// or in its parent's nested list, and hierarchy messages move it between the two. Mode, camera and
// scale are read from and written to the root canvas, so a change on a nested canvas affects the
// whole tree. Changes mark elements, batches or bounds dirty instead of rebuilding them on the
// spot. Canvas group alpha is multiplied on the way up the transforms.
Transform* TransformOf(Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
}

// The class ID is checked before the cast because a game object may carry a plain Transform;
// callers get null then and skip the layout work.
RectTransform* RectTransformOf(Component& component)
{
    Transform* transform = TransformOf(component);
    return transform != nullptr && IsDerivedFromClassID(transform->GetClassID(), kClassRectTransform)
               ? static_cast<RectTransform*>(transform)
               : nullptr;
}

void BroadcastFrom(Component& component, const MessageDescriptor& message)
{
    if (Transform* transform = TransformOf(component))
    {
        MessageArgs args;
        transform->BroadcastMessageAny(message, args);
    }
}

PPtr<Material> g_DefaultMaterial;
PPtr<Material> g_DefaultTextMaterial;

// The material is created on first use and remembered through a PPtr. If it has been destroyed
// since, Resolve gives null and a new one is made, so callers should ask again rather than keep
// the pointer.
Material* DefaultMaterial(PPtr<Material>& kept, const char* shaderName, const char* name)
{
    if (Material* material = kept.Resolve())
        return material;
    Material* material = Material::CreateMaterial(FindShaderByName(shaderName), 13);
    material->SetName(name);
    kept = PPtr<Material>(material);
    return material;
}
}

// The bounds start inverted, minimum at +infinity and maximum at -infinity, so that the first
// point merged in sets both. They are also marked dirty, since the inverted box is no usable
// result.
Canvas::Canvas(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_RenderMode(kRenderModeWorld)
    , m_ParentCanvas(nullptr)
    , m_OrderIndex(-1.0f)
    , m_ScaleFactor(1.0f)
    , m_ReferencePixelsPerUnit(100.0f)
    , m_PixelPerfect(false)
    , m_OverridePixelPerfect(false)
    , m_ReceivesEvents(true)
    , m_OverrideSorting(false)
    , m_PlaneDistance(100.0f)
    , m_SortingLayerID(0)
    , m_SortingOrder(0)
    , m_SortingLayerValue(0)
    , m_BoundsMin(CanvasElement::kInfinity, CanvasElement::kInfinity, CanvasElement::kInfinity)
    , m_BoundsMax(-CanvasElement::kInfinity, -CanvasElement::kInfinity, -CanvasElement::kInfinity)
    , m_BoundsDirty(true)
{
}

Canvas::~Canvas()
{
    ClearCanvasBatches(m_Batches);
    m_Elements.Clear(true);
}

// The scale factor, the reference pixels per unit and the sorting layer value are not transferred.
// The layer value is derived again from the layer ID in AwakeFromLoad.
template<class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera", 0x800);
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    // The run of bools is closed with an align so that the wider sorting fields after it start on
    // an aligned offset.
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
}

IMPLEMENT_OBJECT_SERIALIZE(Canvas)
IMPLEMENT_ENGINE_CLASS(Canvas)

void Canvas::InitializeClass()
{
    RegisterMessageCallback(
        kClassCanvas, kOnTransformChanged,
        [](void* receiver, int, MessageArgs& args) {
            // The receiver arrives as a void pointer to an Object, so it is cast back to Object
            // first; a direct cast to Canvas would skip the base-to-derived adjustment.
            static_cast<Canvas*>(static_cast<Object*>(receiver))->OnTransformChanged(static_cast<int>(args.data));
        },
        kMessageParamInt);
    RegisterMessageCallback(
        kClassCanvas, kOnCanvasHierarchyChanged,
        [](void* receiver, int, MessageArgs&) {
            static_cast<Canvas*>(static_cast<Object*>(receiver))->OnCanvasHierarchyChanged();
        },
        kMessageParamNone);
}

// ---- Effective values ----

Canvas& Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

Camera* Canvas::GetCamera() { return GetRootCanvas().m_Camera.Resolve(); }

// The camera is resolved on each call, so a canvas falls back to overlay as soon as its camera is
// gone. Code that sees kRenderModeCamera here may therefore use GetCamera() without a null test,
// as GetPixelRect does.
int Canvas::GetRenderMode()
{
    Canvas& root = GetRootCanvas();
    if (root.m_RenderMode == kRenderModeCamera && root.m_Camera.Resolve() == nullptr)
        return kRenderModeOverlay;
    return root.m_RenderMode;
}

bool Canvas::GetPixelPerfect()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

Rectf Canvas::GetPixelRect()
{
    if (GetRenderMode() == kRenderModeCamera)
        return GetCamera()->GetPixelRect();
    const ScreenManager& screen = GetScreenManager();
    return Rectf(0.0f, 0.0f, float(screen.GetWidth()), float(screen.GetHeight()));
}

std::string Canvas::GetSortingLayerName() const { return GetSortingLayerNameFromUniqueID(m_SortingLayerID); }

// ---- Setters ----

void Canvas::SetRenderMode(int mode)
{
    Canvas& root = GetRootCanvas();
    // The stored mode is compared, not the effective one, so switching from camera mode without a
    // camera to overlay still counts as a change.
    if (root.m_RenderMode == mode)
        return;
    root.m_RenderMode = mode;
    // Overlay canvases have no sorting layer. It is reset here directly because SetSortingLayerID
    // returns early once the mode is overlay.
    if (mode == kRenderModeOverlay)
    {
        root.m_SortingLayerID = 0;
        root.m_SortingLayerValue = 0;
    }
    UpdateCanvasRectTransform(root, true);
}

void Canvas::SetCamera(InstanceID cameraID)
{
    Canvas& root = GetRootCanvas();
    // Comparing instance IDs avoids resolving the camera just to find out whether it changed.
    if (root.m_Camera.GetInstanceID() != cameraID)
        root.m_Camera = PPtr<Camera>(cameraID);
}

void Canvas::SetScaleFactor(float value)
{
    Canvas& root = GetRootCanvas();
    const float v = std::max(1e-4f, value);
    // NaN has to be tested on the incoming value: std::max(1e-4f, NaN) returns 1e-4f, so v would
    // look like a valid tiny scale.
    if (v == root.m_ScaleFactor || std::isnan(value))
        return;
    root.m_ScaleFactor = v;
    // The rect transform is updated before the broadcast so that receivers already find the new
    // size and scale.
    UpdateCanvasRectTransform(root, true);
    BroadcastFrom(root, kOnRectTransformDimensionsChange);
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    const float v = std::max(1e-4f, value);
    if (v == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = v;
    // The root's rect transform does not depend on this value, so a broadcast is enough and no
    // layout update is made.
    BroadcastFrom(root, kOnRectTransformDimensionsChange);
}

void Canvas::SetPixelPerfect(bool value)
{
    if (value == m_PixelPerfect)
        return;
    m_PixelPerfect = value;
    BroadcastFrom(*this, kOnRectTransformDimensionsChange);
}

void Canvas::SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }

void Canvas::SetPlaneDistance(float distance)
{
    // A nested canvas just stores the distance, since placement in front of the camera uses the
    // root's. It matters once this canvas becomes a root itself.
    m_PlaneDistance = distance;
    if (!IsRootCanvas())
        return;
    if (CanvasManager* manager = GetCanvasManager())
        manager->SortCanvases();
    SetBothDirty();
}

void Canvas::SetSortingOrder(int order)
{
    // The order is kept in 16 bits: 32767 is the highest value, and 40000 would be stored as
    // -25536.
    m_SortingOrder = int16_t(order);
    if (GetRenderMode() == kRenderModeOverlay)
        if (CanvasManager* manager = GetCanvasManager())
            manager->SortCanvases();
}

void Canvas::SetSortingLayerID(uint32_t id)
{
    if (GetRenderMode() == kRenderModeOverlay)
        return;
    // Replacing an unknown ID by 0 comes before the comparison, so an unknown ID on a canvas
    // already on layer 0 changes nothing.
    if (!IsSortingLayerUniqueIDValid(id))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    // The layer's value is cached beside the ID; the two must be changed together.
    m_SortingLayerValue = int16_t(GetSortingLayerValueFromUniqueID(id));
}

void Canvas::SetSortingLayerName(const std::string& name)
{
    SetSortingLayerID(name.empty() ? 0 : GetSortingLayerUniqueIDFromName(name));
}

void Canvas::SetOverrideSorting(bool value)
{
    // A root canvas is listed with the manager whatever this flag says, so the call is ignored for
    // it.
    if (IsRootCanvas() || value == m_OverrideSorting)
        return;
    m_OverrideSorting = value;
    CanvasManager* manager = GetCanvasManager();
    if (value)
    {
        // The flag has already changed at this point, so LeavePlace would look in the wrong list.
        // The canvas is moved by hand between the parent's nested list and the manager, and the
        // parent's hierarchy is marked dirty because its draw order gains or loses an entry.
        m_ParentCanvas->RemoveFromNestedList(*this);
        m_ParentCanvas->m_Elements.hierarchyDirty = true;
        if (manager != nullptr)
            manager->AddCanvas(*this);
    }
    else
    {
        m_ParentCanvas->m_NestedCanvases.push_back(this);
        m_ParentCanvas->m_Elements.hierarchyDirty = true;
        if (manager != nullptr)
            manager->RemoveCanvas(*this);
    }
}

// ---- Place among the canvases ----

void Canvas::RemoveFromNestedList(Canvas& nested)
{
    auto found = std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), &nested);
    if (found != m_NestedCanvases.end())
        m_NestedCanvases.erase(found);
}

void Canvas::MarkBoundsDirtyUpwards()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_BoundsDirty = true;
}

// Parent and override flag decide which list holds the canvas, so this must run while both still
// have the values they had when the canvas was listed. TakePlace makes the same choice with the
// new values.
void Canvas::LeavePlace()
{
    CanvasManager* manager = GetCanvasManager();
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (manager != nullptr)
            manager->RemoveCanvas(*this);
    }
    else
    {
        m_ParentCanvas->RemoveFromNestedList(*this);
        m_ParentCanvas->m_Elements.hierarchyDirty = true;
    }
}

void Canvas::TakePlace()
{
    CanvasManager* manager = GetCanvasManager();
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (manager != nullptr)
            manager->AddCanvas(*this);
    }
    else
    {
        m_ParentCanvas->m_NestedCanvases.push_back(this);
        m_ParentCanvas->m_Elements.hierarchyDirty = true;
    }
}

void Canvas::UpdateParentCanvas()
{
    Canvas* found = nullptr;
    Transform* transform = TransformOf(*this);
    for (Transform* level = transform != nullptr ? transform->GetParent() : nullptr; level != nullptr; level = level->GetParent())
    {
        GameObject* gameObject = level->GetGameObjectPtr();
        Canvas* candidate =
            gameObject != nullptr ? static_cast<Canvas*>(gameObject->QueryComponentExactType(kClassCanvas)) : nullptr;
        // Inactive or disabled canvases are passed over, so a canvas below a disabled one attaches
        // to the next enabled canvas further up, or becomes a root.
        if (candidate != nullptr && candidate->IsActiveAndEnabled())
        {
            found = candidate;
            break;
        }
    }
    if (found == m_ParentCanvas)
        return;
    // The bounds of both chains change, the one being left and the one being joined. The old chain
    // is reached through m_ParentCanvas, so it must be marked before that pointer is replaced.
    MarkBoundsDirtyUpwards();
    if (found != nullptr)
        found->MarkBoundsDirtyUpwards();
    // The order matters: LeavePlace reads the old parent and TakePlace the new one. Setting the
    // parent first would leave a stale entry in the old list.
    LeavePlace();
    m_ParentCanvas = found;
    TakePlace();
}

void Canvas::OnCanvasHierarchyChanged()
{
    // An inactive canvas stays without a parent until AddToManager runs for it.
    if (IsActiveAndEnabled())
        UpdateParentCanvas();
}

void Canvas::OnTransformChanged(int mask)
{
    if (!IsActiveAndEnabled())
        return;
    if ((mask & kParentChanged) != 0)
        UpdateParentCanvas();
    // This comes after the parent update, so a canvas that moved marks its new parent and not the
    // one it left.
    if ((mask & kSiblingOrderChanged) != 0 && m_ParentCanvas != nullptr)
        m_ParentCanvas->m_Elements.hierarchyDirty = true;
    UpdateWorldToCanvasMatrix();
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->m_Elements.batchesDirty = true;
}

void Canvas::UpdateWorldToCanvasMatrix()
{
    // The root's transform is used for nested canvases too, so elements of one tree share a single
    // space and can be drawn in their parent's order.
    if (Transform* root = TransformOf(GetRootCanvas()))
        root->GetWorldToLocalMatrix(m_Elements.worldToCanvas);
}

void Canvas::AddToManager()
{
    // The canvas first registers as if it were a root, since its parent is still null. When the
    // hierarchy message reaches it, UpdateParentCanvas may find a parent, and LeavePlace then
    // takes it out of the manager again, which is why registration comes before the broadcast.
    if (CanvasManager* manager = GetCanvasManager())
        manager->AddCanvas(*this);
    BroadcastFrom(*this, kOnCanvasHierarchyChanged);
    UpdateWorldToCanvasMatrix();
    SetBothDirty();
    // The parent is known only after the broadcast above, so it is marked dirty last.
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->SetBothDirty();
}

void Canvas::RemoveFromManager()
{
    // Leaving the list and marking the parent's bounds both need m_ParentCanvas, so it is cleared
    // after them. The nested list is emptied last; the canvases in it are not owned and are not
    // destroyed.
    LeavePlace();
    BroadcastFrom(*this, kOnCanvasHierarchyChanged);
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->MarkBoundsDirtyUpwards();
    m_ParentCanvas = nullptr;
    ClearCanvasBatches(m_Batches);
    m_Elements.Clear(true);
    m_NestedCanvases.clear();
}

void Canvas::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SetBothDirty();
    if (IsActiveAndEnabled() && mode == kDefaultAwakeFromLoad)
    {
        UpdateCanvasRectTransform(*this, true);
        BroadcastFrom(*this, kOnRectTransformDimensionsChange);
    }
    // The layer value is not part of the serialized data, so it is looked up from the ID after
    // loading, instantiating or activating.
    if ((mode & (kDidLoadFromDisk | kInstantiateOrStateChangeAwake | kActivateAwakeFromLoad)) != 0)
        m_SortingLayerValue = int16_t(GetSortingLayerValueFromUniqueID(m_SortingLayerID));
}

void Canvas::CheckConsistency()
{
    // The canvas size is divided by the scale factor, so it must stay above zero.
    m_ScaleFactor = std::max(0.001f, m_ScaleFactor);
    CanvasManager* manager = GetCanvasManager();
    // The override flag can change through serialization without SetOverrideSorting running. The
    // flag is compared with the parent's nested list, and on a mismatch the canvas moves to the
    // list that the flag calls for.
    if (m_ParentCanvas != nullptr)
    {
        auto found = std::find(m_ParentCanvas->m_NestedCanvases.begin(), m_ParentCanvas->m_NestedCanvases.end(), this);
        const bool listed = found != m_ParentCanvas->m_NestedCanvases.end();
        if (listed && m_OverrideSorting)
        {
            m_ParentCanvas->m_NestedCanvases.erase(found);
            m_ParentCanvas->m_Elements.hierarchyDirty = true;
            if (manager != nullptr)
                manager->AddCanvas(*this);
        }
        else if (!listed && !m_OverrideSorting)
        {
            m_ParentCanvas->m_NestedCanvases.push_back(this);
            m_ParentCanvas->m_Elements.hierarchyDirty = true;
            if (manager != nullptr)
                manager->RemoveCanvas(*this);
        }
    }
    // The sorting order may have been changed the same way, without its setter, so overlay
    // canvases are sorted again.
    if (GetRenderMode() == kRenderModeOverlay && manager != nullptr)
        manager->SortCanvases();
}

// ---- Screen-space rect transforms ----

void Canvas::UpdateCanvasRectTransform(Canvas& canvas, bool alignCamera)
{
    RectTransform* rect = RectTransformOf(canvas);
    // The stored mode decides whether the rect is driven, while the effective mode below decides
    // how. A camera canvas without a camera is therefore laid out like an overlay.
    if (rect != nullptr && canvas.m_RenderMode != kRenderModeWorld && canvas.m_ParentCanvas == nullptr)
    {
        // With both anchors on the same point the rect does not stretch with a parent, and its
        // size delta is its full size.
        rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
        rect->SetPivot(Vector2f(0.5f, 0.5f));
        const int mode = canvas.GetRenderMode();
        float w, h, s;
        if (mode == kRenderModeCamera)
        {
            Camera& camera = *canvas.GetCamera();
            const Rectf pixels = camera.GetPixelRect();
            w = pixels.width;
            h = pixels.height;
            // Here u becomes the world height of one pixel at the plane. A 60 degree field of view
            // at distance 100 shows 2 * 100 * tan(30 degrees) = 115.47 units, which over 1080
            // pixels gives about 0.107. An orthographic size of 5 gives 10 / 1080, about 0.0093. A
            // height of 0 leaves u at 1 and avoids the division.
            float u = 1.0f;
            if (h != 0.0f)
            {
                if (camera.GetOrthographic())
                    u = 2.0f * camera.GetOrthographicSize();
                else
                    u = float(2.0f * canvas.m_PlaneDistance *
                              std::tan(double(camera.GetFov() * 0.5f / 360.0f * 2.0f * 3.1415927f)));
                u = u / h;
            }
            s = u * canvas.m_ScaleFactor;
        }
        else
        {
            const ScreenManager& screen = GetScreenManager();
            w = float(screen.GetWidth());
            h = float(screen.GetHeight());
            s = canvas.m_ScaleFactor;
        }
        // Size shrinks as scale grows, so the canvas covers the same pixels: 1920 x 1080 at factor
        // 2 is laid out as 960 x 540 and drawn at twice the scale.
        const Vector2f size(w / canvas.m_ScaleFactor, h / canvas.m_ScaleFactor);
        if (rect->GetSizeDelta() != size)
            rect->SetSizeDelta(size);
        // Scale, rotation and camera placement are set silently and gathered in this mask, so
        // listeners get one transform message for them, or none when nothing moved.
        int changed = 0;
        if (rect->GetLocalScale() != Vector3f(s, s, s))
        {
            rect->SetLocalTRSSilently(rect->GetLocalPosition(), rect->GetLocalRotation(), Vector3f(s, s, s));
            rect->MarkPendingChange(kScaleChanged);
            changed |= kScaleChanged;
        }
        if (mode == kRenderModeOverlay)
        {
            // The pivot is the center, so half the screen size puts the lower left corner at the
            // origin; 1920 x 1080 gives (960, 540).
            rect->SetAnchoredPosition(Vector2f(w * 0.5f, h * 0.5f));
            const Quaternionf rotation = rect->GetRotation();
            if (!(rotation.x == 0.0f && rotation.y == 0.0f && rotation.z == 0.0f && rotation.w == 1.0f))
            {
                rect->SetRotationSilently(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
                changed |= kRotationChanged;
            }
        }
        else if (alignCamera)
            canvas.PlaceInFrontOfCamera(changed);
        if (changed != 0)
            rect->SendTransformChanged(changed);
    }
    // The list is copied because transform messages sent during the walk can reach
    // UpdateParentCanvas, which adds to and removes from m_NestedCanvases and would invalidate the
    // iteration.
    const std::vector<Canvas*> nested = canvas.m_NestedCanvases;
    for (Canvas* child : nested)
        UpdateCanvasRectTransform(*child, true);
}

void Canvas::PlaceInFrontOfCamera(int& mask)
{
    if (GetRenderMode() != kRenderModeCamera || !IsRootCanvas())
        return;
    RectTransform* rect = RectTransformOf(*this);
    Camera* camera = GetCamera();
    Transform* k = camera != nullptr ? TransformOf(*camera) : nullptr;
    if (rect == nullptr || k == nullptr)
        return;
    // A camera that sits on or below the canvas would be carried along by the move, and its target
    // would shift with it on each call, so such a canvas is left where it is.
    for (Transform* level = k; level != nullptr; level = level->GetParent())
        if (level == rect)
            return;
    Vector3f cameraPosition;
    Quaternionf cameraRotation;
    k->GetPositionAndRotation(cameraPosition, cameraRotation);
    // The target lies on the camera's forward axis: an unrotated camera at the origin with
    // distance 100 puts the canvas at (0, 0, 100).
    const Vector3f target = cameraPosition + k->TransformDirection(Vector3f(0.0f, 0.0f, m_PlaneDistance));
    // Exact comparison keeps a canvas whose camera stands still from reporting a change.
    if (rect->GetPosition() != target)
    {
        rect->SetPositionSilently(target);
        mask |= kPositionChanged;
    }
    const Quaternionf rotation = rect->GetRotation();
    if (!(rotation.x == cameraRotation.x && rotation.y == cameraRotation.y && rotation.z == cameraRotation.z &&
          rotation.w == cameraRotation.w))
    {
        rect->SetRotationSilently(cameraRotation);
        mask |= kRotationChanged;
    }
}

// Runs the placement alone, without recomputing size and scale, and sends its own message since
// the silent setters send none.
void Canvas::AlignWithCamera()
{
    int mask = 0;
    PlaceInFrontOfCamera(mask);
    if (mask != 0)
        if (RectTransform* rect = RectTransformOf(*this))
            rect->SendTransformChanged(mask);
}

// ---- Alpha ----

float CalculateCanvasGroupAlpha(Transform* transform, Transform* stop, float alpha)
{
    // The product is kept apart from alpha so that a group ignoring its parents can return without
    // it. With groups of 0.5 and then 0.8 on the way up and alpha 0.5 the result is 0.2; if the
    // 0.8 group ignores its parents, it is 0.4.
    float product = 1.0f;
    for (Transform* level = transform; level != nullptr && level != stop; level = level->GetParent())
    {
        GameObject* gameObject = level->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            if (gameObject->GetComponentClassIDAtIndex(i) != kClassCanvasGroup)
                continue;
            CanvasGroup* group = static_cast<CanvasGroup*>(gameObject->GetComponentAtIndex(i));
            // A disabled group is skipped entirely, so its ignore setting does not end the walk
            // either.
            if (group == nullptr || !group->GetEnabled())
                continue;
            product *= group->GetAlpha();
            if (group->GetIgnoreParentGroups())
                return product;
        }
    }
    return alpha * product;
}

float Canvas::GetCanvasAlpha()
{
    // The walk stops just below the parent canvas's transform, because the parent's own call
    // starts at that transform; groups on it are counted once.
    if (m_ParentCanvas != nullptr)
        return CalculateCanvasGroupAlpha(TransformOf(*this), TransformOf(*m_ParentCanvas), m_ParentCanvas->GetCanvasAlpha());
    return CalculateCanvasGroupAlpha(TransformOf(*this), nullptr, 1.0f);
}

// ---- Default materials ----

Material* GetDefaultCanvasMaterial() { return DefaultMaterial(g_DefaultMaterial, "UI/Default", "Default UI Material"); }

Material* GetDefaultCanvasTextMaterial()
{
    return DefaultMaterial(g_DefaultTextMaterial, "UI/Default Font", "Default Text Material");
}

void ReleaseDefaultCanvasMaterials()
{
    // Clearing the reference after destroying the material lets a later request create a fresh
    // one.
    for (PPtr<Material>* kept : {&g_DefaultMaterial, &g_DefaultTextMaterial})
    {
        if (Material* material = kept->Resolve())
            DestroyObject(material);
        *kept = PPtr<Material>();
    }
}
