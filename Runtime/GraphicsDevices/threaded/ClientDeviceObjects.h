// The records the client device hands to the engine in place of the real
// device's objects: each holds the real handle, filled at once when the client
// calls the real device itself, or by the render worker when it replays the
// command that creates it. Also the maps that give one state object per
// distinct description.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include "Runtime/GfxDevice/GfxDevice.h"

struct ClientDeviceBlendState : DeviceBlendState
{
    DeviceBlendState* realState = nullptr;
};
struct ClientDeviceDepthState : DeviceDepthState
{
    DeviceDepthState* realState = nullptr;
};
struct ClientDeviceStencilState : DeviceStencilState
{
    DeviceStencilState* realState = nullptr;
};
struct ClientDeviceRasterState : DeviceRasterState
{
    DeviceRasterState* realState = nullptr;
};

// Fixed-function stages: the engine's view (count and the client's own copy of
// the stages) and the real device's object.
struct ClientDeviceTextureCombiners : TextureCombiners
{
    TextureCombiners* realCombiners = nullptr;
};

// What a surface holds, for restore tracking.
enum SurfaceRestoreState : int32_t
{
    kSurfaceRestoreNone = 0,
    kSurfaceRestoreCleared = 1,
    kSurfaceRestoreRendered = 2,
    kSurfaceRestoreSwitchedAway = 3,
};

struct ClientDeviceRenderSurface : RenderSurfaceBase
{
    // Null stands for the real back buffer.
    RenderSurfaceHandle realSurface = nullptr;
    int32_t depthFormat = 0;
    int32_t restoreState = kSurfaceRestoreNone;
};

struct ClientDeviceComputeProgram
{
    ComputeProgram* realProgram = nullptr;
};

struct ClientDeviceConstantBuffer
{
    ComputeBufferID realBuffer = 0;
    uint32_t size = 0;
};

// One object per distinct description, compared byte by byte over the whole
// description (callers zero every byte no field covers). Objects live as long
// as the map; the real states they name are the real device's.
template<class Description, class Object>
class ClientStateMap
{
public:
    // The object of the description, and whether it was made by this call.
    std::pair<Object*, bool> Insert(const Description& description)
    {
        auto [at, inserted] = m_Objects.try_emplace(description);
        if (inserted)
            at->second.sourceState = description;
        return {&at->second, inserted};
    }
    size_t Size() const { return m_Objects.size(); }
    void Clear() { m_Objects.clear(); }

private:
    struct BytewiseLess
    {
        bool operator()(const Description& a, const Description& b) const { return std::memcmp(&a, &b, sizeof(Description)) < 0; }
    };
    std::map<Description, Object, BytewiseLess> m_Objects;
};
