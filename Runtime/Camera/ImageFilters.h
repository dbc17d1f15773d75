// A camera's image filters: script components that rewrite the camera's image
// (run after the opaque objects or at the end of the render), the intermediate
// render textures they read from, and the full-screen blits that filters and
// scripts draw with.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector2.h"

class Material;
class Object;
class RenderTexture;
class Texture;
struct RenderSurfaceBase;

// Writes the filtered image of source into destination (null: the back buffer).
typedef void (*ImageFilterCallback)(Object* component, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Object* component = nullptr;
    ImageFilterCallback callback = nullptr;
    uint8_t transformsToLDR = 0;
    uint8_t opaque = 0;
};

class ImageFilters
{
public:
    ImageFilters() = default;
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Inserted by the component's place among its game object's components; a
    // newer filter of the same place runs after the older ones.
    void AddImageFilter(const ImageFilter& filter);
    // Every entry of that component and callback, from both chains.
    void RemoveImageFilter(Object* component, ImageFilterCallback callback);
    // The component's index in its game object's list; -1 when not listed.
    static int GetComponentIndex(Object* component);

    bool IsEmpty() const { return m_OpaqueFilters.empty() && m_Filters.empty(); }
    const std::vector<ImageFilter>& GetOpaqueFilters() const { return m_OpaqueFilters; }
    const std::vector<ImageFilter>& GetFilters() const { return m_Filters; }

    // Takes the intermediate targets when there are filters (or when forced).
    void Prepare(bool force, bool hdr, int antiAliasing);
    void DoRender(RenderTexture* finalTarget, bool usesFilters, bool opaquePass, bool intermediate, bool hdr);

    RenderTexture* GetOpaqueTarget() const { return m_FirstTarget; }
    RenderTexture* GetTargetAfterOpaque(bool usesFilters, bool opaquePass) const;
    RenderTexture* GetLastTarget() const { return m_LastTarget; }

    // A temporary of the current camera's pixel size.
    static RenderTexture* GetTempBuffer(bool depth, bool hdr, bool linear, int antiAliasing);
    // A texture's colour and depth surfaces (made when missing); the back buffer's for null.
    static void GetSurfaces(RenderTexture* texture, RenderSurfaceBase*& color, RenderSurfaceBase*& depth);

    // A full-screen quad through the material's pass (-1: every pass in order).
    static void Blit(Texture* source, RenderTexture* destination, Material* material, int pass, bool setTarget);
    static void BlitCopy(Texture* source, RenderTexture* destination);
    // Every pass with one texture coordinate per tap, offset by the taps in source texels.
    static void BlitMultiTap(Texture* source, RenderTexture* destination, Material* material, int tapCount,
                             const Vector2f* offsets);
    static void DrawQuad(bool flip, float u1, float v1);

private:
    RenderTexture* SwapToLDRBuffer(RenderTexture* target, bool linear);
    void ReleaseTempBuffer(RenderTexture*& target);

    std::vector<ImageFilter> m_OpaqueFilters;
    std::vector<ImageFilter> m_Filters;
    RenderTexture* m_FirstTarget = nullptr;
    RenderTexture* m_SecondTarget = nullptr;
    RenderTexture* m_LastTarget = nullptr;
};

// Frees the copy material (module clean-up).
void CleanupImageFilters();
