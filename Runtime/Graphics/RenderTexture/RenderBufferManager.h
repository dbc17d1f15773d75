// The pool of temporary render textures: textures given back are handed out
// again to a request that matches exactly, and destroyed once unused for more
// than a number of frames. Textures are kept by instance ID, so one destroyed
// elsewhere simply stops matching.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Core/Memory/PoolNodeAllocator.h"
#include "Runtime/Objects/Object.h"

class RenderTexture;

// Flags of RenderBufferManager::GetTempBuffer.
enum RenderBufferFlags
{
    kRBCubemap = 1 << 0,
    kRBDiscardContents = 1 << 1,    // a reused texture's contents are discarded
    kRBDepthSurfaceOption = 1 << 2, // RenderTexture::SetDepthSurfaceOption
};

// Colour conversion of a temporary texture's reads and writes.
enum RenderTextureReadWrite
{
    kRTReadWriteDefault = 0, // sRGB in linear colour space
    kRTReadWriteLinear = 1,
    kRTReadWriteSRGB = 2,
};

class RenderBufferManager
{
public:
    // What the player loop passes to GarbageCollect every frame.
    enum
    {
        kMaxUnusedFrames = 15
    };

    RenderBufferManager() = default;
    ~RenderBufferManager();
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // A width or height below 1 takes both from the current camera (-n: its size
    // divided by n). Null for an invalid request or without a camera. The texture
    // is created on the device when first made active.
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags, int readWrite,
                                 int antiAliasing);
    // Reports a texture that the pool did not hand out; null is ignored.
    void ReleaseTempBuffer(RenderTexture* texture);
    // Advances the frame and destroys free textures unused for more than maxUnusedFrames.
    void GarbageCollect(int maxUnusedFrames);
    // Destroys every texture of the pool, handed out or free.
    void Cleanup();

    int GetFreeCount() const;
    int GetTakenCount() const { return m_Taken ? int(m_Taken->size()) : 0; }
    uint32_t GetFrame() const { return m_Frame; }

private:
    struct FreeEntry
    {
        FreeEntry* previous;
        FreeEntry* next;
        uint32_t frame; // the frame counter at release
        InstanceID instanceID;
    };
    typedef std::set<InstanceID, std::less<InstanceID>, PoolNodeAllocator<InstanceID>> TakenSet;

    void CreatePools();
    void RemoveFreeEntry(FreeEntry* entry);

    std::optional<MemoryPool> m_EntryPool;
    std::optional<MemoryPool> m_NodePool;
    std::optional<TakenSet> m_Taken;
    // Circular list through a sentinel, oldest release first.
    FreeEntry m_FreeList = {&m_FreeList, &m_FreeList, 0, 0};
    int m_TempBufferCount = 0;
    uint32_t m_Frame = 0;
};

// The process's pool, made at engine start and destroyed (with its textures) at shut-down.
RenderBufferManager& GetRenderBufferManager();
void InitRenderBufferManager();
void CleanupRenderBufferManager();
