// BaseRenderer: defaults, cached world bounds and the lightmap index rules.
#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/Core/Logging/LogAssert.h"

// Starts a renderer without a lightmap and with both bounds flags dirty, so the first GetWorldAABB
// call runs UpdateTransformInfo before it reads the cached box; later calls reuse the box until a
// flag is set again.
BaseRenderer::BaseRenderer(RendererType type)
    : m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f)
    , m_RendererType(type)
    , m_LightmapIndex(kNoLightmapIndex)
    , m_CastShadows(true)
    , m_ReceiveShadows(true)
    , m_IsVisible(false)
    , m_TransformDirty(true)
    , m_BoundsDirty(true)
    , m_NeedsForwardInDeferred(false)
    , m_SortingWord(0)
{
}

void BaseRenderer::GetWorldAABB(AABB& result)
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    result = m_TransformInfo.worldAABB;
}

void BaseRenderer::SetLightmapIndex(int index)
{
    // -1 is the accepted way to clear the lightmap and logs nothing, while 300 clears it with an
    // error.
    if (index == -1)
    {
        m_LightmapIndex = kNoLightmapIndex;
        return;
    }
    if (index < 0 || index > 255)
    {
        ErrorString("Lightmap index must be less than 256");
        m_LightmapIndex = kNoLightmapIndex;
        return;
    }
    m_LightmapIndex = static_cast<uint8_t>(index);
}
