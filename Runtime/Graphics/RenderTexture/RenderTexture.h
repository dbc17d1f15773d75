// RenderTexture (class 84): a texture whose pixels live only on the device, as a
// colour surface, an optional resolve surface and a depth surface. Settings are
// fixed before the surfaces exist; making the texture active binds them as the
// render targets. A process-wide switch turns render textures off.
#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Serialization/TransferBase.h"

// Render-texture format codes (the colour format of a render texture).
enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7, // the device's GetDefaultRTFormat
    kRTFormatARGB2101010 = 8,
    kRTFormatDefaultHDR = 9, // the device's GetDefaultHDRRTFormat
    kRTFormatCount = 21,
};

// Depth buffer formats.
enum DepthBufferFormat
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2,
};

// Bytes of colour (times 6 for a cube, the depth for a volume, a third more with
// mip maps) and depth for a texture of these settings.
int64_t EstimateRenderTextureMemorySize(int width, int height, int depthFormat, int colorFormat, bool mipMap, int dimension,
                                        int volumeDepth = 1, int antiAliasing = 1);

// Flags of RenderTexture::SetActive.
enum RenderTextureActivateFlags
{
    kRTActivateKeepViewport = 1 << 0,
    kRTActivateResolvePrevious = 1 << 1, // also asks the device to keep the previous contents (surface flag 8)
    kRTActivateLoadActionMask = 3 << 2,  // handed to the device as they are
};

class RenderTexture : public Texture
{
    DECLARE_ENGINE_CLASS(RenderTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()

public:
    RenderTexture(MemLabelId label, ObjectCreationMode mode);
    ~RenderTexture() override;

    void Reset() override;
    // Sizes and samples into range, format rules, then joins the list of all render textures.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    int GetMemorySize() const override { return static_cast<int>(sizeof(RenderTexture)); }

    int GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageReference*, int = 0) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    // Depth formats and separate depth textures take no anisotropy; the second
    // texture ID gets the settings too.
    void ApplySettings() override;

    // The render-texture switch and the device support together.
    static bool IsEnabled();
    // Off releases every render texture first.
    static void SetEnabled(bool enabled);
    // The back buffer becomes active, then every render texture is released.
    static void ReleaseAll();
    static RenderTexture* GetActive();
    // Binds rt's surfaces (the back buffer for null), creating rt when needed;
    // false when nothing changed. mipLevel counts only for a mipmapped texture.
    static bool SetActive(RenderTexture* rt, int mipLevel = 0, int face = -1, uint32_t flags = 0);
    static bool SetActiveSurfaces(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* rt,
                                  int mipLevel, int face, uint32_t flags);
    // The device has stencil and the depth buffer (rt's, or the back buffer's) is 24-bit.
    static bool SupportsStencil(const RenderTexture* rt);
    static void SetSRGBWriteForActive(const RenderTexture* rt);
    // On devices without OpenGL-style coordinates: the texel height's sign.
    static void SetTexelHeightSign(RenderTexture* rt, bool positive);
    // Discards colour (and resolve) and or depth contents of rt, or of the back buffer for null.
    static void DiscardContents(RenderTexture* rt, bool color, bool depth);
    // Copies a rectangle of the current target into rt (created when needed).
    static void GrabPixels(RenderTexture* rt, int x, int y, int width, int height);

    bool Create();
    void Release();
    // Release, first making the back buffer's state active when this texture is.
    void ReleaseChecked();
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    void DiscardContents() { DiscardContents(this, true, true); }
    void MarkRestoreExpected();
    void ResolveAntiAliasedSurface();
    // Bytes of the surfaces (colour, mips, depth, samples) as the statistics count them.
    int GetRuntimeMemorySize() const;
    void UpdateTexelSize();
    // The global shader texture `nameID` becomes this texture, unscaled; answers
    // the property's texture environment.
    Tintscript::TexEnv* SetGlobalProperty(int nameID);

    // Each setter is refused with an error while the texture is created.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetDepthFormat(int format);
    void SetColorFormat(int format);
    void SetDimension(int dimension);
    void SetVolumeDepth(int depth);
    void SetAntiAliasing(int samples);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGB(bool sRGB);
    void SetEnableRandomWrite(bool enable);
    // Surfaces are created without keeping contents (surface flag 2).
    void SetDiscardOnCreate(bool discard) { m_DiscardOnCreate = discard; }
    // The depth surface is created with flag 32.
    void SetDepthSurfaceOption(bool option) { m_DepthSurfaceOption = option; }
    void SetFlipWhenActive(bool flip) { m_FlipWhenActive = flip; }
    // Set on every render texture a script made or took from the pool.
    void SetCreatedFromScript(bool fromScript) { m_CreatedFromScript = fromScript; }
    bool IsCreatedFromScript() const { return m_CreatedFromScript; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetDepthFormat() const { return m_DepthFormat; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGB() const { return m_SRGB; }
    bool GetEnableRandomWrite() const { return m_EnableRandomWrite; }
    bool GetDiscardOnCreate() const { return m_DiscardOnCreate; }
    bool GetDepthSurfaceOption() const { return m_DepthSurfaceOption; }
    bool HasSeparateDepthTexture() const { return m_SeparateDepthTexture; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
    RenderSurfaceHandle GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceHandle GetResolvedColorSurface() const { return m_ResolvedColorSurface; }
    RenderSurfaceHandle GetDepthSurface() const { return m_DepthSurface; }
    int GetRegisteredMemorySize() const { return m_MemorySize; }

private:
    // The pool stores the sRGB wish of its request as it is.
    friend class RenderBufferManager;

    // Refuses a setter while created; true when the setter may go on.
    bool CheckNotCreated(const char* message) const;

    int m_Width = 256;
    int m_Height = 256;
    int m_AntiAliasing = 1;
    int m_VolumeDepth = 1;
    int m_ColorFormat = kRTFormatARGB32;
    int m_DepthFormat = kDepthFormat24;
    int m_Dimension = kTexDim2D;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_EnableRandomWrite = false;
    bool m_DiscardOnCreate = false;
    bool m_DepthSurfaceOption = false;
    bool m_FlipWhenActive = true;
    bool m_CreatedFromScript = false;
    bool m_SeparateDepthTexture = false;
    bool m_Listed = false;
    TextureID m_SecondaryTexID = 0;
    RenderSurfaceHandle m_ColorSurface = nullptr;
    RenderSurfaceHandle m_ResolvedColorSurface = nullptr;
    RenderSurfaceHandle m_DepthSurface = nullptr;
    int m_MemorySize = 0;
};
