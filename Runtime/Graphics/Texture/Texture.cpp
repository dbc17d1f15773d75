// The texture base: texture IDs, sampler settings on the device, users, the
// process-wide anisotropy and texture-limit state and the texture-ID registry.
#include "Runtime/Graphics/Texture/Texture.h"

#include <map>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ShaderProperties/TexEnv.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
// Carries a texture's sampler settings to the device, and its mip bias and coordinate scale to the
// material properties bound to it. The setters store a value and call the virtual ApplySettings,
// which sends an anisotropy level clamped by the process-wide limits in s_Sampler. A new filtering
// mode or new forced limits make the loaded textures apply their settings again. Users sit in an
// array and know their own index, so removal needs no search. A separate map leads from device
// texture IDs back to textures, and a texture leaves both when it is released.
const int kDefaultForcedMinAniso = 9;
const int kDefaultForcedMaxAniso = 16;

struct SamplerState
{
    int anisoMode = kAnisoEnable;
    int forcedMinAniso = kDefaultForcedMinAniso;
    int forcedMaxAniso = kDefaultForcedMaxAniso;
    // The user limits are the range GetEffectiveAnisoLevel clamps to; ApplyAnisotropicFiltering
    // derives them from the mode and the forced limits.
    int userMinAniso = 1;
    int userMaxAniso = 16;
    int masterTextureLimit = 0;
    // Cleared for good once a downloaded texture arrives without cross-domain permission.
    bool screenReadAllowed = true;
};
SamplerState s_Sampler;

// The map is built on first use, so a registration made during static initialisation still finds
// it constructed.
std::map<TextureID, Texture*>& TextureIDRegistry()
{
    static std::map<TextureID, Texture*> s_Registry;
    return s_Registry;
}

// Every loaded texture by ascending instance ID; procedural textures left out when asked.
std::vector<Texture*> LoadedTextures(bool skipProcedural)
{
    std::vector<Object*> objects;
    FindAllDerivedObjects(kClassTexture, &objects, true);
    std::vector<Texture*> textures;
    for (Object* object : objects)
        if (!skipProcedural || !IsDerivedFromClassID(object->GetClassID(), kClassProceduralTexture))
            textures.push_back(static_cast<Texture*>(object));
    return textures;
}

// -2 means no override, because -1 is already an answer of GetActiveColorSpace.
int s_ColorSpaceOverride = -2;
}

int GetActiveColorSpace()
{
    if (s_ColorSpaceOverride != -2)
        return s_ColorSpaceOverride;
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return -1;
    return settings->GetActiveColorSpace(GetGraphicsCaps().hasSRGBReadWrite);
}

void SetActiveColorSpaceOverride(int colorSpace) { s_ColorSpaceOverride = colorSpace; }

Texture::Texture(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
    // Tools and tests may build textures without a device; such a texture has no ID.
    if (IsGfxDevice())
        m_TexID = GetGfxDevice().CreateTextureID();
}

Texture::~Texture() { ReleaseTextureIDAndUsers(); }

int Texture::ReleaseMainThreadResources()
{
    ReleaseTextureIDAndUsers();
    return 1;
}

// Runs from ReleaseMainThreadResources and again from the destructor; the zeroed ID and the
// emptied user list make the second run do nothing.
void Texture::ReleaseTextureIDAndUsers()
{
    if (m_TexID != 0)
    {
        // The registry entry goes before the ID is freed, so that FindTextureByID can't lead from
        // a freed ID to this texture.
        UnregisterTextureID(m_TexID);
        if (IsGfxDevice())
            GetGfxDevice().FreeTextureID(m_TexID);
        m_TexID = 0;
    }
    DetachUsers();
    // Give the array's memory back, not only its elements.
    decltype(m_Users)().swap(m_Users);
}

// ForgetTexture must not call back into RemoveTexEnvUser, which would reorder the array while this
// loop walks it.
void Texture::DetachUsers()
{
    for (Tintscript::TexEnv* user : m_Users)
        user->ForgetTexture();
    m_Users.clear();
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    Super::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

// Level 0 and nearest filtering opt out before the clamp, so even forced anisotropy leaves them at
// 1. With forced limits 9 and 16, level 2 becomes 9 and level 12 stays; with anisotropy disabled
// the limits are 1 and 1, and level 8 becomes 1.
int Texture::GetEffectiveAnisoLevel() const
{
    const int aniso = m_TextureSettings.m_Aniso;
    if (aniso == 0 || m_TextureSettings.m_FilterMode == kTexFilterNearest)
        return 1;
    if (aniso < s_Sampler.userMinAniso)
        return s_Sampler.userMinAniso;
    if (aniso > s_Sampler.userMaxAniso)
        return s_Sampler.userMaxAniso;
    return aniso;
}

void Texture::ApplySettings()
{
    ApplySettingsToID(m_TexID);
    NotifyUsersOfMipBias();
}

void Texture::ApplySettingsToID(TextureID id)
{
    const int dimension = GetDimension();
    const bool hasMipMap = HasMipMap();
    if (IsGfxDevice())
        GetGfxDevice().SetTextureParams(id, dimension, m_TextureSettings.m_FilterMode, m_TextureSettings.m_WrapMode,
                                        GetEffectiveAnisoLevel(), hasMipMap, GetDeviceColorSpace());
}

// Both 0 (gamma) and -1 (no player settings) give 0 here, whatever the texture stores.
int Texture::GetDeviceColorSpace() const { return GetActiveColorSpace() == 1 ? m_ColorSpace : 0; }

void Texture::NotifyUsersOfMipBias()
{
    for (Tintscript::TexEnv* user : m_Users)
        user->SetMipBias(m_TextureSettings.m_MipBias);
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    // The bias is not among the device's texture parameters; it takes effect through the user
    // notification in ApplySettings.
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetUsageMode(int mode)
{
    if (m_LightmapFormat == mode)
        return;
    m_LightmapFormat = mode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

// SetUVScale just stores the values, so it has to be followed by this call for bound users to see
// them.
void Texture::NotifyCoordinateScaleChanged()
{
    for (Tintscript::TexEnv* user : m_Users)
        user->SetTexelScale(m_UVScaleX, m_UVScaleY);
}

void* Texture::GetNativeTexturePtr() const { return IsGfxDevice() ? GetGfxDevice().GetNativeTexturePointer(m_TexID) : nullptr; }

NativeTextureHandle Texture::GetNativeTextureID() const { return IsGfxDevice() ? GetGfxDevice().GetNativeTextureID(m_TexID) : 0; }

void Texture::AddTexEnvUser(Tintscript::TexEnv* user)
{
    // The size before the push is the index the user is about to get. A user must not be added
    // twice, as it keeps a single index.
    user->SetRegistrationIndex(static_cast<int>(m_Users.size()));
    // Capacity doubles from 1.
    if (m_Users.size() == m_Users.capacity())
        m_Users.reserve(m_Users.empty() ? 1 : m_Users.capacity() * 2);
    m_Users.push_back(user);
}

void Texture::RemoveTexEnvUser(Tintscript::TexEnv* user, int index)
{
    // A stale index, for example one kept from before DetachUsers emptied the list, is ignored
    // instead of removing another user.
    if (index < 0 || index >= static_cast<int>(m_Users.size()) || m_Users[index] != user)
        return;
    // The last user fills the gap and learns its new index: removing A from A, B, C leaves C, B
    // with C at index 0. If the user is itself the last one, the assignment changes nothing and
    // the pop removes it. The order of users is therefore not stable.
    Tintscript::TexEnv* last = m_Users.back();
    m_Users[index] = last;
    last->SetRegistrationIndex(index);
    m_Users.pop_back();
}

void Texture::ApplySettingsToAllTextures()
{
    for (Texture* texture : LoadedTextures(false))
        texture->ApplySettings();
}

void Texture::SetAnisotropicFiltering(int mode) { ApplyAnisotropicFiltering(mode, false); }

// force is for a change of the forced limits, where the mode stays the same but the user limits
// must still be derived again.
void Texture::ApplyAnisotropicFiltering(int mode, bool force)
{
    if (mode == s_Sampler.anisoMode && !force)
        return;
    s_Sampler.anisoMode = mode;
    // The forced maximum also caps the plain enabled mode: with limits 4 and 8, forcing gives 4 to
    // 8 and enabling gives 1 to 8.
    if (mode == kAnisoForceEnable)
        SetUserAnisoLimits(s_Sampler.forcedMinAniso, s_Sampler.forcedMaxAniso);
    else if (mode == kAnisoDisable)
        SetUserAnisoLimits(1, 1);
    else
        SetUserAnisoLimits(1, s_Sampler.forcedMaxAniso);
    ApplySettingsToAllTextures();
}

int Texture::GetAnisotropicFiltering() { return s_Sampler.anisoMode; }

void Texture::SetGlobalAnisotropicFilteringLimits(int minimum, int maximum)
{
    if (minimum == -1)
        minimum = kDefaultForcedMinAniso;
    if (maximum == -1)
        maximum = kDefaultForcedMaxAniso;
    // Compared after -1 has been replaced, so asking for the defaults while they are in effect
    // re-applies nothing.
    if (minimum == s_Sampler.forcedMinAniso && maximum == s_Sampler.forcedMaxAniso)
        return;
    s_Sampler.forcedMinAniso = minimum;
    s_Sampler.forcedMaxAniso = maximum;
    ApplyAnisotropicFiltering(s_Sampler.anisoMode, true);
}

void Texture::GetGlobalAnisotropicFilteringLimits(int& minimum, int& maximum)
{
    minimum = s_Sampler.forcedMinAniso;
    maximum = s_Sampler.forcedMaxAniso;
}

// Changes no texture on the device by itself; the new limits show at a texture's next
// ApplySettings, and the next mode change overwrites them.
void Texture::SetUserAnisoLimits(int minimum, int maximum)
{
    s_Sampler.userMinAniso = minimum;
    s_Sampler.userMaxAniso = maximum;
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
}

void Texture::GetUserAnisoLimits(int& minimum, int& maximum)
{
    minimum = s_Sampler.userMinAniso;
    maximum = s_Sampler.userMaxAniso;
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    if (limit == s_Sampler.masterTextureLimit)
        return;
    // Stored before the reload, so that uploads reading GetMasterTextureLimit see the new value.
    // Without a reload, textures already on the device stay as they are.
    s_Sampler.masterTextureLimit = limit;
    if (!reloadTextures)
        return;
    for (Texture* texture : LoadedTextures(true))
    {
        // Not forced, so a texture that can't be rebuilt may keep its device copy. Users stay
        // attached here, unlike in ReloadAllTextures.
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
    // The provider is optional; it is called after the loop, when the textures have been uploaded
    // with the new limit.
    if (TextureSizeHooks& hooks = TextureSizeHooksSlot().Table(); hooks.texturesResized != nullptr)
        hooks.texturesResized();
}

NORVA_DEFINE_HOOK_SLOT(TextureSizeHooksSlot, TextureSizeHooks, "TextureSizeHooks", "sprites")

int Texture::GetMasterTextureLimit() { return s_Sampler.masterTextureLimit; }

void Texture::ReloadAllTextures(bool unload, bool reload, bool forceUnloadAll)
{
    for (Texture* texture : LoadedTextures(true))
    {
        if (unload)
        {
            texture->UnloadFromGfxDevice(forceUnloadAll);
            texture->DetachUsers();
        }
        if (reload)
            texture->UploadToGfxDevice();
    }
}

// Replaces the whole struct, the screen-read flag included, but applies nothing to existing
// textures. The colour space override and the ID registry lie outside it and keep their contents.
void Texture::ResetProcessWideState() { s_Sampler = SamplerState(); }

void Texture::ForbidScreenRead() { s_Sampler.screenReadAllowed = false; }

bool Texture::IsScreenReadAllowed() { return s_Sampler.screenReadAllowed; }

// Because insert doesn't overwrite, an ID passing to another texture has to be unregistered first.
void Texture::RegisterTextureID(TextureID id, Texture* texture) { TextureIDRegistry().insert(std::make_pair(id, texture)); }

void Texture::UnregisterTextureID(TextureID id) { TextureIDRegistry().erase(id); }

Texture* FindTextureByID(TextureID id)
{
    std::map<TextureID, Texture*>& registry = TextureIDRegistry();
    std::map<TextureID, Texture*>::const_iterator it = registry.find(id);
    return it != registry.end() ? it->second : nullptr;
}

IMPLEMENT_ENGINE_CLASS(Texture)
