// Render-state objects created once per description, and the filter that lets a
// device skip a Set call whose state is already applied.
#pragma once

#include <cstring>
#include <memory>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

template<typename TDesc, typename TState>
class GfxStateObjectCache
{
public:
    // The cached object of an equal description, else a new one.
    TState* Get(const TDesc& desc)
    {
        for (const std::unique_ptr<TState>& state : m_States)
            if (std::memcmp(&state->sourceState, &desc, sizeof(TDesc)) == 0)
                return state.get();
        m_States.emplace_back(new TState{desc});
        return m_States.back().get();
    }
    size_t Size() const { return m_States.size(); }

private:
    std::vector<std::unique_ptr<TState>> m_States;
};

class GfxRenderStateCache
{
public:
    DeviceBlendState* CreateBlendState(const GfxBlendState& d) { return m_Blend.Get(d); }
    DeviceDepthState* CreateDepthState(const GfxDepthState& d) { return m_Depth.Get(d); }
    DeviceStencilState* CreateStencilState(const GfxStencilState& d) { return m_Stencil.Get(d); }
    DeviceRasterState* CreateRasterState(const GfxRasterState& d) { return m_Raster.Get(d); }

    // Each Change* notes the state and says whether it differs from the applied one.
    bool ChangeBlendState(const DeviceBlendState* state, float alphaRef)
    {
        if (state == m_CurrentBlend && alphaRef == m_CurrentAlphaRef)
            return false;
        m_CurrentBlend = state;
        m_CurrentAlphaRef = alphaRef;
        return true;
    }
    bool ChangeDepthState(const DeviceDepthState* state)
    {
        if (state == m_CurrentDepth)
            return false;
        m_CurrentDepth = state;
        return true;
    }
    bool ChangeStencilState(const DeviceStencilState* state, int ref)
    {
        if (state == m_CurrentStencil && ref == m_CurrentStencilRef)
            return false;
        m_CurrentStencil = state;
        m_CurrentStencilRef = ref;
        return true;
    }
    bool ChangeRasterState(const DeviceRasterState* state)
    {
        if (state == m_CurrentRaster)
            return false;
        m_CurrentRaster = state;
        return true;
    }
    // Forgets what is applied, so the next Set of any state object is a change.
    void Invalidate()
    {
        m_CurrentBlend = nullptr;
        m_CurrentDepth = nullptr;
        m_CurrentStencil = nullptr;
        m_CurrentRaster = nullptr;
    }

    const DeviceBlendState* GetCurrentBlendState() const { return m_CurrentBlend; }
    float GetCurrentAlphaRef() const { return m_CurrentAlphaRef; }
    const DeviceDepthState* GetCurrentDepthState() const { return m_CurrentDepth; }
    const DeviceStencilState* GetCurrentStencilState() const { return m_CurrentStencil; }
    const DeviceRasterState* GetCurrentRasterState() const { return m_CurrentRaster; }

private:
    GfxStateObjectCache<GfxBlendState, DeviceBlendState> m_Blend;
    GfxStateObjectCache<GfxDepthState, DeviceDepthState> m_Depth;
    GfxStateObjectCache<GfxStencilState, DeviceStencilState> m_Stencil;
    GfxStateObjectCache<GfxRasterState, DeviceRasterState> m_Raster;
    const DeviceBlendState* m_CurrentBlend = nullptr;
    const DeviceDepthState* m_CurrentDepth = nullptr;
    const DeviceStencilState* m_CurrentStencil = nullptr;
    const DeviceRasterState* m_CurrentRaster = nullptr;
    float m_CurrentAlphaRef = 0.0f;
    int m_CurrentStencilRef = 0;
};
