// The rect transform's layout: the rectangle in the parent's rectangle, the
// local position of the pivot, the subtree update with its messages, the
// reparenting adjustment, and the rectangle utilities' hit test and snapping.
#include "Runtime/Canvas/RectTransform.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Sprite/Sprite.h"
#include "Runtime/Graphics/Sprite/SpriteRenderer.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Equal unless the difference reaches max(1e-6 x the larger magnitude, 8e-5).
bool ApproximatelyEqual(float a, float b)
{
    // The floor of 8e-5 governs up to a magnitude of 80, the relative part beyond that. At 1000
    // the tolerance is 0.001.
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8e-5f);
    return std::fabs(a - b) < tolerance;
}

RectTransform* AsRectTransform(Transform* transform)
{
    return transform != nullptr && IsDerivedFromClassID(transform->GetClassID(), kClassRectTransform)
               ? static_cast<RectTransform*>(transform)
               : nullptr;
}

void SendDimensionsChange(GameObject* gameObject)
{
    if (gameObject == nullptr)
        return;
    MessageArgs args;
    gameObject->SendMessageAny(kOnRectTransformDimensionsChange, args);
}

// Rounds the offset that the ancestors' unsnapped positions add, in canvas units.
Vector3f CalculateParentPixelOffset(Transform& element, Transform& canvasTransform, float scale)
{
    Vector3f offset(0.0f, 0.0f, 0.0f);
    for (Transform* level = element.GetParent(); level != nullptr && level != &canvasTransform; level = level->GetParent())
    {
        // With scale 2 and p.x 10.3 the position is 20.6 pixels; it rounds to 21 and adds 0.4,
        // which is 0.2 canvas units after the division below. Adding 0.4999 instead of 0.5 sends
        // an exact half down: 20.5 goes to 20.
        const Vector3f& p = level->GetLocalPosition();
        offset.x += std::floor(scale * p.x + 0.4999f) - scale * p.x;
        offset.y += std::floor(scale * p.y + 0.4999f) - scale * p.y;
    }
    return Vector3f(offset.x / scale, offset.y / scale, 0.0f);
}

Vector3f MultiplyPointPerspective(const Matrix4x4f& m, const Vector3f& p)
{
    const Vector3f q = m.MultiplyPoint3(p);
    // For an affine matrix w is 1, so the division matters only for a projective one. A w near
    // zero gives the origin instead of a division by it.
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (std::fabs(w) > 1e-7f)
        return Vector3f(q.x / w, q.y / w, q.z / w);
    return Vector3f(0.0f, 0.0f, 0.0f);
}

// The snapping context of an element on a canvas; false when points stay as they are.
struct PixelSnap
{
    Matrix4x4f toCanvas;
    Matrix4x4f fromCanvas;
    Vector3f offset;
    float scale;
    float originX, originY;

    // Fills the fields that Snap reads, so Snap may be called only after this returns true. A
    // world canvas, a scale of zero, by which Snap would divide, and a canvas without a rect
    // transform all give false.
    bool Begin(Transform& element, Canvas& canvas)
    {
        if (canvas.GetRenderMode() == kRenderModeWorld)
            return false;
        scale = canvas.GetScaleFactor();
        if (scale == 0.0f)
            return false;
        RectTransform* canvasRect = AsRectTransform(static_cast<Transform*>(canvas.GetGameObject().QueryTransform()));
        if (canvasRect == nullptr)
            return false;
        Matrix4x4f worldToCanvas, elementToWorld;
        canvasRect->GetWorldToLocalMatrix(worldToCanvas);
        element.CalculateTransformMatrix(elementToWorld);
        toCanvas = worldToCanvas;
        toCanvas *= elementToWorld;
        InvertMatrix4x4_Full(toCanvas, fromCanvas);
        offset = CalculateParentPixelOffset(element, *canvasRect, scale);
        const Rectf& rect = canvasRect->GetRect();
        originX = rect.x;
        originY = rect.y;
        return true;
    }

    Vector2f Snap(const Vector2f& p) const
    {
        Vector3f q = MultiplyPointPerspective(toCanvas, Vector3f(p.x + offset.x, p.y + offset.y, offset.z));
        // Whole steps are counted from the canvas rect's corner. With scale 2, originX -400 and
        // q.x 10.3, floor(20.6 + 400 + 0.5) is 421, and (-400 + 421) / 2 gives 10.5.
        q.x = (originX + std::floor(scale * q.x - originX + 0.5f)) / scale;
        q.y = (originY + std::floor(scale * q.y - originY + 0.5f)) / scale;
        const Vector3f r = MultiplyPointPerspective(fromCanvas, q);
        return Vector2f(r.x, r.y);
    }
};

// Projects the point onto the line and limits t to the segment: above 1 the nearest point is b,
// below 0 it stays at a, as set beforehand. A segment of zero length also keeps a, which avoids
// dividing by zero. Depth is ignored.
float DistancePointToSegment2D(const Vector2f& p, const Vector3f& a, const Vector3f& b)
{
    const float abx = b.x - a.x, aby = b.y - a.y;
    const float lengthSquared = abx * abx + aby * aby;
    float cx = a.x, cy = a.y;
    if (lengthSquared != 0.0f)
    {
        const float t = ((p.x - a.x) * abx + (p.y - a.y) * aby) / lengthSquared;
        if (t > 1.0f)
        {
            cx = b.x;
            cy = b.y;
        }
        else if (t >= 0.0f)
        {
            cx = a.x + t * abx;
            cy = a.y + t * aby;
        }
    }
    return std::sqrt((p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy));
}
}

RectTransform::RectTransform(MemLabelId label, ObjectCreationMode mode)
    : Transform(label, mode)
    , m_AnchorMin(0.5f, 0.5f)
    , m_AnchorMax(0.5f, 0.5f)
    , m_AnchoredPosition(0.0f, 0.0f)
    , m_SizeDelta(100.0f, 100.0f)
    , m_Pivot(0.5f, 0.5f)
{
    // The rect transform handles transform changes itself, in OnTransformChanged, so the flag
    // stays on whatever else listens; SupportedMessagesDidChange sets it again for the same
    // reason.
    SetHasChangeListeners(true);
}

template<class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
}

IMPLEMENT_OBJECT_SERIALIZE(RectTransform)
IMPLEMENT_ENGINE_CLASS(RectTransform)

void RectTransform::InitializeClass()
{
    RegisterMessageCallback(
        kClassRectTransform, kOnTransformChanged,
        [](void* receiver, int, MessageArgs& args) {
            static_cast<RectTransform*>(static_cast<Object*>(receiver))->OnTransformChanged(static_cast<int>(args.data));
        },
        kMessageParamInt);
}

void RectTransform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // m_Rect is not saved, so it is derived here from the loaded layout fields before the driven
    // properties are reapplied.
    UpdateRectTransformAndChildren();
    SendReapplyDrivenProperties(*this);
}

void RectTransform::Reset()
{
    Super::Reset();
    m_AnchorMin = m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
}

void RectTransform::ResetAndNotify()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    SpriteRenderer* renderer = static_cast<SpriteRenderer*>(gameObject->QueryComponentExactType(kClassSpriteRenderer));
    if (renderer == nullptr)
        return;
    Sprite* sprite = renderer->GetSprite().Resolve();
    if (sprite == nullptr)
    {
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    const Rectf& rect = sprite->GetRect();
    const float pixelsToUnits = sprite->GetPixelsToUnits();
    const Vector2f size(rect.width / pixelsToUnits, rect.height / pixelsToUnits);
    SetSizeDelta(size);
    if (size.x == 0.0f || size.y == 0.0f)
        return;
    const AABB bounds = sprite->GetBounds();
    // Finds where the sprite's origin lies as a fraction of its size. With extent 1, centre 0.5
    // and size 2 the bounds run from -0.5 to 1.5, and (1 - 0.5) / 2 puts the pivot at 0.25. The
    // return above keeps zero out of the divisor.
    SetPivot(Vector2f((bounds.m_Extent.x - bounds.m_Center.x) / size.x, (bounds.m_Extent.y - bounds.m_Center.y) / size.y));
}

void RectTransform::SupportedMessagesDidChange(uint32_t) { SetHasChangeListeners(true); }

void RectTransform::Deactivate(int operation)
{
    if (operation == 2)
    {
        MessageArgs args;
        BroadcastMessageAny(kOnRectTransformRemoved, args);
    }
    SendReapplyDrivenProperties(*this);
}

const Rectf& RectTransform::GetRect()
{
    // An all-zero rect stands for one not computed yet. A rect that really is all zero is
    // therefore recomputed on each call, and computing may move the transform and send messages.
    if (m_Rect.x == 0.0f && m_Rect.y == 0.0f && m_Rect.width == 0.0f && m_Rect.height == 0.0f)
        UpdateRectTransform();
    return m_Rect;
}

bool RectTransform::SetLayoutPair(Vector2f& stored, const Vector2f& value)
{
    // Both components must be within tolerance to count as unchanged; the stored value then stays
    // exactly as it was, and no layout runs.
    if (ApproximatelyEqual(stored.x, value.x) && ApproximatelyEqual(stored.y, value.y))
        return false;
    stored = value;
    UpdateRectTransformAndChildren();
    return true;
}

void RectTransform::SetAnchorMin(const Vector2f& value) { SetLayoutPair(m_AnchorMin, value); }
void RectTransform::SetAnchorMax(const Vector2f& value) { SetLayoutPair(m_AnchorMax, value); }
void RectTransform::SetAnchoredPosition(const Vector2f& value) { SetLayoutPair(m_AnchoredPosition, value); }
void RectTransform::SetSizeDelta(const Vector2f& value) { SetLayoutPair(m_SizeDelta, value); }
void RectTransform::SetPivot(const Vector2f& value) { SetLayoutPair(m_Pivot, value); }

Rectf RectTransform::CalculateRectInParentSpace()
{
    Rectf parent;
    if (RectTransform* p = AsRectTransform(GetParent()))
        parent = p->GetRect();
    // For a parent rect with x -400 and width 800, anchors 0 and 1, size delta -20, pivot 0.5 and
    // anchored position 0, the anchors lie at -400 and 400, so the rect starts at -400 + 10 = -390
    // and is 780 wide.
    const float minX = parent.x + parent.width * m_AnchorMin.x, minY = parent.y + parent.height * m_AnchorMin.y;
    const float maxX = parent.x + parent.width * m_AnchorMax.x, maxY = parent.y + parent.height * m_AnchorMax.y;
    return Rectf(minX + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x, minY + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y,
                 m_SizeDelta.x + (maxX - minX), m_SizeDelta.y + (maxY - minY));
}

int RectTransform::UpdateRectTransform()
{
    const Rectf r = CalculateRectInParentSpace();
    const Vector3f& local = GetLocalPosition();
    // This is the pivot in parent space and becomes the local position, while m_Rect is stored
    // relative to it. A start of -390 and a width of 780 at pivot 0.5 give q.x 0 and m_Rect.x
    // -390. Local z is kept.
    const Vector3f q(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, local.z);
    int result = 0;
    if (local.x != q.x || local.y != q.y || local.z != q.z)
    {
        SetLocalTRSSilently(q, GetLocalRotation(), GetLocalScale());
        // kRefreshedChange marks the move as coming from the layout; without it OnTransformChanged
        // would work the move back into the anchored position.
        SendTransformChanged(kPositionChanged | kRefreshedChange);
        result |= kLocalPositionMoved;
    }
    const Rectf rect(r.x - q.x, r.y - q.y, r.width, r.height);
    if (rect.x != m_Rect.x || rect.y != m_Rect.y || rect.width != m_Rect.width || rect.height != m_Rect.height)
    {
        m_Rect = rect;
        result |= kRectChanged;
    }
    return result;
}

void RectTransform::UpdateChildRectTransforms()
{
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        RectTransform* child = AsRectTransform(GetChild(i));
        // Rects are relative to the pivot, so a child that merely moved leaves the layout of its
        // own children as it was, and the descent ends there.
        if (child == nullptr || (child->UpdateRectTransform() & kRectChanged) == 0)
            continue;
        child->UpdateChildRectTransforms();
        // Sent after the child's subtree is done, so listeners find the rects below it up to date.
        SendDimensionsChange(child->GetGameObjectPtr());
    }
}

void RectTransform::UpdateRectTransformAndChildren()
{
    if ((UpdateRectTransform() & kRectChanged) == 0)
        return;
    UpdateChildRectTransforms();
    SendDimensionsChange(GetGameObjectPtr());
}

void RectTransform::CaptureRectAndPosition(Rectf& rect, Vector3f& worldPosition)
{
    rect = GetRect();
    worldPosition = GetPosition();
}

void RectTransform::RestoreRectAndPosition(const Vector3f& worldPosition, const Rectf& saved)
{
    UpdateRectTransform();
    // Width is the size delta plus the anchor span, so adding the difference restores it: a saved
    // width of 200 against a new 300 takes a size delta of -100 to -200.
    m_SizeDelta.x += saved.width - m_Rect.width;
    m_SizeDelta.y += saved.height - m_Rect.height;
    UpdateRectTransform();
    const Vector3f d = worldPosition - GetPosition();
    Matrix4x4f m;
    if (Transform* parent = GetParent())
        parent->GetWorldToLocalMatrix(m);
    else
        GetWorldToLocalMatrix(m);
    // The offset d is a direction, so the matrix is applied without its translation. Changing the
    // anchored position moves the pivot by the same amount in parent space, so the result can be
    // added directly.
    m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    UpdateRectTransformAndChildren();
}

void RectTransform::OnTransformChanged(int mask)
{
    if ((mask & kParentChanged) != 0)
    {
        UpdateRectTransformAndChildren();
        return;
    }
    // Lets through only moves made from outside the layout; a position change that is flagged as a
    // refresh or comes with a sibling order change is ignored.
    if ((mask & (kPositionChanged | kRefreshedChange | kSiblingOrderChanged)) != kPositionChanged)
        return;
    const Rectf r = CalculateRectInParentSpace();
    const float qx = r.x + r.width * m_Pivot.x, qy = r.y + r.height * m_Pivot.y;
    const Vector3f& local = GetLocalPosition();
    // Solves the layout for the anchored position: if it puts the pivot at x 50 but the local x is
    // now 60, an anchored x of 5 becomes 15, and the layout then lands on 60.
    SetAnchoredPosition(Vector2f(local.x + m_AnchoredPosition.x - qx, local.y + m_AnchoredPosition.y - qy));
}

void SendReapplyDrivenProperties(RectTransform& rectTransform)
{
    // Without a scripting manager, or when the managed method is not found, the call does nothing.
    if (GetScriptingManagerPtr() == nullptr)
        return;
    ScriptingInvocation invocation("NorvaEngine.dll", "NorvaEngine", "RectTransform", "SendReapplyDrivenProperties");
    if (invocation.method.method == nullptr)
        return;
    invocation.arguments.AddObject(ObjectToScriptingObject(&rectTransform));
    invocation.Invoke();
}

namespace RectTransformUtility
{
float DistanceToQuad2D(const Vector3f corners[4], const Vector2f& p)
{
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const Vector3f& a = corners[i];
        const Vector3f& b = corners[j];
        // Counts the edges crossed on the way from the point towards greater x; an odd count means
        // inside. A horizontal edge fails the first comparison, so the division by b.y - a.y never
        // meets zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    if (inside)
        return 0.0f;
    float distance = DistancePointToSegment2D(p, corners[0], corners[1]);
    for (int i = 1; i < 4; ++i)
        distance = std::min(distance, DistancePointToSegment2D(p, corners[i], corners[(i + 1) % 4]));
    return distance;
}

bool RectangleContainsScreenPoint(RectTransform* rectTransform, const Vector2f& screenPoint, Camera* camera)
{
    if (rectTransform == nullptr)
        return false;
    const Rectf r = rectTransform->GetRect();
    // The corners run around the outline in order, which both the crossing test and the split into
    // two triangles along the diagonal from corner 0 to corner 2 rely on.
    Vector3f corners[4] = {Vector3f(r.x, r.y, 0.0f), Vector3f(r.x, r.y + r.height, 0.0f),
                           Vector3f(r.x + r.width, r.y + r.height, 0.0f), Vector3f(r.x + r.width, r.y, 0.0f)};
    for (Vector3f& corner : corners)
        corner = rectTransform->TransformPoint(corner);
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(Vector3f(screenPoint.x, screenPoint.y, 0.0f));
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
               IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    // Without a camera the corners' world x and y are compared with the screen point directly, so
    // both have to be in the same units.
    return DistanceToQuad2D(corners, screenPoint) == 0.0f;
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    PixelSnap snap;
    if (element == nullptr || canvas == nullptr || !snap.Begin(*element, *canvas))
        return point;
    return snap.Snap(point);
}

Rectf PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas)
{
    if (rectTransform == nullptr)
        return Rectf();
    const Rectf r = rectTransform->GetRect();
    PixelSnap snap;
    if (canvas == nullptr || !snap.Begin(*rectTransform, *canvas))
        return r;
    // Each edge is represented by its midpoint, and one coordinate of each snapped midpoint is
    // used. The size is the distance between snapped edges, so it can differ from that of r.
    const Vector2f left = snap.Snap(Vector2f(r.x, r.y + r.height * 0.5f));
    const Vector2f bottom = snap.Snap(Vector2f(r.x + r.width * 0.5f, r.y));
    const Vector2f right = snap.Snap(Vector2f(r.x + r.width, r.y + r.height * 0.5f));
    const Vector2f top = snap.Snap(Vector2f(r.x + r.width * 0.5f, r.y + r.height));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
}
