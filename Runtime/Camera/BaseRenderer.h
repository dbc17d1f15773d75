// BaseRenderer: the renderer state that culling and the render loops read, shared
// by scene renderers (the Renderer component) and transient ones.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/BatchRenderer.h"

// The renderer kind each renderer class passes to its constructor.
enum RendererType : uint8_t
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererCloth = 3,
    kRendererSprite = 4,
    kRendererParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererIntermediate = 9,
};

// The world matrix and bounds a renderer keeps; copied verbatim into visible-node records.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    AABB localAABB{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    float invScale = 1.0f;
    int transformType = 0;
};

// The batch renderer collects renderers by their type code (mesh 1, sprite 4, ...).
class BaseRenderer : public BatchableRenderer
{
public:
    // 255: no lightmap. 254: lightmapped, but drawn without a lightmap texture.
    static constexpr uint8_t kNoLightmapIndex = 255;
    static constexpr uint8_t kLightmappedWithoutTextureIndex = 254;

    explicit BaseRenderer(RendererType type);
    ~BaseRenderer() override {}

    // Draws one subset of the geometry with the current pass (the world matrix is set).
    void Render(int subsetIndex, const ChannelAssigns& channels) override = 0;
    int GetBatchRendererKind() const override { return m_RendererType; }
    // Recomputes the transform information and the world bounds.
    virtual void UpdateTransformInfo() = 0;
    virtual void RendererBecameVisible() { m_IsVisible = true; }
    virtual void RendererBecameInvisible() { m_IsVisible = false; }
    // The layer culling uses.
    virtual int GetLayer() const = 0;
    virtual float GetSortingDistanceBias() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    // Instance ID of the material at the index.
    virtual int32_t GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    virtual int GetStaticBatchIndex() const { return 0; }
    virtual uint32_t GetMeshID() const { return 0; }
    // Hash of the material properties the renderer overrides; 0 for none.
    virtual uint32_t GetCustomPropertiesHash() const { return 0; }
    virtual int GetDistanceSortingOrder() const { return 0; }
    // The renderer scene moved the renderer's node.
    virtual void SetSceneHandle(int) {}
    // Culling found it visible for a camera that asks: "OnWillRenderObject".
    virtual void SendWillRenderObject() {}
    // Whether light probes light the renderer, where its probe is looked up (the
    // centre given, or an anchor of its own) and the cell its last lookup found.
    virtual bool GetUseLightProbes() const { return false; }
    virtual Vector3f GetLightProbePosition(const Vector3f& center) const { return center; }
    virtual int32_t* GetLightProbeCellCache() { return nullptr; }

    // Runs the transform update first when the transform or the bounds are dirty.
    void GetWorldAABB(AABB& result);

    // -1 for "no lightmap" (255), else the stored index.
    int GetLightmapIndex() const { return m_LightmapIndex == kNoLightmapIndex ? -1 : m_LightmapIndex; }
    // -1 and 0..255 are stored; anything else logs an error and stores "no lightmap".
    void SetLightmapIndex(int index);
    bool IsLightmapped() const { return m_LightmapIndex != kNoLightmapIndex; }
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool cast) { m_CastShadows = cast; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }
    bool IsLightmappedForRendering() const { return m_LightmapIndex < kLightmappedWithoutTextureIndex; }
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }

    RendererType GetRendererType() const { return static_cast<RendererType>(m_RendererType); }
    bool IsVisibleInScene() const { return m_IsVisible; }
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    uint32_t GetSortingWord() const { return m_SortingWord; }

protected:
    Vector4f m_LightmapTilingOffset;
    uint8_t m_RendererType;
    uint8_t m_LightmapIndex;
    bool m_CastShadows;
    bool m_ReceiveShadows;
    bool m_IsVisible;
    bool m_TransformDirty;
    bool m_BoundsDirty;
    bool m_NeedsForwardInDeferred;
    TransformInfo m_TransformInfo;
    uint32_t m_SortingWord; // sorting order << 16 | sorting layer position
};
