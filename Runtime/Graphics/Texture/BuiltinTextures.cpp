// The builtin textures: made through the class factory, filled texel by texel by
// small generators, uploaded and wired into the device's builtin slots.
#include "Runtime/Graphics/Texture/BuiltinTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Settings/BuiltinResourceManager.h"

namespace
{
// Hidden from scenes and scripts' object lists and never saved.
const int kBuiltinHideFlags = 13;

// Keeps instance IDs instead of pointers, so a texture destroyed elsewhere resolves to null and
// leaves no dangling pointer. An ID of 0 means the texture was not made.
struct BuiltinState
{
    bool initialized = false;
    InstanceID normalMap = 0, white = 0, black = 0, randomRotation = 0, red = 0, gray = 0, grayRamp = 0, falloff = 0,
               attenuation = 0, default2D = 0, default3D = 0, defaultCube = 0, ditherMask = 0;
    // Indexed by texture dimension; a dimension without a default stays 0.
    TextureID defaultIDs[6] = {0, 0, 0, 0, 0, 0};
};
BuiltinState s_Builtins;

// Called per texel, rows top to bottom and texels left to right, with (x, y,
// width, height); writes the texel's bytes.
typedef std::function<void(uint8_t* texel, int x, int y, int width, int height)> TexelGenerator;

// The class factory's steps for a builtin: a new instance ID, reset, awake, hidden.
template<class T>
T* NewBuiltin()
{
    // The instance ID is assigned before the texture is returned, so callers can store
    // GetInstanceID at once. The image is still to be set up by InitTexture.
    T* texture = static_cast<T*>(NewObjectForFactory<T>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    texture->SetHideFlags(kBuiltinHideFlags);
    return texture;
}

// Rows run top to bottom; images are stored bottom row first.
void FillImage(uint8_t* data, int width, int height, int bpp, const TexelGenerator& generate)
{
    // The row is flipped when the address is formed. In a 4 x 2 image of 4-byte texels, x 1 of the
    // top row (y 0) lands at (1 * 4 + 1) * 4 = byte 20, and x 1 of the bottom row at byte 4.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            generate(data + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * size_t(bpp), x, y, width, height);
}

// The generator must write exactly as many bytes per texel as the format has, since the step
// between texels comes from the format.
Texture2D* MakeBuiltin(int width, int height, int format, bool mipMaps, const TexelGenerator& generate)
{
    Texture2D* texture = NewBuiltin<Texture2D>();
    texture->InitTexture(width, height, format, mipMaps ? kTextureCreateMipMaps : 0, 1);
    texture->GetSettings().m_Aniso = 0;
    FillImage(texture->GetRawImageData(), width, height, GetBytesFromTextureFormat(format), generate);
    // FillImage writes only the first level, so a texture with mip maps goes through Apply, while
    // a single-level one is uploaded as it stands.
    if (mipMaps)
        texture->Apply();
    else
        texture->UploadOnly();
    return texture;
}

// Slices outermost; the generator is called per slice with the slice's z.
Texture3D* MakeBuiltin3D(int width, int height, int depth, int format, bool zeroAniso,
                         const std::function<void(uint8_t* texel, int x, int y, int z)>& generate)
{
    Texture3D* texture = NewBuiltin<Texture3D>();
    texture->InitTexture(width, height, depth, format, false);
    if (zeroAniso)
        texture->GetSettings().m_Aniso = 0;
    const int bpp = GetBytesFromTextureFormat(format);
    // Slices lie one after another, each flipped vertically by FillImage: in a 4 x 4 one-byte
    // volume, slice 2 starts at byte 32. The lambda may capture z and generate by reference
    // because FillImage finishes before the loop moves on.
    for (int z = 0; z < depth; ++z)
        FillImage(texture->GetRawImageData() + size_t(z) * size_t(width) * size_t(height) * size_t(bpp), width, height, bpp,
                  [&](uint8_t* t, int x, int y, int, int) { generate(t, x, y, z); });
    texture->UploadTexture(false);
    return texture;
}

// Gives every texel the same four bytes, so it fits only formats with 4-byte texels. The values
// are captured by copy because the returned generator outlives this call.
TexelGenerator Fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return [=](uint8_t* t, int, int, int, int) {
        t[0] = r;
        t[1] = g;
        t[2] = b;
        t[3] = a;
    };
}

// Rounds to nearest: 0.5 gives 128 and 1 gives 255. Negative input becomes 0, but the top is not
// clamped, so callers must keep v at or below 1.
uint8_t RoundUnit(float v)
{
    const float scaled = 255.0f * v;
    return uint8_t(int((scaled < 0.0f ? 0.0f : scaled) + 0.5f));
}

// xorshift-128 from the seed-0 state.
struct RotationRandom
{
    // The state is fixed, so each run of the program draws the same numbers. The four words must
    // not all be 0, or every result would be 0.
    uint32_t x = 0, y = 1, z = 1812433254u, w = 0x714ACB3Fu;
    uint32_t Next()
    {
        // Each call shifts the words down by one and returns the new w, so the order of these
        // assignments matters: t has to be taken from x before x is overwritten.
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        return w = w ^ (w >> 19) ^ t ^ (t >> 8);
    }
};

// Publishes one texture under a builtin name in three places: the parameter values, the device's
// texture environment and, if there is one, the matching texel size vector. A name the builtin
// parameters don't know is ignored.
void AssignBuiltin(const char* name, InstanceID id)
{
    GfxDevice& device = GetGfxDevice();
    int texEnv = -1;
    if (!FindBuiltinTextureParam(name, texEnv))
        return;
    Object* object = id != 0 ? DereferencePPtr(id) : nullptr;
    // Accepts any class derived from Texture, so volumes pass too, unlike Resolve, which wants
    // exactly a Texture2D.
    Texture* texture =
        object != nullptr && IsDerivedFromClassID(object->GetClassID(), kClassTexture) ? static_cast<Texture*>(object) : nullptr;
    BuiltinTexEnvParams& params = device.GetBuiltinParamValues().texEnvs[texEnv];
    // A missing texture still writes its slot, with ID 0 and dimension 2D; the texel size is then
    // left as it was.
    params.textureID = texture != nullptr ? int32_t(texture->GetTextureID()) : 0;
    params.dimension = texture != nullptr ? texture->GetDimension() : kTexDim2D;
    // Shader properties resolve builtin textures through the device's environments.
    device.GetBuiltinTexEnv(texEnv).SetTextureFromObject(texture, nullptr, -1);
    if (texture == nullptr)
        return;
    const float w = float(texture->GetGLWidth()), h = float(texture->GetGLHeight());
    params.texelSizeX = 1.0f / w;
    params.texelSizeY = 1.0f / h;
    int vector = -1;
    // For the 4 x 4 "white" this looks for "white_TexelSize" and stores (0.25, 0.25, 4, 4).
    if (FindBuiltinVectorParam((std::string(name) + "_TexelSize").c_str(), vector))
        device.GetBuiltinParamValues().GetVector(vector) = Vector4f(1.0f / w, 1.0f / h, w, h);
}

// The dither mask's table, by texel 4y + x of a slice.
const int kDitherTable[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};

// Null for ID 0, for a destroyed object and for an object of another class.
Texture2D* Resolve(InstanceID id)
{
    Object* object = id != 0 ? DereferencePPtr(id) : nullptr;
    return object != nullptr && object->GetClassID() == kClassTexture2D ? static_cast<Texture2D*>(object) : nullptr;
}
}

void InitializeBuiltinTextures()
{
    // Without a device the flag stays unset, so a later call can still do the work; after a
    // successful start, further calls do nothing.
    if (s_Builtins.initialized || !IsGfxDevice())
        return;
    s_Builtins.initialized = true;

    // A normal pointing straight out: 127 decodes to 127 / 255 * 2 - 1, about 0, for x and y, and
    // z is full. Alpha repeats x.
    s_Builtins.normalMap = MakeBuiltin(4, 4, kTexFormatRGBA32, false, Fill(0x7F, 0x7F, 0xFF, 0x7F))->GetInstanceID();
    s_Builtins.white = MakeBuiltin(4, 4, kTexFormatRGBA32, false, Fill(0xFF, 0xFF, 0xFF, 0xFF))->GetInstanceID();
    // Alpha is 0 as well, so this is transparent black.
    s_Builtins.black = MakeBuiltin(4, 4, kTexFormatRGBA32, false, Fill(0, 0, 0, 0))->GetInstanceID();
    RotationRandom random;
    s_Builtins.randomRotation = MakeBuiltin(16, 16, kTexFormatRGBA32, false, [&random](uint8_t* t, int, int, int, int) {
                                    // The low 23 bits scaled by about 2^-23 give a fraction of a
                                    // full turn. The texel then holds the rotation matrix as cos,
                                    // -sin, sin, cos, each moved from -1..1 to 0..1; angle 0 gives
                                    // 255, 128, 128, 255.
                                    const float angle =
                                        2.0f * 3.14159265358979f * float(random.Next() & 0x7FFFFF) * 1.1920930e-7f;
                                    const float c = std::cos(angle), s = std::sin(angle);
                                    t[0] = RoundUnit(0.5f + 0.5f * c);
                                    t[1] = RoundUnit(0.5f - 0.5f * s);
                                    t[2] = RoundUnit(0.5f + 0.5f * s);
                                    t[3] = t[0];
                                })->GetInstanceID();
    // The one texture in this function made with mip maps.
    s_Builtins.red = MakeBuiltin(4, 4, kTexFormatRGBA32, true, Fill(0xFF, 0, 0, 0))->GetInstanceID();
    // 0x7F here, while the default textures below use 0x80; the two greys are not interchangeable
    // byte for byte.
    s_Builtins.gray = MakeBuiltin(4, 4, kTexFormatRGBA32, false, Fill(0x7F, 0x7F, 0x7F, 0x7F))->GetInstanceID();
    // The width of 256 makes x itself the byte value, 0 to 255, in all four channels.
    Texture2D* ramp = MakeBuiltin(256, 2, kTexFormatRGBA32, false,
                                  [](uint8_t* t, int x, int, int, int) { t[0] = t[1] = t[2] = t[3] = uint8_t(x); });
    // Clamped, since repeating would blend the white end into the black one.
    ramp->SetWrapMode(kTexWrapClamp);
    s_Builtins.grayRamp = ramp->GetInstanceID();
    Texture2D* falloff = MakeBuiltin(64, 64, kTexFormatAlpha8, false, [](uint8_t* t, int x, int y, int w, int h) {
        // Measured from texel (32, 32), which gets 255. Texel (48, 32) has dx 0.5 and d 0.25, so
        // it gets 0.75 * 255, rounded to 191. Beyond the unit circle the value is 0; without that
        // test the conversion would be given a negative number.
        const float dx = float(x - w / 2) / float(w / 2), dy = float(y - h / 2) / float(h / 2);
        const float d = dx * dx + dy * dy;
        t[0] = d > 1.0f ? 0 : uint8_t(std::floor((1.0f - d) * 255.0f + 0.5f));
    });
    falloff->SetWrapMode(kTexWrapClamp);
    s_Builtins.falloff = falloff->GetInstanceID();
    // Prefers two bytes per texel where the device supports it, as the tail of the curve has few
    // distinct steps in 8 bits. Format and generator both depend on this flag and must stay in
    // step.
    const bool wide = GetGraphicsCaps().textureFormatSupported[kTexFormatAlphaLum16];
    Texture2D* attenuation =
        MakeBuiltin(1024, 1, wide ? kTexFormatAlphaLum16 : kTexFormatAlpha8, false, [wide](uint8_t* t, int x, int, int, int) {
            const float value = LightAttenuateNormalized(float(x) / 1024.0f);
            if (wide)
            {
                // Low byte first. At x 512 the curve gives 1 / 13.5, which is 4854 or 0x12F6 here,
                // stored as 0xF6, 0x12; the 8-bit branch stores 19.
                const uint32_t v = uint32_t(value * 65535.0f + 0.5f);
                t[0] = uint8_t(v);
                t[1] = uint8_t(v >> 8);
            }
            else
                t[0] = uint8_t(value * 255.0f + 0.5f);
        });
    attenuation->SetWrapMode(kTexWrapClamp);
    s_Builtins.attenuation = attenuation->GetInstanceID();
    Texture2D* default2D = MakeBuiltin(16, 16, kTexFormatRGBA32, false, Fill(0x80, 0x80, 0x80, 0x80));
    s_Builtins.default2D = default2D->GetInstanceID();
    s_Builtins.defaultIDs[kTexDim2D] = default2D->GetTextureID();
    // A request for any dimension is answered with the 2D default.
    s_Builtins.defaultIDs[kTexDimAny] = default2D->GetTextureID();
    // Without volume textures the 3D default and the dither mask keep ID 0, and the lookups below
    // report them as absent.
    const bool volumes = GetGraphicsCaps().hasVolumeTextures;
    if (volumes)
    {
        Texture3D* default3D =
            MakeBuiltin3D(1, 1, 1, kTexFormatRGBA32, false, [](uint8_t* t, int, int, int) { t[0] = t[1] = t[2] = t[3] = 0x80; });
        s_Builtins.default3D = default3D->GetInstanceID();
        s_Builtins.defaultIDs[kTexDim3D] = default3D->GetTextureID();
    }
    Cubemap* cube = NewBuiltin<Cubemap>();
    cube->InitTexture(1, 1, kTexFormatRGBA32, 0, Cubemap::kFaceCount);
    // Fills all faces in one go: one RGBA32 texel for each of six faces makes 24 bytes.
    std::memset(cube->GetRawImageData(), 0x80, size_t(cube->GetCompleteImageSize()) * Cubemap::kFaceCount);
    cube->SetWrapMode(kTexWrapClamp);
    cube->UploadOnly();
    s_Builtins.defaultCube = cube->GetInstanceID();
    s_Builtins.defaultIDs[kTexDimCube] = cube->GetTextureID();
    if (volumes)
    {
        Texture3D* dither = MakeBuiltin3D(4, 4, 16, kTexFormatAlpha8, true, [](uint8_t* t, int x, int y, int z) {
            const int entry = kDitherTable[4 * y + x];
            // Higher slices light more texels. Slice 0 lights none, slice 3 the three entries
            // below 3, and slice 15 all sixteen. Entries of 9 stay dark in the lower half, where z
            // reaches only 7, and are lit from slice 8 on.
            t[0] = z < 8 ? (entry < z ? 0xFF : 0x00) : (entry >= 15 - z ? 0xFF : 0x00);
        });
        dither->SetFilterMode(kTexFilterNearest);
        s_Builtins.ditherMask = dither->GetInstanceID();
    }

    // Names are bound only after the textures exist. The two spellings of grey share one texture.
    AssignBuiltin("white", s_Builtins.white);
    AssignBuiltin("black", s_Builtins.black);
    AssignBuiltin("red", s_Builtins.red);
    AssignBuiltin("gray", s_Builtins.gray);
    AssignBuiltin("grey", s_Builtins.gray);
    AssignBuiltin("grayscaleRamp", s_Builtins.grayRamp);
    AssignBuiltin("greyscaleRamp", s_Builtins.grayRamp);
    AssignBuiltin("bump", s_Builtins.normalMap);
    // Black in the lightmap slots stands for no baked light until a real lightmap is bound.
    for (const char* name : {"lightmap", "norva_Lightmap", "norva_LightmapInd", "norva_LightmapThird"})
        AssignBuiltin(name, s_Builtins.black);
    // Where volumes are unsupported the ID is 0, and this clears the slot.
    AssignBuiltin("_DitherMaskLOD", s_Builtins.ditherMask);
    AssignBuiltin("norva_RandomRotation16", s_Builtins.randomRotation);
}

Texture2D* GetWhiteTexture() { return Resolve(s_Builtins.white); }

Texture2D* GetBlackTexture() { return Resolve(s_Builtins.black); }

Texture2D* GetAttenuationTexture()
{
    // Looked up once; made again should something destroy it.
    static InstanceID fromFile = 0;
    // Tries the texture found earlier, then the resource file, then the generated one. Null is
    // possible only if the generated one is gone or was never made.
    if (Texture2D* texture = Resolve(fromFile))
        return texture;
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    // Nothing is cached on this path, so a resource file that becomes available later is still
    // picked up.
    if (!resources.HasResourceFile())
        return Resolve(s_Builtins.attenuation);
    Object* object = resources.GetResource(kClassTexture2D, "Attenuation");
    // A failed lookup leaves 0, so the next call asks the resources again.
    fromFile = object != nullptr ? object->GetInstanceID() : 0;
    return object != nullptr ? static_cast<Texture2D*>(object) : Resolve(s_Builtins.attenuation);
}

Texture2D* GetFalloffTexture() { return Resolve(s_Builtins.falloff); }

// Dimensions outside 0 to 5 give 0, as do slots that were never filled.
TextureID GetDefaultTextureID(int dimension) { return dimension >= 0 && dimension < 6 ? s_Builtins.defaultIDs[dimension] : 0; }

TextureID GetBlackTextureID()
{
    Texture2D* black = GetBlackTexture();
    return black != nullptr ? black->GetTextureID() : 0;
}

// Falls as 1 / (1 + 25t), then from 0.64 is also scaled down linearly so that it reaches 0 at t 1
// without a jump. At 0.64 it is 1 / 17 with factor 1; at 0.82 it is 1 / 21.5 halved, about 0.023.
// Expects t of 0 or more.
float LightAttenuateNormalized(float t)
{
    if (t > 1.0f)
        return 0.0f;
    const float value = 1.0f / (1.0f + 25.0f * t);
    return t < 0.64f ? value : value * (1.0f - (t - 0.64f) / 0.36f);
}

// Sets up a texture the caller already owns. An unknown kind returns false before the texture is
// touched.
bool FillGeneratedBuiltinTexture(Texture2D& texture, const std::string& kind)
{
    TexelGenerator generate;
    int width = 0, height = 0;
    if (kind == "attenuation")
    {
        width = 1024;
        height = 1;
        generate = [](uint8_t* t, int x, int, int w, int) { t[0] = RoundUnit(LightAttenuateNormalized(float(x) / float(w))); };
    }
    else if (kind == "spotcookie")
    {
        width = height = 64;
        generate = [](uint8_t* t, int x, int y, int w, int h) {
            // The half texel puts the centre between texels 31 and 32, so the cookie is symmetric:
            // x 0 gives -0.984 and x 63 gives 0.984. The corners lie outside the circle and are
            // held at 0.
            const float dx = (float(x) + 0.5f - 0.5f * float(w)) / (0.5f * float(w));
            const float dy = (float(y) + 0.5f - 0.5f * float(h)) / (0.5f * float(h));
            t[0] = RoundUnit(std::max(0.0f, 1.0f - (dx * dx + dy * dy)));
        };
    }
    else
        return false;
    texture.InitTexture(width, height, kTexFormatAlpha8, 0, 1);
    texture.SetWrapMode(kTexWrapClamp);
    // One byte per texel matches Alpha8 and the generators above, which write only t[0]. Only the
    // image data is written; this function makes no upload call.
    FillImage(texture.GetRawImageData(), width, height, 1, generate);
    return true;
}
