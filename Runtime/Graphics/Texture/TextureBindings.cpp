// "NorvaEngine.Texture", "NorvaEngine.Texture2D", "NorvaEngine.Cubemap",
// "NorvaEngine.Texture3D" and "NorvaEngine.SparseTexture": sampler settings,
// creation, pixel access, read-back, encoding, loading of image bytes, atlas
// packing and tile uploads.
#include "Runtime/Graphics/Texture/TextureBindings.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <mono/metadata/appdomain.h>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/ImageConversion.h"
#include "Runtime/Graphics/Texture/SparseTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Graphics/Texture/TextureAtlas.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
// The managed Rect: corner and size.
struct ScriptingRect
{
    // Texture2D_INTERNAL_CALL_ReadPixels reads the managed value through a pointer to this struct,
    // so the order and type of the fields must stay those of the managed Rect.
    float x, y, width, height;
};

// The result is dereferenced at once, so this depends on the conversion raising rather than
// returning null. Taking the base class lets the accessors below serve all the texture classes
// bound here.
Texture& TextureOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Texture>(self); }

// Makes no check of readability; the bindings that touch texels go through ReadableTexture2DOf
// instead, apart from the few that replace or convert the whole image.
Texture2D& Texture2DOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Texture2D>(self); }

// Texel access from scripts needs a readable texture.
Texture2D& ReadableTexture2DOf(ScriptingObjectPtr self)
{
    // The callers use the texels straight after this, so they count on the raise leaving the
    // binding rather than coming back.
    Texture2D& texture = Texture2DOf(self);
    if (!texture.IsReadable())
        RaiseNorvaException(
            "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the "
            "texture readable in the Texture Import Settings.",
            texture.GetName());
    return texture;
}

// Copies the bytes into a new managed array, so the vector may be dropped afterwards. An empty
// vector gives an array of length zero, and the copy is skipped because there is no element 0 to
// take the address of.
ScriptingArrayPtr NewByteArray(const std::vector<uint8_t>& bytes)
{
    ScriptingArrayPtr array = CreateScriptingArray(mono_get_byte_class(), 1, int(bytes.size()));
    if (!bytes.empty())
        std::memcpy(GetScriptingArrayElementAddressSized(array, 0, 1), bytes.data(), bytes.size());
    return array;
}

// The sizes come from the stored data, not from the device texture.
int Texture_Internal_GetWidth(ScriptingObjectPtr self) { return TextureOf(self).GetDataWidth(); }
int Texture_Internal_GetHeight(ScriptingObjectPtr self) { return TextureOf(self).GetDataHeight(); }
void Texture_Internal_GetTexelSize(ScriptingObjectPtr self, Vector2f* output)
{
    // The pair holds the horizontal and the vertical texel size, written through the pointer the
    // script side passes for its result.
    Texture& texture = TextureOf(self);
    *output = Vector2f(texture.GetTexelSizeX(), texture.GetTexelSizeY());
}
int Texture_Get_filterMode(ScriptingObjectPtr self) { return TextureOf(self).GetFilterMode(); }
void Texture_Set_filterMode(ScriptingObjectPtr self, int value) { TextureOf(self).SetFilterMode(value); }
int Texture_Get_anisoLevel(ScriptingObjectPtr self) { return TextureOf(self).GetAnisoLevel(); }
void Texture_Set_anisoLevel(ScriptingObjectPtr self, int value) { TextureOf(self).SetAnisoLevel(value); }
float Texture_Get_mipMapBias(ScriptingObjectPtr self) { return TextureOf(self).GetMipMapBias(); }
void Texture_Set_mipMapBias(ScriptingObjectPtr self, float value) { TextureOf(self).SetMipMapBias(value); }
int Texture_Get_wrapMode(ScriptingObjectPtr self) { return TextureOf(self).GetWrapMode(); }
void Texture_Set_wrapMode(ScriptingObjectPtr self, int value) { TextureOf(self).SetWrapMode(value); }
// This and the other calls without a self argument read or change static settings of Texture,
// shared by all textures rather than held by one.
int Texture_Get_anisotropicFiltering() { return Texture::GetAnisotropicFiltering(); }
void Texture_Set_anisotropicFiltering(int value) { Texture::SetAnisotropicFiltering(value); }
int Texture_Get_masterTextureLimit() { return Texture::GetMasterTextureLimit(); }
void Texture_Set_masterTextureLimit(int value) { Texture::SetMasterTextureLimit(value, true); }
void Texture_SetGlobalAnisotropicFilteringLimits(int forcedMinimum, int globalMaximum)
{
    Texture::SetGlobalAnisotropicFilteringLimits(forcedMinimum, globalMaximum);
}
void* Texture_GetNativeTexturePtr(ScriptingObjectPtr self) { return TextureOf(self).GetNativeTexturePtr(); }
// The device's ID is narrowed to the int that the managed signature returns.
int Texture_GetNativeTextureID(ScriptingObjectPtr self) { return int(TextureOf(self).GetNativeTextureID()); }

// A new texture of the class for a script's constructor: registered and reset.
template<class T>
T* NewTextureForScript()
{
    // The object gets its instance ID before Reset and isn't woken here. The caller must still
    // initialise it, then either hand it to AdoptTextureForScript or destroy it, because no script
    // object refers to it yet.
    T* texture = static_cast<T*>(NewObjectForFactory<T>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(texture);
    texture->Reset();
    return texture;
}

// The script's object takes the texture, which wakes as one made from code.
void AdoptTextureForScript(ScriptingObjectPtr mono, Texture& texture)
{
    // The connection is made before waking, and only after initialisation has succeeded, so a
    // failed creation never ties the managed object to a texture about to be destroyed.
    ConnectScriptingWrapperToObject(mono, &texture);
    texture.AwakeFromLoad(kInstantiateOrStateChangeAwake);
}

void Texture2D_Internal_Create(ScriptingObjectPtr mono, int width, int height, int format, bool mipMaps, bool linear,
                               intptr_t native)
{
    // The steps are create, initialise, set the colour space, adopt. A failure is handled before
    // the managed object is connected.
    Texture2D* texture = NewTextureForScript<Texture2D>();
    if (!texture->InitTexture(width, height, format, mipMaps ? kTextureCreateMipMaps : 0, 1, native))
    {
        // The texture is destroyed before the raise, since control does not come back to clean up
        // afterwards.
        DestroyObject(texture);
        RaiseNorvaException("Failed to create texture because of invalid parameters.");
    }
    // Linear data is stored as 0 and anything else as 1. It is set before adoption, so that the
    // texture already has its colour space when it wakes.
    texture->SetStoredColorSpace(linear ? 0 : 1);
    AdoptTextureForScript(mono, *texture);
}

int Texture2D_Get_mipmapCount(ScriptingObjectPtr self) { return Texture2DOf(self).CountDataMipmaps(); }
int Texture2D_Get_format(ScriptingObjectPtr self) { return Texture2DOf(self).GetTextureFormat(); }
// Returns the wrapper of the engine's built-in texture; no new texture is made for the script.
ScriptingObjectPtr Texture2D_Get_whiteTexture() { return ObjectToScriptingObject(GetWhiteTexture()); }
ScriptingObjectPtr Texture2D_Get_blackTexture() { return ObjectToScriptingObject(GetBlackTexture()); }

bool Texture2D_Resize(ScriptingObjectPtr self, int width, int height, int format, bool mipMaps)
{
    // Passes the new format and mip map choice through, unlike the width and height variant below,
    // which keeps the current ones.
    return Texture2DOf(self).Resize(width, height, format, mipMaps);
}

bool Texture2D_Internal_ResizeWH(ScriptingObjectPtr self, int width, int height)
{
    // Format and mip map choice are read from the texture itself before the resize, so only the
    // dimensions change.
    Texture2D& texture = ReadableTexture2DOf(self);
    return texture.Resize(width, height, texture.GetTextureFormat(), texture.HasMipMap());
}

void Texture2D_INTERNAL_CALL_Compress(ScriptingObjectPtr self, bool highQuality) { Texture2DOf(self).Compress(highQuality); }

void Texture2D_Apply(ScriptingObjectPtr self, bool updateMipMaps, bool makeNoLongerReadable)
{
    // Pixel writes from scripts change only the texels in memory; this is the call that ends such
    // a series of edits. After a call that gives up readability, a second Apply raises in
    // ReadableTexture2DOf.
    ReadableTexture2DOf(self).ApplyScript(updateMipMaps, makeNoLongerReadable);
}

void Texture2D_UpdateExternalTexture(ScriptingObjectPtr self, intptr_t native)
{
    Texture2D& texture = Texture2DOf(self);
    // Without a graphics device the call does nothing. Otherwise only the device's handle behind
    // the texture's existing ID is replaced; the texels in memory and the stored size are not
    // touched here.
    if (IsGfxDevice())
        GetGfxDevice().UpdateExternalTexture(texture.GetMainTextureID(), NativeTextureHandle(native));
}

void Texture2D_LoadRawTextureData(ScriptingObjectPtr self, ScriptingArrayPtr data)
{
    Texture2D& texture = ReadableTexture2DOf(self);
    const int length = GetScriptingArrayLengthOrZero(data);
    // The copy below takes the complete image size whatever the array's length, so a shorter array
    // must be refused first. A longer one is accepted and its extra bytes are ignored.
    if (length < texture.GetCompleteImageSize())
        RaiseNorvaException("LoadRawTextureData: not enough data provided (will result in overread).");
    // A texture without texels needs no bytes, and the array may then be empty, so neither address
    // is taken. The copy reaches memory only; nothing is uploaded here.
    if (texture.GetRawImageData() != nullptr && texture.GetCompleteImageSize() > 0)
        std::memcpy(texture.GetRawImageData(), GetScriptingArrayElementAddressSized(data, 0, 1),
                    size_t(texture.GetCompleteImageSize()));
}

bool Texture2D_LoadImage(ScriptingObjectPtr self, ScriptingArrayPtr data)
{
    // The whole image is replaced rather than edited, so the texture isn't required to be
    // readable.
    Texture2D& texture = Texture2DOf(self);
    const int length = GetScriptingArrayLengthOrZero(data);
    // An empty array has no element 0, so the loader gets a null pointer with a length of 0.
    const uint8_t* bytes = length > 0 ? static_cast<const uint8_t*>(GetScriptingArrayElementAddressSized(data, 0, 1)) : nullptr;
    // A texture of a DXT format asks for its image to be compressed again.
    const int format = texture.GetTextureFormat();
    // The format is read before loading, which may change it. The range test also covers any
    // format number lying between the two.
    const bool compress = format >= kTexFormatDXT1 && format <= kTexFormatDXT5;
    return LoadImageBytesIntoTexture(texture, bytes, size_t(length), compress, 0);
}

void Texture2D_INTERNAL_CALL_SetPixel(ScriptingObjectPtr self, int x, int y, const ColorRGBAf* color)
{
    // The leading 0 is the image index. A Texture2D is created with one image, while the cubemap
    // bindings below pass a face in the same place.
    ReadableTexture2DOf(self).SetPixel(0, x, y, *color);
}

ColorRGBAf Texture2D_GetPixel(ScriptingObjectPtr self, int x, int y) { return ReadableTexture2DOf(self).GetPixel(0, x, y); }
// The coordinates go on as given; how they map to texels is left to the texture.
ColorRGBAf Texture2D_GetPixelBilinear(ScriptingObjectPtr self, float u, float v)
{
    return ReadableTexture2DOf(self).GetPixelBilinear(0, u, v);
}

void Texture2D_SetPixels(ScriptingObjectPtr self, int x, int y, int width, int height, ScriptingArrayPtr colors, int mipLevel)
{
    Texture2D& texture = ReadableTexture2DOf(self);
    // The array's length travels with the block, so that SetPixels can compare it with width times
    // height instead of trusting the script. The final 0 is the image index.
    const int count = GetScriptingArrayLengthOrZero(colors);
    const ColorRGBAf* values =
        count > 0 ? static_cast<const ColorRGBAf*>(GetScriptingArrayElementAddressSized(colors, 0, sizeof(ColorRGBAf))) : nullptr;
    texture.SetPixels(x, y, width, height, count, values, mipLevel, 0);
}

// The array is sized only from a block checked against the level, so it holds at
// most the level's texels; a refused block gives an empty array.
ScriptingArrayPtr Texture2D_GetPixels(ScriptingObjectPtr self, int x, int y, int width, int height, int mipLevel)
{
    Texture2D& texture = ReadableTexture2DOf(self);
    ScriptingClassPtr color = GetScriptingManager().GetCommonClasses().color;
    // The zero test comes first, so an empty block quietly gives an empty array without going
    // through the block check. The check also bounds width * height before the product is used as
    // a length.
    if (width == 0 || height == 0 || !texture.CheckPixelBlock(x, y, width, height, mipLevel, 0))
        return CreateScriptingArray(color, sizeof(ColorRGBAf), 0);
    ScriptingArrayPtr array = CreateScriptingArray(color, sizeof(ColorRGBAf), width * height);
    texture.GetPixels(x, y, width, height, mipLevel,
                      static_cast<ColorRGBAf*>(GetScriptingArrayElementAddressSized(array, 0, sizeof(ColorRGBAf))), 0);
    return array;
}

ScriptingArrayPtr Texture2D_GetPixels32(ScriptingObjectPtr self, int mipLevel)
{
    Texture2D& texture = ReadableTexture2DOf(self);
    // The level is checked before it is used as a shift count below, because a shift by a negative
    // number or by 32 or more is undefined. A bad level is logged and gives null, not an
    // exception.
    const int levels = texture.CountDataMipmaps();
    if (mipLevel < 0 || mipLevel >= levels)
    {
        ErrorString(FormatString("GetPixels32 failed: invalid miplevel, must be between 0 and %d", levels));
        return nullptr;
    }
    // Each side halves per level but never drops below 1: level 3 of a 256 x 64 texture is 32 x 8,
    // so 256 texels.
    const int count = std::max(1, texture.GetDataWidth() >> mipLevel) * std::max(1, texture.GetDataHeight() >> mipLevel);
    // The array is created to be overwritten, so its first contents can't be relied on. Either
    // GetPixels32 or the memset must fill all of it before it reaches the script.
    ScriptingArrayPtr array =
        CreateScriptingArrayForOverwrite(GetScriptingManager().GetCommonClasses().color32, sizeof(ColorRGBA32), count);
    ColorRGBA32* texels = static_cast<ColorRGBA32*>(GetScriptingArrayElementAddressSized(array, 0, sizeof(ColorRGBA32)));
    // A texture that can not be read gives zero texels, as a fresh array holds.
    if (!texture.GetPixels32(mipLevel, texels))
        std::memset(static_cast<void*>(texels), 0, size_t(count) * sizeof(ColorRGBA32));
    return array;
}

void Texture2D_SetPixels32(ScriptingObjectPtr self, ScriptingArrayPtr colors, int mipLevel)
{
    Texture2D& texture = ReadableTexture2DOf(self);
    const int levels = texture.CountDataMipmaps();
    // A bad level is logged and the call ends without writing anything.
    if (mipLevel < 0 || mipLevel >= levels)
    {
        ErrorString(FormatString("SetPixels32 failed: invalid miplevel, must be between 0 and %d", levels));
        return;
    }
    // SetPixels32 gets the real length with the pointer, and an empty array arrives as null with a
    // count of 0.
    const int count = GetScriptingArrayLengthOrZero(colors);
    const ColorRGBA32* values =
        count > 0 ? static_cast<const ColorRGBA32*>(GetScriptingArrayElementAddressSized(colors, 0, sizeof(ColorRGBA32)))
                  : nullptr;
    texture.SetPixels32(mipLevel, values, count);
}

void Texture2D_INTERNAL_CALL_ReadPixels(ScriptingObjectPtr self, const ScriptingRect* source, int destX, int destY,
                                        bool recalculateMipMaps)
{
    // Readability is checked first, so an unreadable texture raises its own message before the
    // question of screen access comes up.
    Texture2D& texture = ReadableTexture2DOf(self);
    // The permission is a static state of Texture, not of this texture: once it is off, reads into
    // every texture are refused.
    if (!Texture::IsScreenReadAllowed())
        RaiseSecurityException(
            "Reading from the screen is not allowed when you have used a downloaded texture without proper "
            "crossdomain.xml authorization");
    // The device is asked only if there is one, since the test on the left guards the call on the
    // right. The answer tells ReadPixels to turn the rows around.
    const bool flip = IsGfxDevice() && GetGfxDevice().GetInvertProjectionMatrix();
    // The rectangle's floats are cut toward zero, so a corner at 10.9 reads from 10 and a width of
    // 99.9 reads 99 texels.
    texture.ReadPixels(0, int(source->x), int(source->y), int(source->width), int(source->height), destX, destY, flip,
                       recalculateMipMaps);
}

// Shared by the two encoders below, which pass kind 0 for PNG and 1 for JPG. A failed encoding
// gives the script null rather than an empty array.
ScriptingArrayPtr Encode(ScriptingObjectPtr self, int kind, int quality)
{
    Texture2D& texture = ReadableTexture2DOf(self);
    std::vector<uint8_t> bytes;
    if (!texture.EncodeImage(bytes, kind, quality))
        return nullptr;
    return NewByteArray(bytes);
}

ScriptingArrayPtr Texture2D_EncodeToPNG(ScriptingObjectPtr self) { return Encode(self, 0, 0); }
ScriptingArrayPtr Texture2D_EncodeToJPG(ScriptingObjectPtr self, int quality)
{
    // Quality is held to 0 to 100, so 150 encodes as 100 and -5 as 0.
    return Encode(self, 1, std::clamp(quality, 0, 100));
}

ScriptingArrayPtr Texture2D_PackTextures(ScriptingObjectPtr self, ScriptingArrayPtr textures, int padding, int maximumAtlasSize,
                                         bool makeNoLongerReadable)
{
    // The atlas itself need not be readable, because its old texels are replaced; the sources must
    // be, since theirs are copied.
    Texture2D& atlas = Texture2DOf(self);
    const int count = GetScriptingArrayLengthOrZero(textures);
    // One entry per array element, with null where there is nothing to pack. Keeping the empty
    // places is what makes rectangle i belong to texture i.
    std::vector<Texture2D*> sources(size_t(count), nullptr);
    for (int i = 0; i < count; ++i)
    {
        ScriptingObjectPtr element =
            *static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementAddressSized(textures, i, sizeof(ScriptingObjectPtr)));
        // This conversion doesn't raise, so an empty element simply becomes an empty slot.
        Texture2D* texture = ScriptingObjectToObject<Texture2D>(element);
        // An unreadable texture is reported and then treated as an empty slot, so the others are
        // still packed and this one gets a zero rectangle.
        if (texture != nullptr && !texture->IsReadable())
        {
            ErrorString("Texture atlas needs textures to have Readable flag set!");
            texture = nullptr;
        }
        sources[size_t(i)] = texture;
    }
    // PackTextures writes straight into the managed array, so AtlasRect must keep the layout of
    // the managed Rect: x, y, width and height as four floats.
    ScriptingArrayPtr rects = CreateScriptingArray(GetScriptingManager().GetCommonClasses().rect, sizeof(AtlasRect), count);
    AtlasRect* out =
        count > 0 ? static_cast<AtlasRect*>(GetScriptingArrayElementAddressSized(rects, 0, sizeof(AtlasRect))) : nullptr;
    // Apply is always asked for, so a successful call ends with the atlas uploaded. With no
    // textures, the output pointer is null but never written, and the script gets an empty array;
    // a failed packing gives null.
    if (!PackTextures(atlas, maximumAtlasSize, count, sources.data(), out, padding, true, makeNoLongerReadable))
        return nullptr;
    return rects;
}

Cubemap& CubemapOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Cubemap>(self); }

Cubemap& ReadableCubemapOf(ScriptingObjectPtr self)
{
    // Called only for its check, and its result is dropped. It works because a cubemap also
    // converts to Texture2D; the second conversion gives the type the callers need.
    ReadableTexture2DOf(self);
    return CubemapOf(self);
}

// The side of a face's level.
int CubemapLevelSide(const Cubemap& cubemap, int mipLevel)
{
    // The clamp keeps the shift defined for any level a script passes. A side of 256 gives 64 at
    // level 2, 256 at level -1 and 1 at level 40.
    return std::max(1, cubemap.GetDataWidth() >> std::clamp(mipLevel, 0, 31));
}

void Cubemap_Internal_Create(ScriptingObjectPtr mono, int size, int format, bool mipMaps)
{
    // One size serves for both width and height, so the faces are square, and the image count is
    // the number of faces.
    Cubemap* cubemap = NewTextureForScript<Cubemap>();
    if (!cubemap->InitTexture(size, size, format, mipMaps ? kTextureCreateMipMaps : 0, Cubemap::kFaceCount))
    {
        // Nothing would ever hold the object: it goes at once.
        DestroyObject(cubemap);
        // Raised only after the destruction, because nothing after this statement is meant to run.
        RaiseNorvaException("Failed to create texture because of invalid parameters.");
    }
    AdoptTextureForScript(mono, *cubemap);
}

void Cubemap_INTERNAL_CALL_SetPixel(ScriptingObjectPtr self, int face, int x, int y, const ColorRGBAf* color)
{
    // The face takes the image index's place as the first argument here, whereas the block calls
    // below take it last.
    ReadableCubemapOf(self).SetPixel(face, x, y, *color);
}

ColorRGBAf Cubemap_GetPixel(ScriptingObjectPtr self, int face, int x, int y)
{
    return ReadableCubemapOf(self).GetPixel(face, x, y);
}

ScriptingArrayPtr Cubemap_GetPixels(ScriptingObjectPtr self, int face, int mipLevel)
{
    Cubemap& cubemap = ReadableCubemapOf(self);
    // The array is sized from the clamped level, while GetPixels receives the level as the script
    // gave it and judges it itself. The side is at least 1, so element 0 always exists.
    const int side = CubemapLevelSide(cubemap, mipLevel);
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().color, sizeof(ColorRGBAf), side * side);
    cubemap.GetPixels(0, 0, side, side, mipLevel,
                      static_cast<ColorRGBAf*>(GetScriptingArrayElementAddressSized(array, 0, sizeof(ColorRGBAf))), face);
    return array;
}

void Cubemap_SetPixels(ScriptingObjectPtr self, ScriptingArrayPtr colors, int face, int mipLevel)
{
    Cubemap& cubemap = ReadableCubemapOf(self);
    // The block is always the whole level, from 0, 0 across the full side, and the count lets
    // SetPixels compare the array with side * side.
    const int side = CubemapLevelSide(cubemap, mipLevel);
    const int count = GetScriptingArrayLengthOrZero(colors);
    const ColorRGBAf* values =
        count > 0 ? static_cast<const ColorRGBAf*>(GetScriptingArrayElementAddressSized(colors, 0, sizeof(ColorRGBAf))) : nullptr;
    cubemap.SetPixels(0, 0, side, side, count, values, mipLevel, face);
}

void Cubemap_Apply(ScriptingObjectPtr self, bool updateMipMaps, bool makeNoLongerReadable)
{
    Cubemap& cubemap = ReadableCubemapOf(self);
    // Takes a different path from Texture2D_Apply, which goes through ApplyScript. Readability is
    // still demanded first.
    cubemap.ApplyWithoutFormatCheck(updateMipMaps, makeNoLongerReadable);
}

int Cubemap_Get_format(ScriptingObjectPtr self) { return CubemapOf(self).GetTextureFormat(); }
// Passes the width on unchanged and asks for no readability here.
void Cubemap_SmoothEdges(ScriptingObjectPtr self, int width) { CubemapOf(self).SmoothEdges(width); }

// The volume bindings have no readable variant: a Texture3D keeps its texels in memory, so there
// is no flag to test.
Texture3D& Texture3DOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<Texture3D>(self); }

void Texture3D_Internal_Create(ScriptingObjectPtr mono, int width, int height, int depth, int format, bool mipMaps)
{
    Texture3D* texture = NewTextureForScript<Texture3D>();
    // InitTexture refuses sides that aren't powers of two or exceed 1024, and formats outside its
    // range, so a 100 x 64 x 64 request ends in the exception below.
    if (!texture->InitTexture(width, height, depth, format, mipMaps))
    {
        DestroyObject(texture);
        RaiseNorvaException("Failed to create texture because of invalid parameters.");
    }
    AdoptTextureForScript(mono, *texture);
}

int Texture3D_Get_depth(ScriptingObjectPtr self) { return Texture3DOf(self).GetDepth(); }
int Texture3D_Get_format(ScriptingObjectPtr self) { return Texture3DOf(self).GetTextureFormat(); }

ScriptingArrayPtr Texture3D_GetPixels(ScriptingObjectPtr self, int mipLevel)
{
    Texture3D& texture = Texture3DOf(self);
    // The clamp only keeps the shifts defined; the level as given goes on to GetPixels. For 64 x
    // 32 x 8 at level 4 the count is 4 * 2 * 1 = 8, the depth having stopped at 1.
    const int shift = std::clamp(mipLevel, 0, 31);
    const int count = std::max(1, texture.GetDataWidth() >> shift) * std::max(1, texture.GetDataHeight() >> shift) *
                      std::max(1, texture.GetDepth() >> shift);
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().color, sizeof(ColorRGBAf), count);
    // The colours arrive as one flat run, slice after slice, which is why a single array with no
    // separate dimensions is enough.
    texture.GetPixels(static_cast<ColorRGBAf*>(GetScriptingArrayElementAddressSized(array, 0, sizeof(ColorRGBAf))), mipLevel);
    return array;
}

void Texture3D_SetPixels(ScriptingObjectPtr self, ScriptingArrayPtr colors, int mipLevel)
{
    Texture3D& texture = Texture3DOf(self);
    // The array must follow the same slice-by-slice order that Texture3D_GetPixels returns. Its
    // length goes along for SetPixels to check.
    const int count = GetScriptingArrayLengthOrZero(colors);
    const ColorRGBAf* values =
        count > 0 ? static_cast<const ColorRGBAf*>(GetScriptingArrayElementAddressSized(colors, 0, sizeof(ColorRGBAf))) : nullptr;
    texture.SetPixels(count, values, mipLevel);
}

// Edits made through SetPixels stay in memory until this call.
void Texture3D_Apply(ScriptingObjectPtr self, bool updateMipMaps) { Texture3DOf(self).Apply(updateMipMaps); }

SparseTexture& SparseTextureOf(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<SparseTexture>(self); }

void SparseTexture_Internal_Create(ScriptingObjectPtr mono, int width, int height, int format, int mipCount, bool linear)
{
    SparseTexture* texture = NewTextureForScript<SparseTexture>();
    // Takes a number of levels where the other classes take a yes or no for mip maps.
    if (!texture->Create(width, height, format, mipCount, linear))
    {
        // Unlike the other classes, a refused sparse texture is still woken before it is
        // destroyed. The script object isn't connected to it at that point.
        texture->AwakeFromLoad(kInstantiateOrStateChangeAwake);
        DestroyObject(texture);
        RaiseNorvaException("Failed to create sparse texture because of invalid parameters.");
    }
    AdoptTextureForScript(mono, *texture);
}

int SparseTexture_Get_tileWidth(ScriptingObjectPtr self) { return SparseTextureOf(self).GetTileWidth(); }
// Tile sizes are read from the texture and not fixed here, so scripts should ask before preparing
// an array for a tile.
int SparseTexture_Get_tileHeight(ScriptingObjectPtr self) { return SparseTextureOf(self).GetTileHeight(); }
bool SparseTexture_Get_isCreated(ScriptingObjectPtr self) { return SparseTextureOf(self).IsCreated(); }

void SparseTexture_UpdateTile(ScriptingObjectPtr self, int tileX, int tileY, int mipLevel, ScriptingArrayPtr colors)
{
    const int count = GetScriptingArrayLengthOrZero(colors);
    // At this point both a missing and an empty array give null; the call below tells them apart
    // again by looking at the array itself.
    const ColorRGBA32* values =
        colors != nullptr && count > 0
            ? static_cast<const ColorRGBA32*>(GetScriptingArrayElementAddressSized(colors, 0, sizeof(ColorRGBA32)))
            : nullptr;
    // Exists only to supply an address that isn't null. It goes along with a count of 0, so its
    // one element is not meant to be read.
    static const ColorRGBA32 kNoColors[1];
    // An empty array is data (too little of it), not a request to drop the tile.
    SparseTextureOf(self).UpdateTile(tileX, tileY, mipLevel, colors != nullptr && values == nullptr ? kNoColors : values, count);
}

void SparseTexture_UpdateTileRaw(ScriptingObjectPtr self, int tileX, int tileY, int mipLevel, ScriptingArrayPtr bytes)
{
    const int count = GetScriptingArrayLengthOrZero(bytes);
    // Plays the same part as kNoColors above. A null array stays null and drops the tile, an empty
    // one points here with a count of 0, and anything else points at its own first byte.
    static const uint8_t kNoBytes[1] = {0};
    const uint8_t* data = bytes == nullptr ? nullptr
                          : count > 0      ? static_cast<const uint8_t*>(GetScriptingArrayElementAddressSized(bytes, 0, 1))
                                           : kNoBytes;
    SparseTextureOf(self).UpdateTileRaw(tileX, tileY, mipLevel, data, count);
}

void SparseTexture_UnloadTile(ScriptingObjectPtr self, int tileX, int tileY, int mipLevel)
{
    // Null data with a count of 0 is the request to drop the tile, the same call that
    // SparseTexture_UpdateTileRaw makes for a null array.
    SparseTextureOf(self).UpdateTileRaw(tileX, tileY, mipLevel, nullptr, 0);
}

// Ties each managed method name to its function above. A new binding can't be reached by scripts
// until it is listed here, and the text must match the managed class and method exactly. Mono
// passes the arguments according to the managed declaration, so a change to a parameter list above
// has to be made on the managed side too.
const InternalCallEntry kTextureInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Texture::Internal_GetWidth", Texture_Internal_GetWidth),
    NORVA_BINDING("NorvaEngine.Texture::Internal_GetHeight", Texture_Internal_GetHeight),
    NORVA_BINDING("NorvaEngine.Texture::Internal_GetTexelSize", Texture_Internal_GetTexelSize),
    NORVA_BINDING("NorvaEngine.Texture::get_filterMode", Texture_Get_filterMode),
    NORVA_BINDING("NorvaEngine.Texture::set_filterMode", Texture_Set_filterMode),
    NORVA_BINDING("NorvaEngine.Texture::get_anisoLevel", Texture_Get_anisoLevel),
    NORVA_BINDING("NorvaEngine.Texture::set_anisoLevel", Texture_Set_anisoLevel),
    NORVA_BINDING("NorvaEngine.Texture::get_mipMapBias", Texture_Get_mipMapBias),
    NORVA_BINDING("NorvaEngine.Texture::set_mipMapBias", Texture_Set_mipMapBias),
    NORVA_BINDING("NorvaEngine.Texture::get_wrapMode", Texture_Get_wrapMode),
    NORVA_BINDING("NorvaEngine.Texture::set_wrapMode", Texture_Set_wrapMode),
    NORVA_BINDING("NorvaEngine.Texture::get_anisotropicFiltering", Texture_Get_anisotropicFiltering),
    NORVA_BINDING("NorvaEngine.Texture::set_anisotropicFiltering", Texture_Set_anisotropicFiltering),
    NORVA_BINDING("NorvaEngine.Texture::get_masterTextureLimit", Texture_Get_masterTextureLimit),
    NORVA_BINDING("NorvaEngine.Texture::set_masterTextureLimit", Texture_Set_masterTextureLimit),
    NORVA_BINDING("NorvaEngine.Texture::SetGlobalAnisotropicFilteringLimits", Texture_SetGlobalAnisotropicFilteringLimits),
    NORVA_BINDING("NorvaEngine.Texture::GetNativeTexturePtr", Texture_GetNativeTexturePtr),
    NORVA_BINDING("NorvaEngine.Texture::GetNativeTextureID", Texture_GetNativeTextureID),
    NORVA_BINDING("NorvaEngine.Texture2D::Internal_Create", Texture2D_Internal_Create),
    NORVA_BINDING("NorvaEngine.Texture2D::get_mipmapCount", Texture2D_Get_mipmapCount),
    NORVA_BINDING("NorvaEngine.Texture2D::get_format", Texture2D_Get_format),
    NORVA_BINDING("NorvaEngine.Texture2D::get_whiteTexture", Texture2D_Get_whiteTexture),
    NORVA_BINDING("NorvaEngine.Texture2D::get_blackTexture", Texture2D_Get_blackTexture),
    NORVA_BINDING("NorvaEngine.Texture2D::Resize", Texture2D_Resize),
    NORVA_BINDING("NorvaEngine.Texture2D::Internal_ResizeWH", Texture2D_Internal_ResizeWH),
    NORVA_BINDING("NorvaEngine.Texture2D::INTERNAL_CALL_Compress", Texture2D_INTERNAL_CALL_Compress),
    NORVA_BINDING("NorvaEngine.Texture2D::Apply", Texture2D_Apply),
    NORVA_BINDING("NorvaEngine.Texture2D::UpdateExternalTexture", Texture2D_UpdateExternalTexture),
    NORVA_BINDING("NorvaEngine.Texture2D::LoadRawTextureData", Texture2D_LoadRawTextureData),
    NORVA_BINDING("NorvaEngine.Texture2D::LoadImage", Texture2D_LoadImage),
    NORVA_BINDING("NorvaEngine.Texture2D::INTERNAL_CALL_SetPixel", Texture2D_INTERNAL_CALL_SetPixel),
    NORVA_BINDING("NorvaEngine.Texture2D::GetPixel", Texture2D_GetPixel),
    NORVA_BINDING("NorvaEngine.Texture2D::GetPixelBilinear", Texture2D_GetPixelBilinear),
    NORVA_BINDING("NorvaEngine.Texture2D::SetPixels", Texture2D_SetPixels),
    NORVA_BINDING("NorvaEngine.Texture2D::GetPixels", Texture2D_GetPixels),
    NORVA_BINDING("NorvaEngine.Texture2D::GetPixels32", Texture2D_GetPixels32),
    NORVA_BINDING("NorvaEngine.Texture2D::SetPixels32", Texture2D_SetPixels32),
    NORVA_BINDING("NorvaEngine.Texture2D::INTERNAL_CALL_ReadPixels", Texture2D_INTERNAL_CALL_ReadPixels),
    NORVA_BINDING("NorvaEngine.Texture2D::EncodeToPNG", Texture2D_EncodeToPNG),
    NORVA_BINDING("NorvaEngine.Texture2D::EncodeToJPG", Texture2D_EncodeToJPG),
    NORVA_BINDING("NorvaEngine.Texture2D::PackTextures", Texture2D_PackTextures),
    NORVA_BINDING("NorvaEngine.Cubemap::Internal_Create", Cubemap_Internal_Create),
    NORVA_BINDING("NorvaEngine.Cubemap::INTERNAL_CALL_SetPixel", Cubemap_INTERNAL_CALL_SetPixel),
    NORVA_BINDING("NorvaEngine.Cubemap::GetPixel", Cubemap_GetPixel),
    NORVA_BINDING("NorvaEngine.Cubemap::GetPixels", Cubemap_GetPixels),
    NORVA_BINDING("NorvaEngine.Cubemap::SetPixels", Cubemap_SetPixels),
    NORVA_BINDING("NorvaEngine.Cubemap::Apply", Cubemap_Apply),
    NORVA_BINDING("NorvaEngine.Cubemap::get_format", Cubemap_Get_format),
    NORVA_BINDING("NorvaEngine.Cubemap::SmoothEdges", Cubemap_SmoothEdges),
    NORVA_BINDING("NorvaEngine.Texture3D::Internal_Create", Texture3D_Internal_Create),
    NORVA_BINDING("NorvaEngine.Texture3D::get_depth", Texture3D_Get_depth),
    NORVA_BINDING("NorvaEngine.Texture3D::get_format", Texture3D_Get_format),
    NORVA_BINDING("NorvaEngine.Texture3D::GetPixels", Texture3D_GetPixels),
    NORVA_BINDING("NorvaEngine.Texture3D::SetPixels", Texture3D_SetPixels),
    NORVA_BINDING("NorvaEngine.Texture3D::Apply", Texture3D_Apply),
    NORVA_BINDING("NorvaEngine.SparseTexture::Internal_Create", SparseTexture_Internal_Create),
    NORVA_BINDING("NorvaEngine.SparseTexture::get_tileWidth", SparseTexture_Get_tileWidth),
    NORVA_BINDING("NorvaEngine.SparseTexture::get_tileHeight", SparseTexture_Get_tileHeight),
    NORVA_BINDING("NorvaEngine.SparseTexture::get_isCreated", SparseTexture_Get_isCreated),
    NORVA_BINDING("NorvaEngine.SparseTexture::UpdateTile", SparseTexture_UpdateTile),
    NORVA_BINDING("NorvaEngine.SparseTexture::UpdateTileRaw", SparseTexture_UpdateTileRaw),
    NORVA_BINDING("NorvaEngine.SparseTexture::UnloadTile", SparseTexture_UnloadTile),
};

}

// The only function here visible outside the file. The span refers to the static table and copies
// nothing, so it stays valid as long as the program runs.
std::span<const InternalCallEntry> GetTextureInternalCalls() { return kTextureInternalCalls; }
