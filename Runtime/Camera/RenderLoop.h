// The camera's render loop: the visible (renderer, material) pairs listed by
// render queue into an opaque and a transparent list, the stages of one camera's
// render (opaque path, skybox, transparent objects) and the sort orders the
// loops draw in.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"

class Camera;
class Material;
class Shader;
class RenderTexture;
struct CullResults;
struct VisibleNode;

// Objects with a queue up to this are opaque.
constexpr int kQueueOpaqueLast = 2500;

struct RenderObjectData
{
    Material* material = nullptr;
    int16_t queueIndex = 0;
    uint16_t subsetIndex = 0;
    int16_t subShaderIndex = -1;
    uint16_t sourceMaterialIndex = 0;
    uint16_t lightmapIndex = 0;
    uint16_t customSortKey = 0;
    int32_t staticBatchIndex = 0;
    float distance = 0.0f;
    float distanceAlongView = 0.0f;
    const VisibleNode* visibleNode = nullptr;
    Shader* shader = nullptr;
    // Sorting layer order in the low half, sorting order in the high half.
    uint32_t sortingWord = 0;

    int16_t GetSortingLayerOrder() const { return int16_t(sortingWord & 0xFFFF); }
    int16_t GetSortingOrder() const { return int16_t(sortingWord >> 16); }
};

typedef std::vector<RenderObjectData> RenderObjectList;

// One pass to draw: the record's index in its list and the pass key.
struct RenderPassEntry
{
    uint32_t objectIndex;
    uint32_t key;
};

// Forward pass keys: pass index in bits 0-7, light mode in 8-15.
constexpr uint32_t kForwardFirstPassBit = 1u << 24;
constexpr uint32_t kForwardMultiPassBit = 1u << 25;
// Vertex-lit pass keys: pass index in bits 0-7.
constexpr uint32_t kVertexFirstPassBit = 1u << 16;
constexpr uint32_t kVertexMultiPassBit = 1u << 17;

class RenderLoop
{
public:
    static constexpr int kMaxTemporaryTextures = 8;

    explicit RenderLoop(Camera& camera);
    ~RenderLoop();

    void Prepare(bool suppressRenderables, bool hasReplacement);
    // Keeps a temporary texture until ReleaseTemporaryTextures; past the last
    // slot the texture goes back to the pool at once, with an error.
    void AddTemporaryTexture(RenderTexture* texture);
    // Returns the kept textures and the render's grab-pass textures to the pool.
    void ReleaseTemporaryTextures();
    int GetTemporaryTextureCount() const { return m_TemporaryTextureCount; }

    Camera& GetCamera() const { return m_Camera; }
    CullResults* GetCullResults() const { return m_CullResults; }
    const Matrix4x4f& GetWorldToCameraMatrix() const { return m_WorldToCameraMatrix; }
    const Vector3f& GetCameraPosition() const { return m_CameraPosition; }
    bool GetSortByViewDepth() const { return m_SortByViewDepth; }
    bool GetSuppressRenderables() const { return m_SuppressRenderables; }
    void SetQueueRange(int start, int end)
    {
        m_QueueRangeStart = start;
        m_QueueRangeEnd = end;
    }
    int GetQueueRangeStart() const { return m_QueueRangeStart; }
    int GetQueueRangeEnd() const { return m_QueueRangeEnd; }
    RenderObjectList& GetObjects(int index) { return m_Objects[index]; }
    ImageFilters& GetImageFilters() { return m_ImageFilters; }

    // The forward and vertex-lit loops' per-call arrays, kept between frames so
    // that large scenes do not allocate them anew every frame.
    struct DrawScratch
    {
        std::vector<int> subShaders;
        std::vector<uint8_t> vertexLitMode;
        std::vector<RenderPassEntry> passes;
        std::vector<size_t> lightBlocks;
        std::vector<uint8_t> lightBuffer;
        // Empty between calls; its instance array keeps its size.
        BatchRenderer batch;
    };
    DrawScratch& GetDrawScratch() { return m_DrawScratch; }

private:
    void ReleaseTextures();

    friend void DoRenderLoop(RenderLoop& loop, int renderPath, CullResults& cullResults, bool suppressRenderables);

    Camera& m_Camera;
    CullResults* m_CullResults = nullptr;
    Matrix4x4f m_WorldToCameraMatrix;
    Rectf m_RenderRect;
    Vector3f m_CameraPosition;
    bool m_SortByViewDepth = false;
    bool m_SuppressRenderables = false;
    bool m_HasReplacementShader = false;
    int m_QueueRangeStart = 0;
    int m_QueueRangeEnd = 0;
    RenderObjectList m_Objects[2];
    DrawScratch m_DrawScratch;
    RenderTexture* m_TemporaryTextures[kMaxTemporaryTextures] = {};
    int m_TemporaryTextureCount = 0;
    ImageFilters m_ImageFilters;
};

RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);

// Lists the visible pairs and runs the camera's path over them.
void DoRenderLoop(RenderLoop& loop, int renderPath, CullResults& cullResults, bool suppressRenderables);

// Runs the opaque or the final chain of the camera's image filters, writing the
// last image to finalTarget.
void RenderImageFilters(RenderLoop& loop, RenderTexture* finalTarget, bool opaquePass);

// The forward loop over one list: ALWAYS, FORWARDBASE and FORWARDADD passes, or
// the VERTEX family for shaders whose only usable sub-shader is vertex-lit.
void RenderForwardObjects(RenderLoop& loop, RenderObjectList& objects, bool opaque, bool disableBatching, bool clear);

// The vertex-lit loop over one list: ALWAYS, VERTEX, and VERTEXLM or
// VERTEXLMRGBM for lightmapped objects, with vertex lights only.
void RenderVertexLitObjects(RenderLoop& loop, RenderObjectList& objects, bool opaque, bool clear);
// Whether a vertex-lit pass draws for an object of this lightmapped state.
bool VertexLitShouldUsePass(uint32_t availableOptions, uint32_t requiredOptions, int lightMode, bool lightmapped, bool rgbm);
// True while the vertex-lit loop draws its objects (not its renderables).
bool IsDrawingVertexLitObjects();

// The sort orders, as "less" predicates over pass entries.
bool ForwardOpaqueLess(const RenderObjectList& objects, const RenderPassEntry& a, const RenderPassEntry& b);
bool ForwardTransparentLess(const RenderObjectList& objects, const RenderPassEntry& a, const RenderPassEntry& b);
bool VertexLitOpaqueLess(const RenderObjectList& objects, const RenderPassEntry& a, const RenderPassEntry& b);
bool VertexLitTransparentLess(const RenderObjectList& objects, const RenderPassEntry& a, const RenderPassEntry& b);

// Sets the device's inverse scale, the per-object LOD vector and "ENABLE_LOD_FADE".
void SetupLODFade(float lodFade, float invScale);
