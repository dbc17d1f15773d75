// The records that pass between canvas renderers, canvases and the batcher:
// canvas elements and their container, renderer slots, batches, and the build
// of a canvas's batches (overlap depths, sort, draw runs, batched meshes).
#pragma once

#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/IMGUI/TextLayout/UIVertex.h"

class MaterialPropertyBlock;
class Mesh;
struct CanvasElementContainer;

// Element kinds.
enum CanvasElementKind : int
{
    kCanvasElementPlain = 0,
    kCanvasElementMask = 1,    // opens a stencil level
    kCanvasElementClosing = 2, // closes the stencil level of a mask
};

// Most vertices of one batch: its indices are 16-bit.
constexpr int kCanvasBatchVertexLimit = 65535;

struct CanvasElement
{
    int material = 0;     // instance ID; 0 none
    int texture = 0;      // instance ID bound as "_MainTex"; 0 none
    int primaryIndex = 0; // element index of the renderer's first slot; the last sort key
    Matrix4x4f matrix;    // element space to canvas space
    Vector3f boundsMin = Vector3f(kInfinity, kInfinity, kInfinity);
    Vector3f boundsMax = Vector3f(-kInfinity, -kInfinity, -kInfinity);
    Rectf canvasRect;
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float alpha = 1.0f;
    const UIVertex* vertices = nullptr; // the renderer's array; not owned
    int vertexCount = 0;
    int kind = kCanvasElementPlain;
    bool nestedCanvas = false; // a placeholder for a nested canvas at this place of the order

    static constexpr float kInfinity = __builtin_huge_valf();
};

// A renderer's place in a container; the container fills and resets it.
struct CanvasRendererSlot
{
    CanvasElementContainer* container = nullptr;
    int elementIndex = -1;
    int slotIndex = -1;
    int depth = -1;

    void Reset()
    {
        container = nullptr;
        elementIndex = slotIndex = depth = -1;
    }
};

struct CanvasElementContainer
{
    Matrix4x4f worldToCanvas;
    std::vector<CanvasRendererSlot*> slots; // in element order; null for a removed slot
    std::vector<CanvasElement> elements;
    bool batchesDirty = true;
    bool hierarchyDirty = true;

    // Registers the slot with a new element at the end; both flags set.
    void AddElement(CanvasRendererSlot& slot);
    // Empties the slot's entry (when it is one of ours) and resets it; both flags set.
    void RemoveSlot(CanvasRendererSlot& slot);
    // Resets every slot still pointing here and empties both arrays; releasing
    // frees their storage too.
    void Clear(bool releaseStorage);
    void SetDirty() { batchesDirty = hierarchyDirty = true; }
};

struct CanvasBatch
{
    std::vector<int> materials;                         // one per draw: draw i is sub-mesh i
    std::vector<MaterialPropertyBlock*> propertyBlocks; // "_MainTex", or null; owned
    Mesh* mesh = nullptr;                               // "BatchedMesh"; owned
    std::vector<uint8_t> nestedCanvasMarks;             // 1 for a nested-canvas placeholder
};

typedef std::map<int, CanvasBatch> CanvasBatchMap;

// Scratch records of a build.
struct CanvasElementSortKey
{
    int depth;
    int elementIndex;
    int primaryIndex;
    int material;
    int texture;
};

struct CanvasDrawRun
{
    int vertexCount = 0;
    const CanvasElement* firstElement = nullptr;
    int elementCount = 0;
    bool hasGeometry = false;
};

// Rebuilds every batch of a canvas from its elements (count 0 when the canvas alpha is not positive).
void BuildCanvasBatches(const CanvasElement* elements, int count, float canvasAlpha, CanvasBatchMap& batches);
// Destroys the meshes and property blocks and empties the draw lists; the entries stay.
void ClearCanvasBatches(CanvasBatchMap& batches);
// The mesh's bounds; the zero box without a mesh.
AABB GetCanvasBatchBounds(const CanvasBatch& batch);

// The build's steps, in calling order.
// Overlap depths (-1: the element takes no part) for every element.
void AssignCanvasElementDepths(const CanvasElement* elements, int count, CanvasElementSortKey* keys);
bool CompareCanvasElementKeys(const CanvasElementSortKey& p, const CanvasElementSortKey& q);
// The taking part elements copied in sorted order; answers how many.
int SortCanvasElements(const CanvasElement* elements, int count, std::vector<CanvasElement>& sorted);
int MakeCanvasDrawRun(const CanvasElement* first, const CanvasElement* end, CanvasDrawRun& run);
void CollectCanvasDrawRuns(const CanvasElement* first, const CanvasElement* end, std::vector<CanvasDrawRun>& runs);
void GetOrCreateBatchedMesh(CanvasBatch& batch);
void BuildCanvasBatchMesh(const CanvasDrawRun* runs, int runCount, CanvasBatch& batch, float canvasAlpha);

// Two canvas rects overlap unless one lies strictly beside the other.
bool CanvasRectsOverlap(const Rectf& a, const Rectf& b);
