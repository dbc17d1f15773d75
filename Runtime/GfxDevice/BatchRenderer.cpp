/*
 * Draws arrive one at a time through Add, which either queues them or issues them at once, and
 * Flush submits whatever is queued. A queue holds draws of one ChannelAssigns pointer and one
 * kind, because a change of either flushes first. A queue of one goes through the renderer's own
 * Render, a longer one to the function registered for its kind. The registered functions are
 * file-wide state shared by all BatchRenderer objects. The caller has to call Flush after its last
 * Add, or the remaining draws stay queued.
 */
#include "Runtime/GfxDevice/BatchRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
RendererBatchDraw s_BatchDraws[3] = {nullptr, nullptr, nullptr}; // mesh, sprite, particle

int KindSlot(int kind)
{
    return kind == kBatchMeshRenderer ? 0 : kind == kBatchSpriteRenderer ? 1 : kind == kBatchParticleRenderer ? 2 : -1;
}

void DeviceObjectMatrix(const Matrix4x4f& matrix, int transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
}

ObjectMatrixSetup s_ObjectMatrixSetup = &DeviceObjectMatrix;
}

void SetRendererBatchDraw(int kind, RendererBatchDraw draw)
{
    const int slot = KindSlot(kind);
    if (slot >= 0)
        s_BatchDraws[slot] = draw;
}

void SetObjectMatrixSetup(ObjectMatrixSetup setup) { s_ObjectMatrixSetup = setup ? setup : &DeviceObjectMatrix; }

void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType) { s_ObjectMatrixSetup(matrix, transformType); }

BatchRenderer::BatchRenderer()
    : m_Count(0)
    , m_Channels(nullptr)
    , m_Kind(0)
{
    m_Instances.resize(128);
}

BatchInstanceData* BatchRenderer::Add(BatchableRenderer* renderer, int subsetIndex, const ChannelAssigns* channels,
                                      const Matrix4x4f& xform, int xformType)
{
    const int kind = renderer->GetBatchRendererKind();
    if (channels != m_Channels || kind != m_Kind)
    {
        Flush();
        m_Channels = channels;
        m_Kind = kind;
    }
    GfxDevice& device = GetGfxDevice();
    const bool kindBatches = kind == kBatchMeshRenderer || kind == kBatchSpriteRenderer ||
                             (kind == kBatchParticleRenderer && renderer->GetParticleRenderMode() != 4);
    const bool collect = channels != nullptr && (channels->GetSourceMap() & 1) != 0 && !device.IsPositionRequiredForTexGen() &&
                         !device.IsNormalRequiredForTexGen() && kindBatches && s_BatchDraws[KindSlot(kind)] != nullptr;
    if (!collect)
    {
        s_ObjectMatrixSetup(xform, xformType);
        // With null channels the matrix is still set, but nothing is drawn.
        if (channels)
            renderer->Render(subsetIndex, *channels);
        return nullptr;
    }
    // Growing can move the instances, so a pointer returned by an earlier Add must not be used
    // after a later one.
    if (m_Count == m_Instances.size())
        m_Instances.resize(m_Instances.size() * 2);
    BatchInstanceData& data = m_Instances[m_Count++];
    data.xform = xform;
    data.renderer = renderer;
    data.subsetIndex = subsetIndex;
    data.xformType = xformType;
    return &data;
}

void BatchRenderer::Flush()
{
    if (m_Count == 1)
    {
        const BatchInstanceData& data = m_Instances[0];
        s_ObjectMatrixSetup(data.xform, data.xformType);
        data.renderer->Render(data.subsetIndex, *m_Channels);
    }
    else if (m_Count > 1)
    {
        s_BatchDraws[KindSlot(m_Kind)](m_Instances.data(), m_Count, *m_Channels);
    }
    // The vector keeps its size, so the next batch reuses the storage.
    m_Count = 0;
    m_Channels = nullptr;
    m_Kind = 0;
}
