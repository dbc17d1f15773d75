// Collects consecutive renderer draws that share one pass channel binding and one
// renderer kind, and hands them to the kind's batch draw in one go.
#pragma once

#include <cstddef>
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"

// Renderer kinds that batch.
enum BatchRendererKind
{
    kBatchMeshRenderer = 1,
    kBatchSpriteRenderer = 4,
    kBatchParticleRenderer = 8,
};

// What the batcher needs of a renderer.
class BatchableRenderer
{
public:
    virtual ~BatchableRenderer() = default;
    virtual int GetBatchRendererKind() const = 0;
    // Particle renderers in render mode 4 never batch.
    virtual int GetParticleRenderMode() const { return 0; }
    // Draws one subset at once (the world matrix is already set).
    virtual void Render(int subsetIndex, const ChannelAssigns& channels) = 0;
};

struct BatchInstanceData
{
    Matrix4x4f xform;
    BatchableRenderer* renderer;
    int subsetIndex;
    int xformType;
};

// The batch draw of a renderer kind, and the object-matrix set-up of the render
// loop; registered by the modules that own them.
typedef void (*RendererBatchDraw)(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);
void SetRendererBatchDraw(int kind, RendererBatchDraw draw);
typedef void (*ObjectMatrixSetup)(const Matrix4x4f& matrix, int transformType);
// Null restores the default: the device's SetWorldMatrixAndType.
void SetObjectMatrixSetup(ObjectMatrixSetup setup);
// Sets an object's matrix through the registered set-up.
void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType);

class BatchRenderer
{
public:
    BatchRenderer();
    // The collected draw, or null when it was drawn at once.
    BatchInstanceData* Add(BatchableRenderer* renderer, int subsetIndex, const ChannelAssigns* channels, const Matrix4x4f& xform,
                           int xformType);
    void Flush();
    size_t GetPendingCount() const { return m_Count; }

private:
    std::vector<BatchInstanceData> m_Instances;
    size_t m_Count;
    const ChannelAssigns* m_Channels;
    int m_Kind;
};
