// Canvas (class 223): the root of a tree of UI elements. It owns the elements of
// the canvas renderers below it, has them batched and draws the batches over the
// screen (overlay), in front of a camera (camera) or in the scene (world).
// Canvases nest; a nested canvas draws inside its parent's order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Canvas/CanvasBatch.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scene/Behaviour.h"

class Camera;
class Material;
class RectTransform;
class Transform;

enum CanvasRenderMode : int
{
    kRenderModeOverlay = 0,
    kRenderModeCamera = 1,
    kRenderModeWorld = 2,
};

class Canvas : public Behaviour
{
    DECLARE_ENGINE_CLASS(Canvas, Behaviour)

public:
    Canvas(MemLabelId label, ObjectCreationMode mode);
    ~Canvas() override;

    DECLARE_OBJECT_SERIALIZE()

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- Effective values (through the root canvas) ----
    Canvas& GetRootCanvas();
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    // The root's mode; camera mode without a camera counts as overlay.
    int GetRenderMode();
    Camera* GetCamera();
    float GetScaleFactor() { return GetRootCanvas().m_ScaleFactor; }
    float GetReferencePixelsPerUnit() { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    bool GetPixelPerfect();
    Rectf GetPixelRect();

    // ---- Own values ----
    int GetOwnRenderMode() const { return m_RenderMode; }
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    float GetPlaneDistance() const { return m_PlaneDistance; }
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    int GetSortingOrder() const { return m_SortingOrder; }
    uint32_t GetSortingLayerID() const { return m_SortingLayerID; }
    int16_t GetSortingLayerValue() const { return m_SortingLayerValue; }
    std::string GetSortingLayerName() const;
    bool GetReceivesEvents() const { return m_ReceivesEvents; }

    void SetRenderMode(int mode);
    void SetCamera(InstanceID cameraID);
    void SetScaleFactor(float value);
    void SetReferencePixelsPerUnit(float value);
    void SetPixelPerfect(bool value);
    void SetOverridePixelPerfect(bool value);
    void SetPlaneDistance(float distance);
    void SetSortingOrder(int order);
    void SetSortingLayerID(uint32_t id);
    void SetSortingLayerName(const std::string& name);
    void SetOverrideSorting(bool value);

    // ---- Frame operations (the canvas manager) ----
    // Drives the rect transform of a root screen-space canvas, then each nested canvas's.
    static void UpdateCanvasRectTransform(Canvas& canvas, bool alignCamera);
    void AlignWithCamera();
    void SubmitCanvas(Camera* camera, int& counter);
    void RenderOverlay();

    // ---- Elements and batches ----
    CanvasElementContainer& GetElementContainer() { return m_Elements; }
    const CanvasBatchMap& GetBatches() const { return m_Batches; }
    const std::vector<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    float GetOrderIndex() const { return m_OrderIndex; }
    // Rebuilds what is dirty; whether the canvas has any draw.
    bool UpdateBatches();
    AABB GetCanvasBounds();
    void RebuildElements();
    void SetBothDirty() { m_Elements.SetDirty(); }
    void MarkBoundsDirtyUpwards();
    // The canvas-group alpha down to this canvas (parent canvases included).
    float GetCanvasAlpha();
    // The world-to-canvas matrix of the element container, from the root canvas's transform.
    void UpdateWorldToCanvasMatrix();
    Matrix4x4f GetOverlayMatrix();

    void OnTransformChanged(int mask);
    void OnCanvasHierarchyChanged();
    // Finds the nearest active enabled canvas above and moves this one into its place.
    void UpdateParentCanvas();

private:
    void SortNestedCanvases();
    void AssignRendererDepths(int& counter);
    void AddNestedCanvasElement(Canvas& nested, CanvasElement& element);
    void LeavePlace();
    void TakePlace();
    void RemoveFromNestedList(Canvas& nested);
    void PlaceInFrontOfCamera(int& mask);
    void ForEachDraw(void (*draw)(Canvas& canvas, const CanvasBatch& batch, int index, void* user), void* user);
    void DrawBatch(const CanvasBatch& batch, int index);
    bool IsActiveAndEnabled() { return GetEnabled() && IsGameObjectActive(); }

    int m_RenderMode;
    PPtr<Camera> m_Camera;
    CanvasElementContainer m_Elements;
    CanvasBatchMap m_Batches;
    Canvas* m_ParentCanvas;
    float m_OrderIndex;
    float m_ScaleFactor;
    float m_ReferencePixelsPerUnit;
    bool m_PixelPerfect;
    bool m_OverridePixelPerfect;
    bool m_ReceivesEvents;
    bool m_OverrideSorting;
    float m_PlaneDistance;
    uint32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int16_t m_SortingLayerValue;
    Vector3f m_BoundsMin;
    Vector3f m_BoundsMax;
    bool m_BoundsDirty;
    std::vector<Canvas*> m_NestedCanvases;
};

// The product of the enabled canvas groups' alphas from the transform up to the stop
// transform (exclusive), times alpha unless a group that ignores its parents ends the walk.
float CalculateCanvasGroupAlpha(Transform* transform, Transform* stop, float alpha);

// The shared materials of images ("UI/Default") and text ("UI/Default Font").
Material* GetDefaultCanvasMaterial();
Material* GetDefaultCanvasTextMaterial();
void ReleaseDefaultCanvasMaterials();
