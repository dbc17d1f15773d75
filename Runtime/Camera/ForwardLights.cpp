// Per-object light selection and the shader light set-up of forward passes.
#include "Runtime/Camera/ForwardLights.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Camera/DeviceBuiltins.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/ShaderProperties/TexEnv.h"

namespace
{
// The base pass packs its vertex lights into the x, y, z and w components of shared vectors, so
// four is a limit of that layout. A change here must also cover the colour slots and the component
// writes in SetupForwardBaseLights.
const int kMaxForwardVertexLights = 4;

// The builtin values of this file, looked up once.
struct BuiltinIndices
{
    int lightColor = BuiltinVectorIndex("_LightColor0");
    int lightPos = BuiltinVectorIndex("_WorldSpaceLightPos0");
    int posX = BuiltinVectorIndex("norva_4LightPosX0");
    int posY = BuiltinVectorIndex("norva_4LightPosY0");
    int posZ = BuiltinVectorIndex("norva_4LightPosZ0");
    int atten = BuiltinVectorIndex("norva_4LightAtten0");
    int lightmapST = BuiltinVectorIndex("norva_LightmapST");
    int shC = BuiltinVectorIndex("norva_SHC");
    int shA[3] = {BuiltinVectorIndex("norva_SHAr"), BuiltinVectorIndex("norva_SHAg"), BuiltinVectorIndex("norva_SHAb")};
    int shB[3] = {BuiltinVectorIndex("norva_SHBr"), BuiltinVectorIndex("norva_SHBg"), BuiltinVectorIndex("norva_SHBb")};
    int colors[4] = {BuiltinVectorIndex("norva_LightColor0"), BuiltinVectorIndex("norva_LightColor1"),
                     BuiltinVectorIndex("norva_LightColor2"), BuiltinVectorIndex("norva_LightColor3")};
    int lightMatrix = BuiltinMatrixIndex("_LightMatrix0");
    int lightmapMatrix = BuiltinMatrixIndex("norva_LightmapMatrix");
};

// The function-local static delays the name lookups until the first call, so they do not run
// during static initialisation.
const BuiltinIndices& Ids()
{
    static const BuiltinIndices ids;
    return ids;
}

float Luminance(const ColorRGBAf& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// Only r, g and b are converted, and only when the active colour space is 1; alpha passes through.
// Importance reads the unconverted colour instead, so ranking does not depend on this conversion.
ColorRGBAf LinearColor(const Light& light)
{
    const ColorRGBAf& c = light.GetColor();
    if (GetActiveColorSpace() != 1)
        return c;
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

// Ranks a light for one object by brightness at the object's centre. Directional lights have no
// distance falloff, but a shadow-casting one counts sixteenfold. The render mode then shifts the
// value by 1000 to separate the modes: a white shadowed directional light of intensity 1 scores
// 16, or 1016 when marked important.
float Importance(const ActiveLight& entry, const Vector3f& center)
{
    const Light& light = *entry.light;
    float importance = light.GetIntensity() * Luminance(light.GetColor());
    if (entry.lightType == kLightTypeDirectional)
    {
        if (light.GetShadows() != kShadowNone)
            importance *= 16.0f;
    }
    else
        importance *= light.AttenuateApprox(SqrMagnitude(light.GetWorldPosition() - center));
    if (entry.lightRenderMode == kLightRenderImportant)
        importance += 1000.0f;
    else if (entry.lightRenderMode == kLightRenderNotImportant)
        importance -= 1000.0f;
    return importance;
}

// Expects importances in descending order. The result nears 1 as the light matches its stronger
// neighbour and reaches 0 as it matches the weaker one: 5, 3, 1 gives 2 / 4.001, about 0.5. The
// 0.001 keeps three equal values from dividing by zero; they give 0.
float BlendFade(float before, float at, float after) { return std::clamp((at - after) / (before - after + 0.001f), 0.0f, 1.0f); }
}

// The result keeps indices into lights.lights, strongest first. The stable sort leaves equally
// important lights in their incoming order, so ties resolve the same way for the same input. A
// count of zero or less gives an empty result.
std::vector<LightImportance> SortLightsByImportance(const int* lightIndices, int count, const ActiveLightList& lights,
                                                    const Vector3f& objectCenter)
{
    std::vector<LightImportance> result(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        result[i] = {lightIndices[i], Importance(lights.lights[lightIndices[i]], objectCenter)};
    std::stable_sort(result.begin(), result.end(),
                     [](const LightImportance& a, const LightImportance& b) { return a.importance > b.importance; });
    return result;
}

// Adds the light to what sh already holds, so the caller must clear or seed the array first.
// Coefficient k of channel ch sits at 3 * k + ch, the layout SetSHConstants reads.
void AddLightToSH(const Light& light, const ForwardLightsObject& object, float weight, float sh[27])
{
    Vector3f d;
    float f = light.GetIntensity();
    if (light.GetType() == kLightTypeDirectional)
        d = -light.GetWorldForward();
    else
    {
        const Vector3f toLight = light.GetWorldPosition() - object.center;
        const float length = Magnitude(toLight);
        // A light practically at the object's centre has no usable direction; a zero vector avoids
        // the division and makes the linear terms vanish.
        d = length < 0.00001f ? Vector3f(0.0f, 0.0f, 0.0f) : toLight / length;
        const float s2 = SqrMagnitude(object.localExtents) / object.invScale;
        const float r2 = light.GetRange() * light.GetRange();
        // When s2 exceeds the squared range the light is weakened in proportion: s2 = 400 against
        // r2 = 100 leaves a quarter of the intensity. The attenuation below also uses s2 as its
        // smallest squared distance, so a light close to the centre does not spike.
        if (s2 > r2)
            f = f * r2 / s2;
        f = f * light.AttenuateApprox(std::max(SqrMagnitude(toLight), s2));
    }
    const ColorRGBAf base = LinearColor(light);
    const float scale = f * 2.0f * weight * 2.956793f;
    const float c[3] = {base.r * scale, base.g * scale, base.b * scale};
    const float x = d.x, y = d.y, z = d.z;
    // Spherical harmonics of bands 0 to 2 evaluated in direction d. The negative signs on terms 1,
    // 3, 5 and 7 are cancelled by matching ones in SetSHConstants, so both places must change
    // together.
    const float basis[9] = {0.282095f,
                            -0.488603f * y,
                            0.488603f * z,
                            -0.488603f * x,
                            1.092548f * x * y,
                            -1.092548f * y * z,
                            0.946175f * (z * z - 1.0f / 3.0f),
                            -1.092548f * x * z,
                            0.546274f * (x * x - y * y)};
    for (int k = 0; k < 9; ++k)
        for (int ch = 0; ch < 3; ++ch)
            sh[3 * k + ch] += c[ch] * basis[k];
}

// Sorts the object's lights into one main light, per-pixel lights, per-vertex lights and spherical
// harmonics, then appends the result to the buffer. It returns a byte offset, not a pointer,
// because later appends can move the storage.
size_t SelectForwardLightsForObject(std::vector<uint8_t>& buffer, const int* lightIndices, int count,
                                    const ActiveLightList& lights, const ForwardLightsObject& object, bool lightmapped,
                                    bool dualLightmaps, bool vertexOnly, int maxPixelLights, bool noPixelLights,
                                    const ColorRGBAf& ambient, bool allLights)
{
    int n = count;
    // The scan stops at the first offscreen vertex light, so the indices must list those last:
    // anything after the first one is ignored, whatever its kind.
    if (!vertexOnly && !allLights)
    {
        n = 0;
        while (n < count && !lights.lights[lightIndices[n]].isOffscreenVertexLight)
            ++n;
    }
    const std::vector<LightImportance> sorted = SortLightsByImportance(lightIndices, n, lights, object.center);

    ForwardLightsBlock block;
    std::fill(block.sh, block.sh + 27, 0.0f);
    block.mainLight = nullptr;
    block.addLightCount = 0;
    block.vertexLightCount = 0;
    // A blend of 1 means no fading, and stays in force unless the neighbour tests below find a
    // light to fade.
    block.lastAddLightBlend = 1.0f;
    block.lastVertexLightBlend = 1.0f;
    std::vector<const ActiveLight*> pixel, vertex;

    // In this mode the strongest lights simply fill the vertex list; there is no main light, and
    // the ambient and probe terms are not added, so sh stays zero.
    if (vertexOnly)
    {
        const int take = std::min(std::min(int(kMaxSupportedVertexLights), 8), n);
        for (int i = 0; i < take; ++i)
            vertex.push_back(&lights.lights[sorted[i].index]);
    }
    else
    {
        const bool usesProbes = object.probeSH != nullptr;
        const ActiveLight* listMain = lights.GetMainLight();
        // If the list's main light fails a test here, mainLight stays null and the loop below may
        // promote a directional light instead.
        if (listMain != nullptr && (listMain->cullingMask & object.layerMask) != 0 && !listMain->hasCookie &&
            !(usesProbes && !dualLightmaps && listMain->lightmappedMode == kLightmappingAuto))
            block.mainLight = listMain;

        // The factor is 2 * sqrt(pi), the inverse of a0 in SetSHConstants, so the ambient colour
        // reaches the shader unchanged: 0.2 is stored as about 0.709 and comes out as 0.2.
        block.sh[0] = ambient.r * 3.5449078f;
        block.sh[1] = ambient.g * 3.5449078f;
        block.sh[2] = ambient.b * 3.5449078f;

        // Sorted position of the automatic light that took the last pixel slot, the one that may
        // fade; -1 when there is none.
        int blendPosition = -1;
        for (int k = 0; k < n; ++k)
        {
            const ActiveLight& entry = lights.lights[sorted[k].index];
            const bool realtimeOnLightmapped = lightmapped && entry.lightmappedMode == kLightmappingRealtimeOnly;
            if (sorted[k].index == 0 && block.mainLight != nullptr && !realtimeOnLightmapped)
                continue;
            // Because the order is by importance, the strongest eligible directional light wins.
            // It must be directional, as SetupForwardBaseLights sends the main light as a
            // direction, and it uses no pixel slot.
            if (block.mainLight == nullptr && entry.lightType == kLightTypeDirectional &&
                entry.lightRenderMode != kLightRenderNotImportant && !entry.hasCookie && !realtimeOnLightmapped)
            {
                block.mainLight = &entry;
                continue;
            }
            const bool important = entry.lightRenderMode == kLightRenderImportant;
            // Important lights ignore the limit but still count towards it. With a limit of 2,
            // three important lights all become pixel lights and leave no slot for automatic ones.
            // With noPixelLights set, even important lights fall through to the cheaper paths.
            if ((important || (entry.lightRenderMode == kLightRenderAuto && int(pixel.size()) < maxPixelLights)) &&
                !noPixelLights)
            {
                pixel.push_back(&entry);
                if (int(pixel.size()) == maxPixelLights && !important)
                    blendPosition = k;
                continue;
            }
            // On lightmapped objects, lights that did not become pixel lights are dropped, not
            // approximated.
            if (lightmapped)
                continue;
            // Directional lights have no position to put in the vertex light vectors, so they go
            // to the harmonics, as does every light after the fourth.
            if (entry.lightType == kLightTypeDirectional || int(vertex.size()) >= kMaxForwardVertexLights)
                AddLightToSH(*entry.light, object, 1.0f, block.sh);
            else
                vertex.push_back(&entry);
        }

        bool dropped = false;
        const int J = blendPosition;
        // Fading needs a neighbour on each side. The 1000 limit rejects neighbours from different
        // render modes, whose offsets would swamp the real brightness difference.
        if (J >= 1 && J < n - 1 && sorted[J - 1].importance - sorted[J + 1].importance < 1000.0f)
        {
            block.lastAddLightBlend = BlendFade(sorted[J - 1].importance, sorted[J].importance, sorted[J + 1].importance);
            // The share taken from the pixel light is handed to the vertex lights or harmonics, so
            // the light changes path gradually as its rank shifts and does not pop.
            if (!lightmapped)
            {
                const ActiveLight& entry = lights.lights[sorted[J].index];
                if (entry.lightType == kLightTypeDirectional)
                    AddLightToSH(*entry.light, object, 1.0f - block.lastAddLightBlend, block.sh);
                else
                {
                    // It goes in front because SetupForwardBaseLights scales slot 0 by 1 -
                    // lastAddLightBlend. If that makes five, the entry at the back gives way.
                    vertex.insert(vertex.begin(), &entry);
                    if (int(vertex.size()) > kMaxForwardVertexLights)
                    {
                        vertex.pop_back();
                        dropped = true;
                    }
                }
            }
        }
        if (!vertex.empty())
        {
            const int M = int(pixel.size() + vertex.size()) - 1 - (dropped ? 1 : 0);
            if (M >= 1 && M < n - 1 && sorted[M - 1].importance - sorted[M + 1].importance < 1000.0f)
                block.lastVertexLightBlend = BlendFade(sorted[M - 1].importance, sorted[M].importance, sorted[M + 1].importance);
        }
        // Probe coefficients use the same 27-value layout and come on top of the ambient and light
        // terms gathered above.
        if (usesProbes)
            for (int i = 0; i < 27; ++i)
                block.sh[i] += object.probeSH[i];
    }

    block.addLightCount = int(pixel.size());
    block.vertexLightCount = int(vertex.size());
    const size_t offset = buffer.size();
    const size_t pointers = sizeof(const ActiveLight*) * (pixel.size() + vertex.size());
    // Block layout: the header, then addLightCount pixel light pointers, then vertexLightCount
    // vertex light pointers. The pointers refer into lights.lights, so that list must outlive the
    // block and not be reallocated while it is in use.
    buffer.resize(offset + sizeof(ForwardLightsBlock) + pointers);
    std::memcpy(buffer.data() + offset, &block, sizeof(block));
    uint8_t* cursor = buffer.data() + offset + sizeof(block);
    for (const std::vector<const ActiveLight*>* list : {&pixel, &vertex})
        for (const ActiveLight* entry : *list)
        {
            // The buffer holds raw bytes at arbitrary offsets, so the pointers are copied bytewise
            // and not assigned through a cast.
            std::memcpy(cursor, &entry, sizeof(entry));
            cursor += sizeof(entry);
        }
    return offset;
}

// The compact counterpart for vertex-lit objects: a count followed by the strongest lights, with
// no main light, blends or harmonics.
void SelectVertexLightsForObject(std::vector<uint8_t>& buffer, const int* lightIndices, int count, const ActiveLightList& lights,
                                 const ForwardLightsObject& object)
{
    const std::vector<LightImportance> sorted = SortLightsByImportance(lightIndices, count, lights, object.center);
    const int n = std::min(std::min(int(kMaxSupportedVertexLights), 8), count);
    const size_t offset = buffer.size();
    // Space for two ints precedes the pointers, but only the first is written, with the count;
    // resize leaves the second zero. A reader must skip both.
    buffer.resize(offset + sizeof(int) * 2 + sizeof(const ActiveLight*) * size_t(n));
    std::memcpy(buffer.data() + offset, &n, sizeof(n));
    uint8_t* cursor = buffer.data() + offset + sizeof(int) * 2;
    for (int i = 0; i < n; ++i)
    {
        const ActiveLight* entry = &lights.lights[sorted[i].index];
        std::memcpy(cursor, &entry, sizeof(entry));
        cursor += sizeof(entry);
    }
}

// Repacks the 27 coefficients into seven shader vectors: per channel, one with the linear and
// constant terms and one with four quadratic terms, plus one shared vector for the last quadratic
// term.
void SetSHConstants(const float sh[27])
{
    const float sqrtPi = 1.7724539f;
    const float a0 = 1.0f / (2.0f * sqrtPi);
    const float a1 = std::sqrt(3.0f) / (3.0f * sqrtPi);
    const float a2 = std::sqrt(15.0f) / (8.0f * sqrtPi);
    const float a3 = std::sqrt(5.0f) / (16.0f * sqrtPi);
    for (int c = 0; c < 3; ++c)
    {
        const auto L = [sh, c](int k) { return sh[3 * k + c]; };
        // Term 6 is proportional to 3z² - 1. Its constant part is subtracted here in w, which lets
        // shB carry only the z² part.
        BuiltinVector(Ids().shA[c]) = Vector4f(-a1 * L(3), -a1 * L(1), a1 * L(2), a0 * L(0) - a3 * L(6));
        BuiltinVector(Ids().shB[c]) = Vector4f(a2 * L(4), -a2 * L(5), 3.0f * a3 * L(6), -a2 * L(7));
    }
    // Indices 24 to 26 are coefficient 8, the x² - y² term, for red, green and blue.
    BuiltinVector(Ids().shC) = Vector4f(a2 * 0.5f * sh[24], a2 * 0.5f * sh[25], a2 * 0.5f * sh[26], 1.0f);
}

// Loads a selected block into the shader state: harmonics, then up to four vertex lights, then the
// main light. The vertex part comes first because a block without a main light returns early.
void SetupForwardBaseLights(const ForwardLightsBlock& block)
{
    SetSHConstants(block.sh);
    // The vertex light pointers are stored after the pixel light ones, hence the skip.
    const ActiveLight* const* lights = block.GetLights() + block.addLightCount;
    const int count = std::min(block.vertexLightCount, kMaxForwardVertexLights);
    // Unused slots keep these defaults and get a black colour below, which also clears what the
    // previous object left. Attenuation is 25 over the squared range, so a range of 10 gives 0.25.
    Vector4f x(0, 0, 0, 0), y(0, 0, 0, 0), z(0, 0, 0, 0), atten(1, 1, 1, 1);
    for (int i = 0; i < kMaxForwardVertexLights; ++i)
    {
        if (i >= count)
        {
            BuiltinVector(Ids().colors[i]) = Vector4f(0, 0, 0, 0);
            continue;
        }
        const Light& light = *lights[i]->light;
        const Vector3f& p = light.GetWorldPosition();
        (&x.x)[i] = p.x;
        (&y.x)[i] = p.y;
        (&z.x)[i] = p.z;
        (&atten.x)[i] = 25.0f / (light.GetRange() * light.GetRange());
        const ColorRGBAf c = LinearColor(light);
        float scale = light.GetIntensity() * 2.0f;
        // At most one factor applies to a slot: a lone vertex light with a pixel blend other than
        // 1 takes the first branch and ignores lastVertexLightBlend.
        if (i == 0 && block.lastAddLightBlend != 1.0f)
            scale *= 1.0f - block.lastAddLightBlend;
        else if (i == count - 1)
            scale *= block.lastVertexLightBlend;
        BuiltinVector(Ids().colors[i]) = Vector4f(c.r * scale, c.g * scale, c.b * scale, c.a * scale);
    }
    BuiltinVector(Ids().posX) = x;
    BuiltinVector(Ids().posY) = y;
    BuiltinVector(Ids().posZ) = z;
    BuiltinVector(Ids().atten) = atten;
    if (count > 0)
        GetGlobalShaderKeywords().Enable(kKeywordVertexLightOn);
    else
        GetGlobalShaderKeywords().Disable(kKeywordVertexLightOn);

    if (block.mainLight == nullptr)
    {
        // Only the colour is cleared; the light's position, matrix and keyword keep their earlier
        // values.
        BuiltinVector(Ids().lightColor) = Vector4f(0, 0, 0, 0);
        return;
    }
    Light& light = *block.mainLight->light;
    const Vector3f forward = light.GetWorldForward();
    BuiltinVector(Ids().lightPos) = Vector4f(-forward.x, -forward.y, -forward.z, 0.0f);
    BuiltinMatrix(Ids().lightMatrix) = light.GetMatrix(light.GetWorldToLocalMatrix());
    light.SetLightKeyword();
    light.SetLightShaderProps(1.0f);
}

// Sets up one additional pixel light; the multiplier scales its contribution, where the base pass
// uses a fixed 1.
void SetupForwardAddLight(Light& light, float multiplier)
{
    if (light.GetType() == kLightTypeDirectional)
    {
        const Vector3f forward = light.GetWorldForward();
        // The w component tells the two kinds apart: 0 with a direction towards the light, 1 with
        // a world position.
        BuiltinVector(Ids().lightPos) = Vector4f(-forward.x, -forward.y, -forward.z, 0.0f);
    }
    else
        BuiltinVector(Ids().lightPos) = Vector4f(light.GetWorldPosition(), 1.0f);
    BuiltinMatrix(Ids().lightMatrix) = light.GetMatrix(light.GetWorldToLocalMatrix());
    light.SetLightKeyword();
    light.SetLightShaderProps(multiplier);
}

void SetupObjectVertexLights(int count, const ActiveLight* const* lights)
{
    const int n = std::min(count, int(kMaxSupportedVertexLights));
    for (int i = 0; i < n; ++i)
        lights[i]->light->SetupVertexLight(i, lights[i]->visibilityFade);
    // n is the first slot this object did not fill, so lights set for an earlier object do not
    // carry over.
    GetGfxDevice().DisableLights(n);
}

// The rect is in fractions of the viewport. With viewportRelative set, the viewport's own origin
// is left out of the result.
void SetLightScissorRect(const Rectf& rect, const Rectf& viewport, bool viewportRelative, GfxDevice& device)
{
    float x = rect.x * viewport.width, y = rect.y * viewport.height;
    if (!viewportRelative)
    {
        x += viewport.x;
        y += viewport.y;
    }
    const int left = int(std::floor(x + 0.5f)), bottom = int(std::floor(y + 0.5f));
    // Both edges are rounded and then subtracted, so adjoining rects neither overlap nor leave a
    // gap. Halves of a 101 pixel viewport come out as 51 and 50 wide; rounding each width alone
    // would give 51 twice.
    const int width = int(std::floor(x + rect.width * viewport.width + 0.5f)) - left;
    const int height = int(std::floor(y + rect.height * viewport.height + 0.5f)) - bottom;
    device.SetScissorRect(left, bottom, width, height);
}

// The rect is read only when enabled is true.
void RestoreScissor(bool enabled, const int rect[4], GfxDevice& device)
{
    if (enabled)
        device.SetScissorRect(rect[0], rect[1], rect[2], rect[3]);
    else
        device.DisableScissor();
}

// Returns whether the object has a usable lightmap. Each on/off keyword pair is switched together,
// so exactly one of the two stays enabled.
bool SetupObjectLightmaps(const LightmapSettings* settings, int lightmapIndex, const Vector4f& scaleOffset, bool setMatrix)
{
    ShaderKeywordSet& keywords = GetGlobalShaderKeywords();
    // The order matters: the null and range tests guard the later calls. The ID cache holds three
    // textures per lightmap, hence the index times 3, and the first of them must exist.
    const bool has = settings != nullptr && lightmapIndex >= 0 && lightmapIndex < int(settings->GetLightmaps().size()) &&
                     size_t(lightmapIndex) * 3 < settings->GetTextureIDCache().size() &&
                     settings->GetLightmapTextureID(lightmapIndex, 0) != 0;
    if (!has)
    {
        keywords.Enable(kKeywordLightmapOff);
        keywords.Enable(kKeywordDirLightmapOff);
        keywords.Disable(kKeywordLightmapOn);
        keywords.Disable(kKeywordDirLightmapOn);
        return false;
    }
    keywords.Enable(kKeywordLightmapOn);
    keywords.Disable(kKeywordLightmapOff);
    const bool directional = settings->GetLightmapsMode() == kDirectionalLightmapsMode;
    keywords.Enable(directional ? kKeywordDirLightmapOn : kKeywordDirLightmapOff);
    keywords.Disable(directional ? kKeywordDirLightmapOff : kKeywordDirLightmapOn);
    GfxDevice& device = GetGfxDevice();
    const char* const names[3] = {"norva_Lightmap", "norva_LightmapInd", "norva_LightmapThird"};
    for (int which = 0; which < 3; ++which)
    {
        int texEnv = -1;
        if (!FindBuiltinTextureParam(names[which], texEnv))
            continue;
        TextureID id = settings->GetLightmapTextureID(lightmapIndex, which);
        // A missing second or third map gets the default texture, so one bound for an earlier
        // object is not sampled by mistake.
        if (id == 0)
            id = GetDefaultTextureID(kTexDim2D);
        device.GetBuiltinTexEnv(texEnv).SetTexture(id, kTexDim2D, nullptr, nullptr);
    }
    BuiltinVector(Ids().lightmapST) = scaleOffset;
    if (setMatrix)
    {
        // The same transform as lightmapST in matrix form, scale on the diagonal and offset in the
        // last column: a coordinate of 0.5 with scale 0.25 and offset 0.5 becomes 0.625.
        Matrix4x4f matrix;
        matrix.Get(0, 0) = scaleOffset.x;
        matrix.Get(1, 1) = scaleOffset.y;
        matrix.Get(0, 3) = scaleOffset.z;
        matrix.Get(1, 3) = scaleOffset.w;
        BuiltinMatrix(Ids().lightmapMatrix) = matrix;
    }
    return true;
}
