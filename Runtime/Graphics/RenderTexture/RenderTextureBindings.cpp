// "NorvaEngine.RenderTexture": render textures made by scripts or taken from the
// temporary pool, their settings and surfaces, and the active render target.
#include "Runtime/Graphics/RenderTexture/RenderTextureBindings.h"

#include <cmath>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace
{
// Carries script calls over to native render textures: a managed object comes in, is resolved to
// its RenderTexture, and the call is forwarded with little state kept here. Instance members
// resolve through this helper, which raises on a missing object, so they can use the reference
// without a null test. Members that accept a null texture use the plain lookup instead and get a
// pointer. Textures come from two sources, a fresh object bound to an existing wrapper or the
// shared temporary pool. Scripts reach these functions through the table at the end, which pairs
// each managed name with its function.
RenderTexture& Self(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<RenderTexture>(self); }

// Bits to the depth format: none, 16-bit, 24-bit with stencil.
int DepthFormatFromBits(int bits) { return bits <= 0 ? kDepthFormatNone : bits <= 16 ? kDepthFormat16 : kDepthFormat24; }

// Builds the native half of a wrapper that already exists on the managed side, so nothing is
// returned: the link made here is the result. No size, depth or format arrives with the call;
// those come afterwards through the setters below.
void RenderTexture_Internal_CreateRenderTexture(ScriptingObjectPtr mono)
{
    RenderTexture* texture = static_cast<RenderTexture*>(NewObjectForFactory<RenderTexture>(kMemTexture, kCreateObjectDefault));
    // The object gets its instance ID before anything else refers to it. FillRenderBuffer later
    // hands that ID to scripts to name the owning texture.
    AllocateAndAssignInstanceID(texture);
    texture->SetCreatedFromScript(true);
    texture->Reset();
    ConnectScriptingWrapperToObject(mono, texture);
    // Awakening comes last, so it runs on an object that has its ID, its reset state and its
    // wrapper.
    texture->AwakeFromLoad(kInstantiateOrStateChangeAwake);
}

// Borrows a texture from the pool rather than making a new one directly. The script is expected to
// hand it back through ReleaseTemporary, which gives it to the same manager.
ScriptingObjectPtr RenderTexture_GetTemporary(int width, int height, int depthBits, int format, int readWrite, int antiAliasing)
{
    // Only the depth argument is translated: 0 or less asks for no depth, 1 to 16 for the 16-bit
    // format, and 17 or more for the 24-bit one. Size, format, read-write mode and sample count go
    // to the pool as the script gave them.
    RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(width, height, DepthFormatFromBits(depthBits), format,
                                                                    kRBDiscardContents, readWrite, antiAliasing);
    // The pool can come back empty-handed. The script then sees null, and the flag below is not
    // touched.
    if (texture == nullptr)
        return nullptr;
    // Pool textures get the same mark as those built by Internal_CreateRenderTexture, since a
    // script holds them from here on.
    texture->SetCreatedFromScript(true);
    return ObjectToScriptingObject(texture);
}

void RenderTexture_ReleaseTemporary(ScriptingObjectPtr texture)
{
    // Uses the lookup that does not raise, so a null or destroyed texture reaches the pool as a
    // null pointer instead of ending in a script exception here.
    GetRenderBufferManager().ReleaseTempBuffer(ScriptingObjectToObject<RenderTexture>(texture));
}

int RenderTexture_Internal_GetWidth(ScriptingObjectPtr self) { return Self(self).GetWidth(); }
void RenderTexture_Internal_SetWidth(ScriptingObjectPtr self, int width) { Self(self).SetWidth(width); }
int RenderTexture_Internal_GetHeight(ScriptingObjectPtr self) { return Self(self).GetHeight(); }
void RenderTexture_Internal_SetHeight(ScriptingObjectPtr self, int height) { Self(self).SetHeight(height); }
// Write half of the sRGB setting. The read half is get_sRGB further down, so the two have
// differently styled managed names.
void RenderTexture_Internal_SetSRGBReadWrite(ScriptingObjectPtr self, bool sRGB) { Self(self).SetSRGB(sRGB); }

// Inverse of DepthFormatFromBits, giving scripts bits rather than the internal format number.
int RenderTexture_Get_depth(ScriptingObjectPtr self)
{
    // Indexed by the depth format itself, so the order must follow the enum: none, 16-bit, 24-bit.
    // A format added to the enum needs an entry here and a wider range test below.
    static const int kBits[] = {0, 16, 24};
    const int format = Self(self).GetDepthFormat();
    // A format outside the table reports 0 bits, the same answer as for no depth buffer, instead
    // of reading past the array.
    return format >= 0 && format <= kDepthFormat24 ? kBits[format] : 0;
}
// Bits are rounded up to a supported format and capped at the largest, so 8 selects the 16-bit
// format and 32 selects the 24-bit one. The getter therefore need not return the number that was
// set.
void RenderTexture_Set_depth(ScriptingObjectPtr self, int bits) { Self(self).SetDepthFormat(DepthFormatFromBits(bits)); }

// Subtracting one flips the lowest set bit and those under it, so the AND is zero only if no
// higher bit was set. 256 & 255 gives 0 and passes; 96 & 95 gives 64 and fails. Zero passes too,
// as the name says.
bool IsPowerOfTwoOrZero(int value) { return (value & (value - 1)) == 0; }
bool RenderTexture_Get_isPowerOfTwo(ScriptingObjectPtr self)
{
    RenderTexture& texture = Self(self);
    // Both sides must pass on their own; they need not be equal. 512 x 256 is accepted, while 256
    // x 100 is refused because 100 & 99 leaves 96.
    return IsPowerOfTwoOrZero(texture.GetWidth()) && IsPowerOfTwoOrZero(texture.GetHeight());
}
// The size alone decides; the receiver is still checked.
void RenderTexture_Set_isPowerOfTwo(ScriptingObjectPtr self, bool) { Self(self); }

bool RenderTexture_Get_sRGB(ScriptingObjectPtr self) { return Self(self).GetSRGB(); }
int RenderTexture_Get_format(ScriptingObjectPtr self) { return Self(self).GetColorFormat(); }
void RenderTexture_Set_format(ScriptingObjectPtr self, int format) { Self(self).SetColorFormat(format); }
bool RenderTexture_Get_useMipMap(ScriptingObjectPtr self) { return Self(self).HasMipMap(); }
void RenderTexture_Set_useMipMap(ScriptingObjectPtr self, bool mipMap) { Self(self).SetMipMap(mipMap); }
bool RenderTexture_Get_generateMips(ScriptingObjectPtr self) { return Self(self).GetGenerateMips(); }
void RenderTexture_Set_generateMips(ScriptingObjectPtr self, bool generate) { Self(self).SetGenerateMips(generate); }
bool RenderTexture_Get_isCubemap(ScriptingObjectPtr self) { return Self(self).GetDimension() == kTexDimCube; }
// Cubemap and volume are two views of one dimension value, so a texture is never both. Setting
// either flag to true replaces the other, and setting either to false selects plain 2D whatever
// the dimension was before.
void RenderTexture_Set_isCubemap(ScriptingObjectPtr self, bool cube) { Self(self).SetDimension(cube ? kTexDimCube : kTexDim2D); }
bool RenderTexture_Get_isVolume(ScriptingObjectPtr self) { return Self(self).GetDimension() == kTexDim3D; }
void RenderTexture_Set_isVolume(ScriptingObjectPtr self, bool volume) { Self(self).SetDimension(volume ? kTexDim3D : kTexDim2D); }
int RenderTexture_Get_volumeDepth(ScriptingObjectPtr self) { return Self(self).GetVolumeDepth(); }
void RenderTexture_Set_volumeDepth(ScriptingObjectPtr self, int depth) { Self(self).SetVolumeDepth(depth); }
int RenderTexture_Get_antiAliasing(ScriptingObjectPtr self) { return Self(self).GetAntiAliasing(); }
void RenderTexture_Set_antiAliasing(ScriptingObjectPtr self, int samples) { Self(self).SetAntiAliasing(samples); }
bool RenderTexture_Get_enableRandomWrite(ScriptingObjectPtr self) { return Self(self).GetEnableRandomWrite(); }
void RenderTexture_Set_enableRandomWrite(ScriptingObjectPtr self, bool enable) { Self(self).SetEnableRandomWrite(enable); }

bool RenderTexture_INTERNAL_CALL_Create(ScriptingObjectPtr self) { return Self(self).Create(); }
void RenderTexture_INTERNAL_CALL_Release(ScriptingObjectPtr self) { Self(self).ReleaseChecked(); }
bool RenderTexture_INTERNAL_CALL_IsCreated(ScriptingObjectPtr self) { return Self(self).IsCreated(); }
void RenderTexture_INTERNAL_CALL_DiscardContents(ScriptingObjectPtr self)
{
    // The script overload without arguments: it drops both colour and depth. The overload below
    // lets the caller choose.
    RenderTexture& texture = Self(self);
    if (texture.IsCreated())
        RenderTexture::DiscardContents(&texture, true, true);
}
void RenderTexture_DiscardContents(ScriptingObjectPtr self, bool color, bool depth)
{
    RenderTexture& texture = Self(self);
    // A texture without surfaces has no contents to drop, so the call does nothing and, unlike
    // GetColorBuffer, does not create them.
    if (texture.IsCreated())
        RenderTexture::DiscardContents(&texture, color, depth);
}
void RenderTexture_INTERNAL_CALL_MarkRestoreExpected(ScriptingObjectPtr self) { Self(self).MarkRestoreExpected(); }

// A texture without surfaces is created first; a destroyed one gives the zero buffer.
void FillRenderBuffer(ScriptingObjectPtr self, ScriptingRenderBuffer* result, bool color)
{
    // The lookup that does not raise is needed here, because a missing texture is a valid case
    // with its own answer.
    RenderTexture* texture = ScriptingObjectToObject<RenderTexture>(self);
    if (texture == nullptr)
    {
        *result = ScriptingRenderBuffer{0, nullptr};
        // An instance ID of 0 is how the record names the screen, so a missing texture yields a
        // record of that form, with no surface attached.
        return;
    }
    // Surfaces exist only once the texture is created, so this must happen before they are read
    // below. Merely asking for a buffer can thus allocate the texture.
    if (!texture->IsCreated())
        texture->Create();
    result->renderTextureInstanceID = texture->GetInstanceID();
    result->bufferPtr = color ? texture->GetColorSurface() : texture->GetDepthSurface();
}
void RenderTexture_GetColorBuffer(ScriptingObjectPtr self, ScriptingRenderBuffer* result)
{
    FillRenderBuffer(self, result, true);
}
void RenderTexture_GetDepthBuffer(ScriptingObjectPtr self, ScriptingRenderBuffer* result)
{
    FillRenderBuffer(self, result, false);
}

void RenderTexture_SetGlobalShaderProperty(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // The property name is turned into its numeric ID first, as the texture's side takes an ID and
    // not a string.
    Self(self).SetGlobalProperty(PropertyNameIDFromScriptString(name));
}

ScriptingObjectPtr RenderTexture_Get_active() { return ObjectToScriptingObject(RenderTexture::GetActive()); }
void RenderTexture_Set_active(ScriptingObjectPtr texture)
{
    // Null is allowed as a target, so the plain lookup is used and its pointer is passed on to
    // both calls untested.
    RenderTexture* target = ScriptingObjectToObject<RenderTexture>(texture);
    RenderTexture::SetActive(target, 0, -1, 0);
    // Follows SetActive because it works on the active target; the same pointer goes to both,
    // keeping the write mode in step with the texture just bound.
    RenderTexture::SetSRGBWriteForActive(target);
}
// This pair has no receiver: the switch belongs to the class as a whole and not to one texture.
bool RenderTexture_Get_enabled() { return RenderTexture::IsEnabled(); }
void RenderTexture_Set_enabled(bool enabled) { RenderTexture::SetEnabled(enabled); }

// No device of this system uses half-texel offsets.
void RenderTexture_Internal_GetTexelOffset(ScriptingObjectPtr, Vector2f* output) { *output = Vector2f(0.0f, 0.0f); }

bool RenderTexture_SupportsStencil(ScriptingObjectPtr texture)
{
    // A null or destroyed texture is passed on as a null pointer, leaving the answer to
    // RenderTexture.
    return RenderTexture::SupportsStencil(ScriptingObjectToObject<RenderTexture>(texture));
}

// The functions above are local to this file, so a new one stays out of reach of scripts until it
// has a row here. Each string has to match the managed declaration exactly, and the function's
// parameters must match its signature in order and type.
const InternalCallEntry kRenderTextureInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.RenderTexture::Internal_CreateRenderTexture", RenderTexture_Internal_CreateRenderTexture),
    NORVA_BINDING("NorvaEngine.RenderTexture::GetTemporary", RenderTexture_GetTemporary),
    NORVA_BINDING("NorvaEngine.RenderTexture::ReleaseTemporary", RenderTexture_ReleaseTemporary),
    NORVA_BINDING("NorvaEngine.RenderTexture::Internal_GetWidth", RenderTexture_Internal_GetWidth),
    NORVA_BINDING("NorvaEngine.RenderTexture::Internal_SetWidth", RenderTexture_Internal_SetWidth),
    NORVA_BINDING("NorvaEngine.RenderTexture::Internal_GetHeight", RenderTexture_Internal_GetHeight),
    NORVA_BINDING("NorvaEngine.RenderTexture::Internal_SetHeight", RenderTexture_Internal_SetHeight),
    NORVA_BINDING("NorvaEngine.RenderTexture::Internal_SetSRGBReadWrite", RenderTexture_Internal_SetSRGBReadWrite),
    NORVA_BINDING("NorvaEngine.RenderTexture::get_depth", RenderTexture_Get_depth),
    NORVA_BINDING("NorvaEngine.RenderTexture::set_depth", RenderTexture_Set_depth),
    NORVA_BINDING("NorvaEngine.RenderTexture::get_isPowerOfTwo", RenderTexture_Get_isPowerOfTwo),
    NORVA_BINDING("NorvaEngine.RenderTexture::set_isPowerOfTwo", RenderTexture_Set_isPowerOfTwo),
    NORVA_BINDING("NorvaEngine.RenderTexture::get_sRGB", RenderTexture_Get_sRGB),
    NORVA_BINDING("NorvaEngine.RenderTexture::get_format", RenderTexture_Get_format),
    NORVA_BINDING("NorvaEngine.RenderTexture::set_format", RenderTexture_Set_format),
    NORVA_BINDING("NorvaEngine.RenderTexture::get_useMipMap", RenderTexture_Get_useMipMap),
    NORVA_BINDING("NorvaEngine.RenderTexture::set_useMipMap", RenderTexture_Set_useMipMap),
    NORVA_BINDING("NorvaEngine.RenderTexture::get_generateMips", RenderTexture_Get_generateMips),
    NORVA_BINDING("NorvaEngine.RenderTexture::set_generateMips", RenderTexture_Set_generateMips),
    NORVA_BINDING("NorvaEngine.RenderTexture::get_isCubemap", RenderTexture_Get_isCubemap),
    NORVA_BINDING("NorvaEngine.RenderTexture::set_isCubemap", RenderTexture_Set_isCubemap),
    NORVA_BINDING("NorvaEngine.RenderTexture::get_isVolume", RenderTexture_Get_isVolume),
    NORVA_BINDING("NorvaEngine.RenderTexture::set_isVolume", RenderTexture_Set_isVolume),
    NORVA_BINDING("NorvaEngine.RenderTexture::get_volumeDepth", RenderTexture_Get_volumeDepth),
    NORVA_BINDING("NorvaEngine.RenderTexture::set_volumeDepth", RenderTexture_Set_volumeDepth),
    NORVA_BINDING("NorvaEngine.RenderTexture::get_antiAliasing", RenderTexture_Get_antiAliasing),
    NORVA_BINDING("NorvaEngine.RenderTexture::set_antiAliasing", RenderTexture_Set_antiAliasing),
    NORVA_BINDING("NorvaEngine.RenderTexture::get_enableRandomWrite", RenderTexture_Get_enableRandomWrite),
    NORVA_BINDING("NorvaEngine.RenderTexture::set_enableRandomWrite", RenderTexture_Set_enableRandomWrite),
    NORVA_BINDING("NorvaEngine.RenderTexture::INTERNAL_CALL_Create", RenderTexture_INTERNAL_CALL_Create),
    NORVA_BINDING("NorvaEngine.RenderTexture::INTERNAL_CALL_Release", RenderTexture_INTERNAL_CALL_Release),
    NORVA_BINDING("NorvaEngine.RenderTexture::INTERNAL_CALL_IsCreated", RenderTexture_INTERNAL_CALL_IsCreated),
    NORVA_BINDING("NorvaEngine.RenderTexture::INTERNAL_CALL_DiscardContents", RenderTexture_INTERNAL_CALL_DiscardContents),
    NORVA_BINDING("NorvaEngine.RenderTexture::DiscardContents", RenderTexture_DiscardContents),
    NORVA_BINDING("NorvaEngine.RenderTexture::INTERNAL_CALL_MarkRestoreExpected",
                  RenderTexture_INTERNAL_CALL_MarkRestoreExpected),
    NORVA_BINDING("NorvaEngine.RenderTexture::GetColorBuffer", RenderTexture_GetColorBuffer),
    NORVA_BINDING("NorvaEngine.RenderTexture::GetDepthBuffer", RenderTexture_GetDepthBuffer),
    NORVA_BINDING("NorvaEngine.RenderTexture::SetGlobalShaderProperty", RenderTexture_SetGlobalShaderProperty),
    NORVA_BINDING("NorvaEngine.RenderTexture::get_active", RenderTexture_Get_active),
    NORVA_BINDING("NorvaEngine.RenderTexture::set_active", RenderTexture_Set_active),
    NORVA_BINDING("NorvaEngine.RenderTexture::get_enabled", RenderTexture_Get_enabled),
    NORVA_BINDING("NorvaEngine.RenderTexture::set_enabled", RenderTexture_Set_enabled),
    NORVA_BINDING("NorvaEngine.RenderTexture::Internal_GetTexelOffset", RenderTexture_Internal_GetTexelOffset),
    NORVA_BINDING("NorvaEngine.RenderTexture::SupportsStencil", RenderTexture_SupportsStencil),
};

}

// The span only points at the table, which has static storage, so it stays valid for as long as
// the program runs.
std::span<const InternalCallEntry> GetRenderTextureInternalCalls() { return kRenderTextureInternalCalls; }
