// The temporary render-texture pool: matching, reuse, release and the
// per-frame collection of textures left unused.
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureHooks.h"

namespace
{
// Blocks of the two pools grow in bubbles of this many bytes.
const int kPoolBubbleSize = 32768;
// A taken-set node: tree links, colour and the instance ID.
const int kTakenNodeSize = 48;
// Pooled textures are never saved.
const int kTempBufferHideFlags = 4;

// Null outside the span between InitRenderBufferManager and CleanupRenderBufferManager.
RenderBufferManager* s_RenderBufferManager = nullptr;

// v & (v - 1) clears the lowest set bit: 8 & 7 is 0, but 6 & 5 is 4. Zero and negative values are
// refused first.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// A requested side from the camera's: -n divides it by n, anything else takes it.
int SideFromCamera(int requested, int cameraSide)
{
    // A request of -2 on a 1920 camera gives 960. Dividing in 64 bits keeps the negation of the
    // smallest int from overflowing.
    return requested < 0 ? int(int64_t(cameraSide) / -int64_t(requested)) : cameraSide;
}

// The pool stores IDs, not pointers, so a texture destroyed elsewhere comes back as null instead
// of dangling.
RenderTexture* FindRenderTexture(InstanceID id)
{
    Object* object = FindObjectByInstanceID(id);
    return object != nullptr && object->GetClassID() == kClassRenderTexture ? static_cast<RenderTexture*>(object) : nullptr;
}
}

RenderBufferManager::~RenderBufferManager() { Cleanup(); }

void RenderBufferManager::CreatePools()
{
    // The taken set is created last, so its presence shows that both pools exist too.
    if (m_Taken)
        return;
    m_EntryPool.emplace(false, "mempoolalloc", int(sizeof(FreeEntry)), kPoolBubbleSize, kMemPoolAlloc);
    m_NodePool.emplace(false, "mempoolalloc", kTakenNodeSize, kPoolBubbleSize, kMemPoolAlloc);
    // The set's allocator keeps a pointer to the node pool, which therefore has to be created
    // first.
    m_Taken.emplace(TakenSet::key_compare(), TakenSet::allocator_type(&*m_NodePool));
}

int RenderBufferManager::GetFreeCount() const
{
    int count = 0;
    for (const FreeEntry* entry = m_FreeList.next; entry != &m_FreeList; entry = entry->next)
        ++count;
    return count;
}

// Unlinks the entry and frees its memory, so callers must read its ID and next link beforehand.
// The list is circular around m_FreeList, so the ends need no special case.
void RenderBufferManager::RemoveFreeEntry(FreeEntry* entry)
{
    entry->previous->next = entry->next;
    entry->next->previous = entry->previous;
    m_EntryPool->Deallocate(entry);
}

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags,
                                                  int readWrite, int antiAliasing)
{
    GfxDevice& device = GetGfxDevice();
    // Default formats are replaced by the device's actual ones before the sRGB test and the pool
    // search, which both compare concrete formats.
    if (colorFormat == kRTFormatDefault)
        colorFormat = device.GetDefaultRTFormat();
    if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = device.GetDefaultHDRRTFormat();
    const bool wantsSRGB = readWrite == kRTReadWriteSRGB || (readWrite == kRTReadWriteDefault && GetActiveColorSpace() == 1);
    const bool sRGB = wantsSRGB && colorFormat != device.GetDefaultHDRRTFormat();
    const bool cube = (flags & kRBCubemap) != 0;

    // One side below 1 makes both come from the camera: 512 by -2 on a 1920 by 1080 camera becomes
    // 1920 by 540.
    if (width < 1 || height < 1)
    {
        if (cube)
            return nullptr;
        const RenderTextureCameraHooks& hooks = RenderTextureCameraHooksSlot().Table();
        ScreenRect rect;
        if (hooks.getCurrentCameraPixelRect == nullptr || !hooks.getCurrentCameraPixelRect(rect))
            return nullptr;
        int cameraX = 0, cameraY = 0, cameraWidth = 0, cameraHeight = 0;
        RoundScreenRect(rect, cameraX, cameraY, cameraWidth, cameraHeight);
        width = SideFromCamera(width, cameraWidth);
        height = SideFromCamera(height, cameraHeight);
    }
    if (cube && (width != height || !IsPowerOfTwo(width)))
        return nullptr;
    // Leaves 1, 2, 4 and 8 samples.
    if (antiAliasing < 1 || antiAliasing > 8 || !IsPowerOfTwo(antiAliasing))
        return nullptr;
    const int dimension = cube ? kTexDimCube : kTexDim2D;
    const bool depthOption = (flags & kRBDepthSurfaceOption) != 0;
    const bool discard = (flags & kRBDiscardContents) != 0;

    CreatePools();
    for (FreeEntry* entry = m_FreeList.next; entry != &m_FreeList; entry = entry->next)
    {
        // Everything that shapes the surface must match exactly; a larger texture is not used for
        // a smaller request. Entries whose texture is gone are skipped here and removed by
        // GarbageCollect.
        RenderTexture* rt = FindRenderTexture(entry->instanceID);
        if (rt == nullptr || rt->GetDepthFormat() != depthFormat || rt->GetColorFormat() != colorFormat ||
            rt->GetDimension() != dimension || rt->GetSRGB() != sRGB || rt->GetAntiAliasing() != antiAliasing ||
            rt->GetDepthSurfaceOption() != depthOption || rt->GetWidth() != width || rt->GetHeight() != height)
            continue;
        m_Taken->insert(entry->instanceID);
        RemoveFreeEntry(entry);
        // The previous user may have changed the sampling settings, so a reused texture gets the
        // defaults back.
        GLTextureSettings& settings = rt->GetSettings();
        settings.m_FilterMode = kTexFilterBilinear;
        settings.m_Aniso = 0;
        settings.m_MipBias = 0.0f;
        settings.m_WrapMode = kTexWrapClamp;
        rt->ApplySettings();
        rt->SetDiscardOnCreate(discard);
        if (discard)
            rt->DiscardContents();
        return rt;
    }

    // Counts up only when nothing in the pool matched; a reused texture keeps the number in its
    // name.
    ++m_TempBufferCount;
    RenderTexture* rt = static_cast<RenderTexture*>(NewObjectForFactory<RenderTexture>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(rt);
    rt->Reset();
    rt->SetHideFlags(kTempBufferHideFlags);
    rt->SetName(FormatString("TempBuffer %d", m_TempBufferCount).c_str());
    rt->SetWidth(width);
    rt->SetHeight(height);
    rt->SetColorFormat(colorFormat);
    rt->SetDepthFormat(depthFormat);
    rt->SetDimension(dimension);
    rt->m_SRGB = sRGB;
    rt->SetAntiAliasing(antiAliasing);
    rt->SetDepthSurfaceOption(depthOption);
    // Comes after the setters so that it sees the complete description.
    rt->AwakeFromLoad(kDefaultAwakeFromLoad);
    m_Taken->insert(rt->GetInstanceID());
    return rt;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    const InstanceID id = texture->GetInstanceID();
    // Erasing doubles as the ownership check. A second release of the same texture also ends here,
    // which keeps it from entering the free list twice.
    if (!m_Taken || m_Taken->erase(id) == 0)
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", id);
        return;
    }
    FreeEntry* entry = static_cast<FreeEntry*>(m_EntryPool->Allocate());
    entry->frame = m_Frame;
    entry->instanceID = id;
    // Joins at the tail, so the search in GetTempBuffer meets the longest-released textures first.
    entry->next = &m_FreeList;
    entry->previous = m_FreeList.previous;
    m_FreeList.previous->next = entry;
    m_FreeList.previous = entry;
}

// Looks only at released textures; one still taken is kept however long it is held.
void RenderBufferManager::GarbageCollect(int maxUnusedFrames)
{
    ++m_Frame;
    for (FreeEntry* entry = m_FreeList.next; entry != &m_FreeList;)
    {
        FreeEntry* next = entry->next;
        // A texture released at frame 10 with a limit of 2 has age 2 at frame 12 and stays, then
        // age 3 at frame 13 and goes. A negative age, as after the counter wraps, also removes it.
        const int age = int(m_Frame - entry->frame);
        if (age > maxUnusedFrames || age < 0)
        {
            if (RenderTexture* rt = FindRenderTexture(entry->instanceID))
                DestroyObject(rt);
            RemoveFreeEntry(entry);
        }
        entry = next;
    }
}

// Destroys the taken textures as well, so pointers that callers still hold become invalid. The
// pools themselves stay and can be used again.
void RenderBufferManager::Cleanup()
{
    for (FreeEntry* entry = m_FreeList.next; entry != &m_FreeList;)
    {
        FreeEntry* next = entry->next;
        if (RenderTexture* rt = FindRenderTexture(entry->instanceID))
            DestroyObject(rt);
        RemoveFreeEntry(entry);
        entry = next;
    }
    if (m_Taken)
    {
        for (InstanceID id : *m_Taken)
            if (RenderTexture* rt = FindRenderTexture(id))
                DestroyObject(rt);
        m_Taken->clear();
    }
}

// Dereferences without a check, so InitRenderBufferManager must have run first.
RenderBufferManager& GetRenderBufferManager() { return *s_RenderBufferManager; }

void InitRenderBufferManager()
{
    if (s_RenderBufferManager == nullptr)
        s_RenderBufferManager = NORVA_NEW(RenderBufferManager, kMemRenderer);
}

void CleanupRenderBufferManager()
{
    // The destructor runs Cleanup, so the pooled textures must still be destroyable at this point.
    NORVA_DELETE(s_RenderBufferManager, kMemRenderer);
    s_RenderBufferManager = nullptr;
}
