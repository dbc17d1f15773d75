// RectTransform (class 224): the transform of every canvas element, whose local
// position follows from a rectangle laid out in the parent's rectangle by two
// anchors, an anchored position, a size delta and a pivot.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Scene/Transform.h"

class Camera;
class Canvas;
struct Vector3f;

class RectTransform : public Transform
{
    DECLARE_ENGINE_CLASS(RectTransform, Transform)

public:
    // The two bits UpdateRectTransform answers.
    enum UpdateResult : int
    {
        kLocalPositionMoved = 1,
        kRectChanged = 2,
    };

    RectTransform(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Added from code: sized (and pivoted) to the game object's sprite, when it has one.
    void ResetAndNotify() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int operation) override;

    // The rectangle relative to the pivot; recomputed first while all four values are 0.
    const Rectf& GetRect();

    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // Each stores the pair and updates the rectangle, the position and the subtree,
    // unless both components are approximately the stored ones.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    // Local position and rectangle from the layout values; see UpdateResult.
    int UpdateRectTransform();
    // The update every layout change ends in: this rectangle, then the children
    // whose rectangles changed, with "OnRectTransformDimensionsChange".
    void UpdateRectTransformAndChildren();
    Rectf CalculateRectInParentSpace();

    // Around a parent change that keeps the world position.
    void CaptureRectAndPosition(Rectf& rect, Vector3f& worldPosition);
    void RestoreRectAndPosition(const Vector3f& worldPosition, const Rectf& rect);

    void OnTransformChanged(int mask);

    // Driven properties belong to the scripts: the native side keeps none.
    void SetDrivenByObject(Object*) {}
    void SetDrivenProperties(int) {}
    Object* GetDrivenByObject() const { return nullptr; }
    int GetDrivenProperties() const { return 0; }

private:
    bool SetLayoutPair(Vector2f& stored, const Vector2f& value);
    void UpdateChildRectTransforms();

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
};

// The managed "RectTransform.SendReapplyDrivenProperties" with the rect transform.
void SendReapplyDrivenProperties(RectTransform& rectTransform);

// The geometry of the scripts' rectangle utilities.
namespace RectTransformUtility
{
// False without a rect transform: a destroyed element takes no touches.
bool RectangleContainsScreenPoint(RectTransform* rectTransform, const Vector2f& screenPoint, Camera* camera);
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
Rectf PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas);
// The even-odd test of p against the quad's x and y: 0 inside, else the distance to the nearest edge.
float DistanceToQuad2D(const Vector3f corners[4], const Vector2f& p);
}
