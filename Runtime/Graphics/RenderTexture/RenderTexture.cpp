// Render textures: settings, surface creation and release, activation as the
// render target, and the process-wide switch and list.
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureHooks.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/ShaderProperties/PropertySheet.h"

namespace
{
// Colour bytes per pixel by render-texture format code.
const int kColorBytesPerPixel[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4};
// Indexed by DepthBufferFormat: none costs nothing, 16-bit takes 2 bytes and 24-bit is counted as
// 4.
const int kDepthBytesPerPixel[3] = {0, 2, 4};

// Surface creation flags.
enum
{
    kSurfaceDiscardContents = 2, // also the mip-map flag of colour surfaces
    kSurfaceSRGB = 4,
    kSurfaceShadowMap = 8,
    kSurfaceRandomWrite = 16,
    kSurfaceDepthOption = 32,
    kSurfaceNoTexture = 64,
    kSurfaceAutoMipMaps = 128,
};
// Same bit as kSurfaceDiscardContents. Create passes this one while making a colour surface and
// the other one to SetSurfaceFlags afterwards, so the two meanings stay apart by the call they go
// to.
const uint32_t kSurfaceMipMaps = 2;
// SetActiveSurfaces: the device keeps the previous contents.
const uint32_t kTargetsKeepContents = 8;

bool s_RenderTexturesEnabled = true;

// The list is a function-local static, so it exists on first use whatever the order of static
// initialisation. It holds plain pointers and owns nothing: AwakeFromLoad adds a texture and the
// destructor takes it out.
std::vector<RenderTexture*>& AllRenderTextures()
{
    static std::vector<RenderTexture*> s_List;
    return s_List;
}

// A power of two has a single bit set, so clearing its lowest bit leaves zero: 64 & 63 is 0, but
// 96 & 95 is 64. Zero and negative sizes are refused by the first test.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// The colour format that renders into a depth surface the device samples natively.
bool IsNativeDepthFormat(int format, const GraphicsCaps& caps)
{
    return (format == kRTFormatShadowMap && caps.hasNativeShadowMap) || (format == kRTFormatDepth && caps.hasNativeDepthTexture);
}

// The window rectangle as the camera code sets it as a viewport: rounded, and
// flipped against the target on devices whose rows run top down. Without the
// cameras' module the back buffer's size stands for it; false without either.
bool GetWindowViewport(GfxDevice& device, GfxRect& viewport)
{
    ScreenRect window;
    const RenderTextureCameraHooks& hooks = RenderTextureCameraHooksSlot().Table();
    if (hooks.getWindowRect != nullptr)
        window = hooks.getWindowRect();
    else if (RenderSurfaceHandle back = device.GetBackBufferColorSurface(); back != nullptr && back->width > 0)
    {
        window.width = float(back->width);
        window.height = float(back->height);
    }
    else
        return false;
    // Adding a half and taking the floor rounds negative positions to the nearest pixel too: -1.2
    // becomes -1.
    viewport.x = int(std::floor(window.x + 0.5f));
    viewport.y = int(std::floor(window.y + 0.5f));
    viewport.width = int(window.width + 0.5f);
    viewport.height = int(window.height + 0.5f);
    // Converts the distance from one horizontal edge into the distance from the opposite one. With
    // a target 600 high, y = 50 and height 400 give 600 - 450 = 150. The height is that of the
    // target bound at the time of the call, so the back buffer must be bound first.
    if (!device.UsesOpenGLTextureCoords())
        viewport.y = device.GetCurrentTargetHeight() - (viewport.y + viewport.height);
    return true;
}
}

NORVA_DEFINE_HOOK_SLOT(RenderTextureCameraHooksSlot, RenderTextureCameraHooks, "RenderTextureCameraHooks", "rendering")

void RoundScreenRect(const ScreenRect& rect, int& x, int& y, int& width, int& height)
{
    // Both edges are rounded and the size is their difference, so rectangles that share an edge
    // still meet without a gap or overlap. With x = 10.4 and width = 10.4 the edges round to 10
    // and 21, giving a width of 11, where rounding the width alone would give 10.
    x = int(std::floor(rect.x + 0.5f));
    y = int(std::floor(rect.y + 0.5f));
    width = int(std::floor(rect.x + rect.width + 0.5f)) - x;
    height = int(std::floor(rect.y + rect.height + 0.5f)) - y;
}

// The second texture ID is taken up front, although Create uses it only when the depth buffer gets
// a texture of its own. Without a device it stays 0, which the destructor reads as nothing to
// free.
RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode)
{
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    if (IsGfxDevice())
        m_SecondaryTexID = GetRealGfxDevice().CreateTextureID();
}

// Surfaces go first, while the texture IDs they were created on still exist. Leaving the list
// comes last and keeps ReleaseAll from reaching a dead pointer.
RenderTexture::~RenderTexture()
{
    ReleaseChecked();
    if (m_SecondaryTexID != 0)
    {
        UnregisterTextureID(m_SecondaryTexID);
        if (IsGfxDevice())
            GetRealGfxDevice().FreeTextureID(m_SecondaryTexID);
        m_SecondaryTexID = 0;
    }
    if (m_Listed)
    {
        std::vector<RenderTexture*>& list = AllRenderTextures();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void RenderTexture::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
    // Resetting the settings drops the clamp mode chosen in the constructor, so it is set again.
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

// The order of the corrections matters: sizes are brought to at least 1 before a cube copies its
// width to its height, and the power-of-two test then sees the final sizes. No surface is created
// here; that waits for Create.
void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Texture::AwakeFromLoad(mode);
    const GraphicsCaps& caps = GetGraphicsCaps();
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthRenderTextureFormat(m_ColorFormat))
    {
        m_MipMap = false;
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    }
    if (m_Dimension == kTexDimCube)
        m_Height = m_Width;
    // Repeat wrapping is kept only when both sides are powers of two; 256x100 falls back to clamp.
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == kTexWrapRepeat)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    if (IsUnfilterableRenderTextureFormat(m_ColorFormat) && !caps.hasHalfFloatFiltering)
        m_TextureSettings.m_FilterMode = kTexFilterNearest;
    // Waking may happen more than once for the same object; the flag keeps it from being listed
    // twice.
    if (!m_Listed)
    {
        AllRenderTextures().push_back(this);
        m_Listed = true;
    }
    UpdateTexelSize();
}

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // This pass is concerned with object references. The fields below are plain values, so the
    // base class's part is enough.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    else
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
        transfer.Transfer(m_DepthFormat, "m_DepthFormat");
        transfer.Transfer(m_ColorFormat, "m_ColorFormat");
        transfer.Transfer(m_MipMap, "m_MipMap");
        transfer.Transfer(m_GenerateMips, "m_GenerateMips");
        transfer.Transfer(m_SRGB, "m_SRGB");
        // Three one-byte bools come just before; the padding lets the texture settings start on an
        // aligned position. The order of all these calls is the order of the stored data.
        transfer.Align();
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    }
}

bool RenderTexture::IsEnabled() { return GetGraphicsCaps().hasRenderToTexture && s_RenderTexturesEnabled; }

// Turning the switch off frees the surfaces but keeps the settings. Turning it on creates nothing:
// each texture gets its surfaces back the next time SetActive or GrabPixels finds it not created.
void RenderTexture::SetEnabled(bool enabled)
{
    if (!enabled)
        ReleaseAll();
    s_RenderTexturesEnabled = enabled;
}

void RenderTexture::ReleaseAll()
{
    // Going to the back buffer first means that no texture is active in the loop below, so
    // ReleaseChecked has no reason to report an error.
    if (IsGfxDevice())
        SetActive(nullptr, 0, -1, 0);
    // A copy: releasing never changes the list, but destruction during a release could.
    const std::vector<RenderTexture*> list = AllRenderTextures();
    for (RenderTexture* rt : list)
        rt->ReleaseChecked();
}

RenderTexture* RenderTexture::GetActive() { return IsGfxDevice() ? GetGfxDevice().GetActiveRenderTexture() : nullptr; }

bool RenderTexture::SupportsStencil(const RenderTexture* rt)
{
    if (!GetGraphicsCaps().hasStencil)
        return false;
    const int depthFormat = rt != nullptr ? rt->m_DepthFormat : GetGfxDevice().GetBackBufferDepthFormat();
    // Of the listed depth formats only the 24-bit one passes.
    return depthFormat > kDepthFormat16;
}

void RenderTexture::SetSRGBWriteForActive(const RenderTexture* rt)
{
    // Colour space 1 is linear. There the back buffer gets conversion on write, while a texture
    // gets it only if its own m_SRGB is set; in the other colour space conversion is off for both.
    const bool linear = GetActiveColorSpace() == 1;
    GetGfxDevice().SetSRGBWrite(rt != nullptr ? linear && rt->m_SRGB : linear);
}

void RenderTexture::SetTexelHeightSign(RenderTexture* rt, bool positive)
{
    if (rt == nullptr || GetGfxDevice().UsesOpenGLTextureCoords())
        return;
    // Starting from the absolute value makes repeated calls harmless: a 256-high texture switches
    // between 1/256 and -1/256 however often the sign is set. UpdateTexelSize puts the positive
    // sign back.
    const float height = std::fabs(rt->GetTexelSizeY());
    rt->SetTexelSize(rt->GetTexelSizeX(), positive ? height : -height);
}

void RenderTexture::DiscardContents(RenderTexture* rt, bool color, bool depth)
{
    GfxDevice& device = GetGfxDevice();
    if (rt == nullptr)
    {
        RenderSurfaceHandle backColor = device.GetBackBufferColorSurface();
        RenderSurfaceHandle backDepth = device.GetBackBufferDepthSurface();
        if (color && backColor != nullptr)
            device.DiscardContents(backColor);
        if (depth && backDepth != nullptr)
            device.DiscardContents(backDepth);
        return;
    }
    // Without surfaces there are no contents to discard, and discarding must not create them.
    if (!rt->IsCreated())
        return;
    if (color)
    {
        if (rt->m_ColorSurface != nullptr)
            device.DiscardContents(rt->m_ColorSurface);
        if (rt->m_ResolvedColorSurface != nullptr)
            device.DiscardContents(rt->m_ResolvedColorSurface);
    }
    if (depth && rt->m_DepthSurface != nullptr)
        device.DiscardContents(rt->m_DepthSurface);
}

void RenderTexture::GrabPixels(RenderTexture* rt, int x, int y, int width, int height)
{
    if (rt == nullptr)
        return;
    if (!rt->IsCreated())
        rt->Create();
    // A multisampled texture takes the copy in its single-sampled resolve surface. The null test
    // that follows also catches a Create that failed just above.
    RenderSurfaceHandle target = rt->m_AntiAliasing > 1 ? rt->m_ResolvedColorSurface : rt->m_ColorSurface;
    if (target == nullptr)
        return;
    // A negative origin is cut off, not shifted: x = -10 with width 100 becomes x = 0 with width
    // 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, rt->m_Width);
    height = std::min(height, rt->m_Height);
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(target, rt->m_DepthSurface, x, y, width, height);
    device.GetFrameStats().AddToCounter(GfxDeviceStats::kRenderTextureGrabs, 1);
}

// A texture that is switched off or cannot be created is replaced by the back buffer. The return
// value doesn't tell the two apart, so a caller that must know where it draws has to ask
// GetActive.
bool RenderTexture::SetActive(RenderTexture* rt, int mipLevel, int face, uint32_t flags)
{
    if (!IsEnabled())
        rt = nullptr;
    if (rt != nullptr && !rt->IsCreated())
    {
        rt->Create();
        if (!rt->IsCreated())
            rt = nullptr;
    }
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color = nullptr;
    RenderSurfaceHandle depth = nullptr;
    int mip = 0;
    if (rt != nullptr)
    {
        color = rt->m_ColorSurface;
        depth = rt->m_DepthSurface;
        mip = rt->m_MipMap ? mipLevel : 0;
    }
    else
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
    }
    return SetActiveSurfaces(1, &color, depth, rt, mip, face, flags);
}

bool RenderTexture::SetActiveSurfaces(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* rt,
                                      int mipLevel, int face, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    if (!IsEnabled())
    {
        // With the switch off, the caller's own array is overwritten: slot 0 gets the back buffer
        // and the others are emptied. This has to come before the first colour is read below. That
        // read also means that count must be at least 1.
        for (int i = 0; i < count; ++i)
            colors[i] = nullptr;
        colors[0] = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
    }
    const RenderSurfaceHandle first = colors[0];
    const bool toTexture = first != nullptr && !first->backBuffer;
    // The back buffer counts as 1x1 here, which limits the mip level to 0. For a texture the level
    // is held within the chain that its size allows.
    const int targetWidth = toTexture ? first->width : 1;
    const int targetHeight = toTexture ? first->height : 1;
    mipLevel = std::clamp(mipLevel, 0, CalculateMipMapCount3D(targetWidth, targetHeight, 1) - 1);

    const RenderSurfaceHandle previousColor = device.GetActiveRenderColorSurface(0);
    const RenderSurfaceHandle previousDepth = device.GetActiveRenderDepthSurface();
    // The texture being left is resolved before the targets change, so that its single-sampled
    // copy holds what was just drawn. Staying on the same colour surface skips this unless the
    // flag asks for it.
    if (first != previousColor || (flags & kRTActivateResolvePrevious) != 0)
    {
        RenderTexture* previous = device.GetActiveRenderTexture();
        if (previous != nullptr && previous->m_AntiAliasing > 1)
            previous->ResolveAntiAliasedSurface();
    }
    // The load action sits in bits 2 and 3 of the activation flags and moves down to bits 0 and 1.
    // Flags of 6 (resolve previous plus load action 1) become 8 | 1 = 9.
    const uint32_t surfaceFlags = ((flags & kRTActivateResolvePrevious) != 0 ? kTargetsKeepContents : 0u) | ((flags >> 2) & 3u);
    device.SetRenderTargetsWithFlags(count, colors, depth, mipLevel, face, surfaceFlags);
    // The device has already been given the targets, so a new mip level or face still reaches it.
    // For an unchanged texture the viewport, the projection and the active texture are left as
    // they were. The back buffer always goes on, since its viewport is worked out afresh from the
    // window rectangle.
    if (first == previousColor && depth == previousDepth && toTexture)
        return false;

    device.SetActiveRenderTexture(rt);
    if ((flags & kRTActivateKeepViewport) == 0)
    {
        GfxRect viewport;
        // A texture's viewport covers the whole chosen mip level: 256x128 at level 3 gives 32x16,
        // and at level 8 the height of 0 is raised to 1.
        if (!toTexture)
        {
            // The targets are bound by now, which the vertical flip in GetWindowViewport relies
            // on. Without a known window rectangle the viewport stays as it is.
            if (GetWindowViewport(device, viewport))
                device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
        }
        else
            device.SetViewport(0, 0, std::max(1, targetWidth >> mipLevel), std::max(1, targetHeight >> mipLevel));
    }
    if (!toTexture)
    {
        device.SetInvertProjectionMatrix(false);
        return true;
    }
    // Surfaces bound without a RenderTexture object are flipped as if m_FlipWhenActive were set.
    const bool flip = rt != nullptr ? rt->m_FlipWhenActive : true;
    device.SetInvertProjectionMatrix(flip && !device.UsesOpenGLTextureCoords());
    return true;
}

// Runs in stages: drop old surfaces, check the settings, pick which surface carries which texture
// ID, create the surfaces, then record size and sampler settings. It may change the settings
// themselves, namely the size and the depth format, so callers should read those back afterwards.
// A failure leaves the texture without surfaces.
bool RenderTexture::Create()
{
    if (!IsEnabled())
        return false;
    // Makes a repeated Create start clean; the handles are overwritten below and the old surfaces
    // would otherwise be lost.
    Release();
    const GraphicsCaps& caps = GetGraphicsCaps();
    GfxDevice& device = GetGfxDevice();

    if (m_Width < 1 || m_Height < 1)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", GetInstanceID());
        return false;
    }
    const bool cube = m_Dimension == kTexDimCube;
    const bool volume = m_Dimension == kTexDim3D;
    if (cube && (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height) || m_Width != m_Height))
    {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height",
                          GetInstanceID());
        return false;
    }
    if (!device.IsRenderTargetConfigValid(m_Width, m_Height, m_ColorFormat, m_DepthFormat))
    {
        // Only power-of-two sizes are shrunk to fit, because halving keeps them powers of two. Any
        // other size the device refuses is an error.
        if (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height))
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", GetInstanceID());
            return false;
        }
        // The halving below stops at 4 a side, which could not fit such a limit.
        if (caps.maxRenderTextureSize <= 3)
        {
            ErrorStringObject("RenderTexture.Create failed: maxRenderTextureSize is too small", GetInstanceID());
            return false;
        }
        // Both sides are halved together. If 2048 is the largest side accepted, 8192x1024 goes to
        // 4096x512 and then 2048x256. The result replaces the requested size, so it also applies
        // to later calls.
        int width = m_Width, height = m_Height;
        while (!device.IsRenderTargetConfigValid(width, height, m_ColorFormat, m_DepthFormat))
        {
            const int halfWidth = std::max(width / 2, 4), halfHeight = std::max(height / 2, 4);
            // A device that refuses even the smallest size would otherwise keep us here.
            if (halfWidth == width && halfHeight == height)
            {
                ErrorStringObject("RenderTexture.Create failed: requested size is too large.", GetInstanceID());
                return false;
            }
            width = halfWidth;
            height = halfHeight;
        }
        m_Width = width;
        m_Height = height;
    }
    // The range tests must stand before the table lookup, as the code is used as an index.
    if (m_ColorFormat < 0 || m_ColorFormat >= kRTFormatCount || !caps.renderTextureFormatSupported[m_ColorFormat])
    {
        ErrorStringObject("RenderTexture.Create failed: format unsupported.", GetInstanceID());
        return false;
    }
    const bool powerOfTwo = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    if (!powerOfTwo && !caps.hasNPOTRenderTextures)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", GetInstanceID());
        return false;
    }
    if (cube && (!caps.hasRenderToCubemap || IsDepthRenderTextureFormat(m_ColorFormat)))
    {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", GetInstanceID());
        return false;
    }
    if (volume && !caps.hasRenderTo3D)
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", GetInstanceID());
        return false;
    }

    // In this case the depth surface itself is what shaders sample, so a texture without a depth
    // buffer would have nothing to show; hence the change to 16 bits.
    const bool depthOnly = IsNativeDepthFormat(m_ColorFormat, caps);
    if (depthOnly && m_DepthFormat == kDepthFormatNone)
    {
        WarningStringObject(
            "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a "
            "16 bit depth buffer.",
            GetInstanceID());
        m_DepthFormat = kDepthFormat16;
    }
    // Multisampling applies to 2D textures alone. A cube or volume set to 4 samples gets 1, as
    // does a 2D texture on a device without support.
    const int samples = m_Dimension == kTexDim2D && caps.hasMultiSample && m_AntiAliasing > 0 ? std::min(m_AntiAliasing, 8) : 1;
    const bool singleSampled = samples < 2;

    // Decides where the main texture ID goes, since that is the one materials sample. Native depth
    // puts it on the depth surface. A single-sampled or automatically resolved colour surface
    // takes it directly. Otherwise the multisampled surface has no ID and a resolve surface takes
    // it.
    TextureID colorTexture = 0, depthTexture = 0;
    bool needsResolve = false;
    // Cleared on every Create, as the settings may have changed since the last one and
    // ApplySettings reads it.
    m_SeparateDepthTexture = false;
    if (depthOnly)
        depthTexture = m_TexID;
    else
    {
        if (singleSampled || caps.hasMultiSampleAutoResolve)
            colorTexture = m_TexID;
        else
            needsResolve = true;
        if (m_Dimension == kTexDim2D && singleSampled && m_DepthFormat != kDepthFormatNone && caps.hasSeparateDepthTexture &&
            !caps.forbidSeparateDepthTexture)
        {
            depthTexture = m_SecondaryTexID;
            m_SeparateDepthTexture = true;
        }
    }

    uint32_t colorFlags = 0;
    if (m_GenerateMips)
        colorFlags |= kSurfaceAutoMipMaps;
    // Mip maps are dropped without a message when the device, the shape, the size or multisampling
    // rules them out. m_MipMap itself stays set.
    if (m_MipMap && caps.hasMipMappedRenderTextures && !(cube && caps.noMipMapsOnCubeRenderTextures) &&
        (!volume || !caps.noMipMapsOn3DRenderTextures) && powerOfTwo && singleSampled)
        colorFlags |= kSurfaceMipMaps;
    if (m_SRGB)
        colorFlags |= kSurfaceSRGB;
    if (m_EnableRandomWrite)
        colorFlags |= kSurfaceRandomWrite;
    // Reached by native depth formats: a colour surface is still created to pair with the depth
    // surface, but has no texture behind it.
    if (singleSampled && colorTexture == 0)
        colorFlags |= kSurfaceNoTexture;
    m_ColorSurface = device.CreateRenderColorSurface(colorTexture, m_Width, m_Height, samples, m_VolumeDepth, m_Dimension,
                                                     m_ColorFormat, colorFlags);
    if (needsResolve)
        m_ResolvedColorSurface =
            device.CreateRenderColorSurface(m_TexID, m_Width, m_Height, 1, m_VolumeDepth, m_Dimension, m_ColorFormat, colorFlags);
    uint32_t depthFlags = 0;
    if (m_DepthSurfaceOption)
        depthFlags |= kSurfaceDepthOption;
    if (m_ColorFormat == kRTFormatShadowMap)
        depthFlags |= kSurfaceShadowMap;
    if (depthTexture == 0 && m_DepthFormat == kDepthFormatNone)
        depthFlags |= kSurfaceNoTexture;
    m_DepthSurface =
        device.CreateRenderDepthSurface(depthTexture, m_Width, m_Height, samples, m_Dimension, m_DepthFormat, depthFlags);

    // One surface may exist while the other failed, so Release is called to free it. The recorded
    // size is still 0 here, which leaves the statistics unchanged.
    if (m_ColorSurface == nullptr || m_DepthSurface == nullptr)
    {
        ErrorStringObject("RenderTexture.Create failed", GetInstanceID());
        Release();
        return false;
    }
    // The size is stored so that Release takes off exactly what was added, even if it would be
    // computed differently by then.
    m_MemorySize = GetRuntimeMemorySize();
    device.GetFrameStats().ChangeRenderTextureBytes(m_MemorySize);
    if (m_DiscardOnCreate)
    {
        device.SetSurfaceFlags(m_ColorSurface, kSurfaceDiscardContents, ~3u);
        device.SetSurfaceFlags(m_DepthSurface, kSurfaceDiscardContents, ~3u);
    }
    m_ColorSpace = m_SRGB ? 1 : 0;
    // Has to follow the choice of m_SeparateDepthTexture, which decides whether the second ID gets
    // the settings. The texel size is renewed next because the size may have been halved above.
    ApplySettings();
    UpdateTexelSize();
    return true;
}

// Does not look at whether this texture is active; ReleaseChecked does that first. Calling it
// without surfaces does nothing, so the statistics are not reduced twice.
void RenderTexture::Release()
{
    if (m_ColorSurface == nullptr && m_DepthSurface == nullptr && m_ResolvedColorSurface == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    device.GetFrameStats().ChangeRenderTextureBytes(-int64_t(m_MemorySize));
    m_MemorySize = 0;
    if (m_ColorSurface != nullptr)
        device.DestroyRenderSurface(m_ColorSurface);
    if (m_ResolvedColorSurface != nullptr)
        device.DestroyRenderSurface(m_ResolvedColorSurface);
    if (m_DepthSurface != nullptr)
        device.DestroyRenderSurface(m_DepthSurface);
    // With the handles null, IsCreated answers false, which opens the setters again and makes
    // SetActive create new surfaces.
    m_ColorSurface = m_ResolvedColorSurface = m_DepthSurface = nullptr;
}

void RenderTexture::ReleaseChecked()
{
    // The device remembers the active texture by pointer. Clearing it here matters most for the
    // destructor, after which GetActive would return a dead object.
    if (IsGfxDevice() && GetActive() == this)
    {
        ErrorString("Releasing render texture that is set to be RenderTexture.active!");
        GetGfxDevice().SetActiveRenderTexture(nullptr);
    }
    if (IsGfxDevice())
        Release();
}

void RenderTexture::MarkRestoreExpected()
{
    GfxDevice& device = GetGfxDevice();
    device.MarkSurfaceRestoreExpected(m_ColorSurface);
    device.MarkSurfaceRestoreExpected(m_DepthSurface);
    device.MarkSurfaceRestoreExpected(m_ResolvedColorSurface);
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // Single-sampled textures and those the device resolves by itself have no resolve surface, so
    // the call does nothing for them.
    if (m_ResolvedColorSurface != nullptr)
        GetGfxDevice().ResolveColorSurface(m_ColorSurface, m_ResolvedColorSurface);
}

int64_t EstimateRenderTextureMemorySize(int width, int height, int depthFormat, int colorFormat, bool mipMap, int dimension,
                                        int volumeDepth, int antiAliasing)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Widened before multiplying: 65536x65536 would not fit in 32 bits.
    const int64_t pixels = int64_t(width) * int64_t(height);
    const int format = std::clamp(colorFormat, 0, kRTFormatCount - 1);
    // A native depth format has no colour pixels to pay for. The table index uses the clamped
    // code, so an unknown format still gives an estimate.
    int64_t colorBytes = (IsNativeDepthFormat(colorFormat, caps) ? 0 : kColorBytesPerPixel[format]) * pixels;
    if (dimension == kTexDimCube)
        colorBytes *= 6;
    else if (dimension == kTexDim3D)
        colorBytes *= volumeDepth;
    // Each level has a quarter of the pixels of the one before, and 1/4 + 1/16 + ... approaches
    // 1/3. A 512x512 ARGB32 texture has 1048576 bytes of colour plus 349525 for its mips; a 24-bit
    // depth buffer adds 1048576, making 2446677 in all.
    if (mipMap && caps.hasMipMappedRenderTextures)
        colorBytes += colorBytes / 3;
    const int64_t depthBytes = pixels * kDepthBytesPerPixel[std::clamp(depthFormat, 0, 2)];
    return (colorBytes + depthBytes) * antiAliasing;
}

int RenderTexture::GetRuntimeMemorySize() const
{
    const int64_t bytes = EstimateRenderTextureMemorySize(m_Width, m_Height, m_DepthFormat, m_ColorFormat, m_MipMap, m_Dimension,
                                                          m_VolumeDepth, m_AntiAliasing);
    // Large textures pass the range of int: 16384x16384 with 4 bytes each of colour and depth is
    // 2147483648, one more than the limit, and is reported as 2147483647.
    return int(std::min<int64_t>(bytes, INT32_MAX));
}

void RenderTexture::ApplySettings()
{
    // This overwrites the stored anisotropy; a later change to another format does not bring the
    // old value back.
    if (IsDepthRenderTextureFormat(m_ColorFormat) || m_SeparateDepthTexture)
        m_TextureSettings.m_Aniso = 0;
    ApplySettingsToID(m_TexID);
    if (m_SeparateDepthTexture)
        ApplySettingsToID(m_SecondaryTexID);
    NotifyUsersOfMipBias();
}

void RenderTexture::UpdateTexelSize()
{
    SetUVScale(1.0f, 1.0f);
    // A zero side would divide by zero, so the previous texel size stays. For 256x128 the result
    // is 1/256 by 1/128.
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
}

Tintscript::TexEnv* RenderTexture::SetGlobalProperty(int nameID)
{
    Tintscript::PropertySheet& sheet = Tintscript::GetGlobalPropertySheet();
    sheet.SetTextureWithPlacement(nameID, this, 1.0f, 1.0f, 0.0f, 0.0f);
    return sheet.GetTexEnv(nameID);
}

bool RenderTexture::CheckNotCreated(const char* message) const
{
    if (!IsCreated())
        return true;
    ErrorStringObject(message, GetInstanceID());
    return false;
}

void RenderTexture::SetWidth(int width)
{
    if (!CheckNotCreated("Resizing of render texture that is loaded not supported!"))
        return;
    // Any value is taken here. Create is what refuses sizes below 1 and cubes whose sides differ.
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (!CheckNotCreated("Resizing of render texture that is loaded not supported!"))
        return;
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetDepthFormat(int format)
{
    if (CheckNotCreated("Setting depth of render texture that is loaded not supported!"))
        m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format)
{
    if (!CheckNotCreated("Changing format of render texture that is loaded not supported!"))
        return;
    // The placeholder is replaced at once, so m_ColorFormat holds the device's real format and
    // later checks on it work. This is the one case here that needs the device.
    if (format == kRTFormatDefault)
        format = GetGfxDevice().GetDefaultRTFormat();
    m_ColorFormat = format;
    if (IsDepthRenderTextureFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDimension(int dimension)
{
    // Setting the value already in place is accepted silently even on a created texture, because
    // the comparison comes first. SetWidth and SetHeight, by contrast, report an error in that
    // case.
    if (dimension != m_Dimension && CheckNotCreated("Setting dimension of already created render texture is not supported!"))
        m_Dimension = dimension;
}

void RenderTexture::SetVolumeDepth(int depth)
{
    if (depth != m_VolumeDepth && CheckNotCreated("Setting volume depth of already created render texture is not supported!"))
        m_VolumeDepth = depth;
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (samples != m_AntiAliasing && CheckNotCreated("Setting anti-aliasing of already created render texture is not supported!"))
        m_AntiAliasing = samples;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The wish is first reduced to what the device can do for the present dimension, so set the
    // dimension before this. Asking for mips on a device without them counts as asking for none
    // and raises no error.
    const bool effective = mipMap && caps.hasMipMappedRenderTextures &&
                           (m_Dimension != kTexDimCube || !caps.noMipMapsOnCubeRenderTextures) &&
                           (m_Dimension != kTexDim3D || !caps.noMipMapsOn3DRenderTextures);
    if (effective != m_MipMap && CheckNotCreated("Setting mipmap mode of render texture that is loaded not supported!"))
        m_MipMap = effective;
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (generate == m_GenerateMips || !CheckNotCreated("Can't change mipmap generation of already created RenderTexture"))
        return;
    // Tests the mip and depth settings as they stand at this moment, so those should be set before
    // manual generation is requested. A refusal keeps automatic generation on.
    if (m_MipMap && m_DepthFormat != kDepthFormatNone && !generate)
    {
        WarningStringObject("Mipmapped RenderTextures with manual mip generation can't have depth buffer", GetInstanceID());
        return;
    }
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGB(bool sRGB)
{
    if (!CheckNotCreated("Changing srgb mode of render texture that is loaded not supported!"))
        return;
    // Stored as true only in linear colour space and for a format other than the device's default
    // HDR one. The format is compared now, so SetColorFormat belongs before this call.
    m_SRGB = sRGB && GetActiveColorSpace() == 1 && (!IsGfxDevice() || m_ColorFormat != GetGfxDevice().GetDefaultHDRRTFormat());
}

void RenderTexture::SetEnableRandomWrite(bool enable)
{
    if (enable != m_EnableRandomWrite && CheckNotCreated("Can't change random write mode of already created render texture!"))
        m_EnableRandomWrite = enable;
}

IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)
IMPLEMENT_ENGINE_CLASS(RenderTexture)
