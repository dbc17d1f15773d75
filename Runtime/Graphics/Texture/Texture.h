// Texture (class 27, abstract): what every texture shares. The device texture ID,
// the sampler settings and how they reach the device, texel size and coordinate
// scale, the material properties using the texture, the process-wide sampler
// state and the registry from texture IDs back to textures.
#pragma once

#include <vector>
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture/GLTextureSettings.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/ShaderProperties/TexEnv.h"

struct ImageReference;

// Process-wide anisotropic filtering modes.
enum AnisotropicFiltering
{
    kAnisoDisable = 0,
    kAnisoEnable = 1,      // each texture's own level
    kAnisoForceEnable = 2, // every level raised to the forced minimum
};

class Texture : public NamedObject, public Tintscript::BindableTexture
{
    DECLARE_ENGINE_CLASS(Texture, NamedObject)

public:
    Texture(MemLabelId label, ObjectCreationMode mode);
    ~Texture() override;

    // Frees the texture ID and detaches every user; answers 1.
    int ReleaseMainThreadResources() override;
    void CheckConsistency() override;
    // Usage mode and stored colour space; subclasses also reset the sampler settings.
    void Reset() override;
    // Texture assets reference no other objects.
    bool HasNoObjectReferences() const override { return true; }

    int GetDimension() const override = 0;
    // Copies image data into the caller's image, converting format and size.
    virtual bool ExtractImage(ImageReference* image, int imageIndex = 0) const = 0;
    TextureID GetTextureID() const override { return m_TexID; }
    int GetDataWidth() const override = 0;
    int GetDataHeight() const override = 0;
    // Whether the device takes the texture at its data size.
    virtual bool IsSizeSupportedAsIs() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const = 0;
    virtual int CountMipmaps() const = 0;
    // Hands the sampler settings to the device and the mip bias to the users.
    virtual void ApplySettings();
    // The sampler settings of this texture on one device texture ID.
    void ApplySettingsToID(TextureID id);
    // Every user receives the mip bias.
    void NotifyUsersOfMipBias();
    // The stored colour space while the project renders in linear space, else 0.
    int GetDeviceColorSpace() const;
    // Drops the device copy; force also drops textures that cannot be rebuilt.
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    // Rebuilds the device copy from the texel data.
    virtual void UploadToGfxDevice() = 0;

    // Each setter applies the settings only when the value changes.
    void SetFilterMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    void SetWrapMode(int mode);
    void SetUsageMode(int mode);
    void SetStoredColorSpace(int colorSpace);
    void SetStoredColorSpaceNoApply(int colorSpace) { m_ColorSpace = colorSpace; }
    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    float GetMipMapBias() const override { return m_TextureSettings.m_MipBias; }
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    int GetUsageMode() const { return m_LightmapFormat; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }

    // 1 / device width and 1 / device height (the height negative where the
    // device flips rows); 1 and 1 until a subclass knows its size.
    float GetTexelSizeX() const override { return m_TexelSizeX; }
    float GetTexelSizeY() const override { return m_TexelSizeY; }
    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }
    // The scale of texture coordinates handed to every user, initially 1 and 1.
    float GetUVScaleX() const override { return m_UVScaleX; }
    float GetUVScaleY() const override { return m_UVScaleY; }
    void SetUVScale(float x, float y)
    {
        m_UVScaleX = x;
        m_UVScaleY = y;
    }
    // Hands the coordinate scale to every user.
    void NotifyCoordinateScaleChanged();

    void* GetNativeTexturePtr() const;
    NativeTextureHandle GetNativeTextureID() const;

    // The texture environments currently bound to this texture; each stores back
    // its index here.
    void AddTexEnvUser(Tintscript::TexEnv* user) override;
    void RemoveTexEnvUser(Tintscript::TexEnv* user, int index) override;
    int GetUserCount() const { return static_cast<int>(m_Users.size()); }
    Tintscript::TexEnv* GetUser(int index) const { return m_Users[index]; }

    // Process-wide sampler state (main thread).
    static void SetAnisotropicFiltering(int mode);
    static int GetAnisotropicFiltering();
    // -1 gives the defaults (9 and 16); a change re-applies the current mode.
    static void SetGlobalAnisotropicFilteringLimits(int minimum, int maximum);
    static void GetGlobalAnisotropicFilteringLimits(int& minimum, int& maximum);
    // Stored as given; reports values outside 1..16.
    static void SetUserAnisoLimits(int minimum, int maximum);
    static void GetUserAnisoLimits(int& minimum, int& maximum);
    // Top mip levels every 2D texture skips on upload; reload re-uploads every texture.
    static void SetMasterTextureLimit(int limit, bool reloadTextures);
    static int GetMasterTextureLimit();
    // Every loaded texture but procedural ones, by ascending instance ID: unload
    // (with force) and detach its users, then upload again.
    static void ReloadAllTextures(bool unload, bool reload, bool forceUnloadAll);
    // Back to the initial process-wide state (engine start).
    static void ResetProcessWideState();
    // Scripts may read the screen into textures until a downloaded texture lacks
    // cross-domain permission; nothing allows it again.
    static void ForbidScreenRead();
    static bool IsScreenReadAllowed();

    // Subclasses enter their device texture IDs when they upload.
    static void RegisterTextureID(TextureID id, Texture* texture);
    static void UnregisterTextureID(TextureID id);

protected:
    GLTextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    int m_LightmapFormat = 0; // usage mode of the texel data
    int m_ColorSpace = 0;     // 1: stored in gamma (sRGB) space

private:
    void ReleaseTextureIDAndUsers();
    void DetachUsers();
    int GetEffectiveAnisoLevel() const;
    static void ApplySettingsToAllTextures();
    static void ApplyAnisotropicFiltering(int mode, bool force);

    float m_UVScaleX = 1.0f;
    float m_UVScaleY = 1.0f;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    std::vector<Tintscript::TexEnv*, LabelAllocator<Tintscript::TexEnv*, kMemDynamicArray>> m_Users;
};

// Provider "sprites": told after texture sizes may have changed (a new master
// texture limit with reload), so that sprites derive their UVs again.
struct TextureSizeHooks
{
    void (*texturesResized)() = nullptr;
};
HookSlot<TextureSizeHooks>& TextureSizeHooksSlot();

// The project's colour space in effect: -1 without player settings, 1 linear;
// gamma (0) when the device has no sRGB reads and writes.
int GetActiveColorSpace();
// Tests choose the colour space; -2 goes back to the project's.
void SetActiveColorSpaceOverride(int colorSpace);

// The texture that owns a device texture ID: entries are made on upload (a
// present ID keeps its texture) and dropped on release.
Texture* FindTextureByID(TextureID id);
