// CanvasRenderer (class 222): the component through which scripts hand UI
// geometry (vertices, colour, material, texture, mask flag) to the canvas it
// belongs to. Changes raise dirty bits; before the canvas batches, the dirty
// state is copied into the renderer's elements.
#pragma once

#include <cstdint>
#include "Runtime/Canvas/CanvasBatch.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"

class Canvas;
class Material;
class Texture;

class CanvasRenderer : public Component
{
    DECLARE_ENGINE_CLASS(CanvasRenderer, Component)

public:
    // What SyncElements copies into the element of every registered slot.
    enum DirtyFlags : uint16_t
    {
        kDirtyCanvasRect = 0x001,
        kDirtyMatrix = 0x002,
        kDirtyBounds = 0x004,
        kDirtyMaterial = 0x008, // material by kind, and the texture
        kDirtyKind = 0x010,
        kDirtyVertices = 0x020,
        kDirtyColor = 0x040,
        kDirtyAlpha = 0x080,
        kDirtyPrimaryIndex = 0x100,
        kSyncWhileInactive = 0x200, // the sync runs even while the game object is inactive
        kDirtyAll = 0x1FF,
    };

    CanvasRenderer(MemLabelId label, ObjectCreationMode mode);
    ~CanvasRenderer() override;

    DECLARE_OBJECT_SERIALIZE()

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    // Copies count vertices; the array is kept when the count is unchanged.
    void SetVertices(const UIVertex* vertices, int count);
    const UIVertex* GetVertices() const { return m_Vertices; }
    int GetVertexCount() const { return m_VertexCount; }
    void SetMaterial(Material* material, Texture* texture);
    Material* GetMaterial() const;
    int GetMaterialID() const { return m_Material; }
    int GetTextureID() const { return m_Texture; }
    int GetMaskMaterialID() const { return m_MaskMaterial; }
    int GetMaskClosingMaterialID() const { return m_MaskClosingMaterial; }
    void SetIsMask(bool isMask);
    bool GetIsMask() const { return m_IsMask; }
    void Clear();

    // -1 before the canvas has placed the renderer.
    int GetRelativeDepth() const { return m_FirstSlot.container != nullptr ? m_FirstSlot.elementIndex : -1; }
    int GetAbsoluteDepth() const { return m_FirstSlot.container != nullptr ? m_FirstSlot.depth : -1; }
    uint16_t GetDirtyFlags() const { return m_DirtyFlags; }
    Canvas* GetCanvas() const { return m_Canvas; }
    const CanvasRendererSlot& GetFirstSlot() const { return m_FirstSlot; }
    const CanvasRendererSlot& GetSecondSlot() const { return m_SecondSlot; }

    // Called by the canvas's element rebuild; answers the canvas that took the element.
    static Canvas* RegisterWithCanvas(CanvasRenderer& renderer, Canvas& canvas, int kind);
    // Copies the dirty state into the elements (the canvas manager's flush).
    void SyncElements();

    void OnTransformChanged(int mask);
    void OnCanvasGroupChanged() { AddDirty(kDirtyAlpha); }

    // The stencil copies of the material (mask and closing).
    void CreateMaskMaterials();
    void ReleaseMaskMaterials();

private:
    void AddDirty(uint16_t bits);
    void ReleaseVertices();
    void RefreshElement(CanvasRendererSlot& slot, bool second, uint16_t bit, float alpha);
    // Vertex arrays replaced while an element still points at them wait here
    // until the renderer's next sync gives the element the new array.
    void ReleaseRetiredVertices();

    ColorRGBAf m_Color;
    UIVertex* m_Vertices;
    int m_VertexCount;
    int m_Material;
    int m_MaskMaterial;
    int m_MaskClosingMaterial;
    int m_Texture;
    uint16_t m_DirtyFlags;
    bool m_IsMask;
    Canvas* m_Canvas;
    CanvasRendererSlot m_FirstSlot;
    CanvasRendererSlot m_SecondSlot;
    UIVertex* m_RetiredVertices;
};

// Marks the canvas's hierarchy for a rebuild and its parents' up to the first with elements.
void MarkCanvasHierarchyForRebuildUpwards(Canvas& canvas);
