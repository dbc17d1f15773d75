// The detail atlas: rectangles placed by stb_rect_pack, pixels copied in.
#include "Runtime/Terrain/DetailAtlas.h"

#include <algorithm>
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

// Doubles a square from 2 until stb_rect_pack places every rectangle or the size limit is reached,
// then fills it with white and copies in the textures that landed whole. Each rectangle's id
// carries its index in the input, so the result keeps the input's order whatever order the packer
// uses, and entries that were skipped keep their zero rectangle.
std::vector<DetailAtlasRect> PackDetailAtlas(const std::vector<Texture2D*>& textures, Texture2D& atlas, int maximumSize,
                                             bool apply)
{
    std::vector<DetailAtlasRect> result(textures.size());
    std::vector<stbrp_rect> rects;
    for (size_t i = 0; i < textures.size(); ++i)
        if (Texture2D* texture = textures[i]; texture != nullptr && texture->GetDataWidth() > 0 && texture->GetDataHeight() > 0)
        {
            stbrp_rect rect{};
            rect.id = int(i);
            // Cut to the limit so that one oversized texture cannot make every packing try fail.
            // The cut size no longer equals the data size, which is how the copy loop recognises
            // it.
            rect.w = std::min(texture->GetDataWidth(), maximumSize);
            rect.h = std::min(texture->GetDataHeight(), maximumSize);
            rects.push_back(rect);
        }
    int size = 2;
    std::vector<stbrp_node> nodes;
    for (;; size *= 2)
    {
        // One node per column of width is what stb_rect_pack needs to be sure it does not run out
        // of nodes.
        nodes.assign(size_t(size), stbrp_node{});
        stbrp_context context;
        stbrp_init_target(&context, size, size, nodes.data(), int(nodes.size()));
        for (stbrp_rect& rect : rects)
            rect.was_packed = 0;
        // The packer returns 1 only when all rectangles fit. At the limit the loop ends anyway,
        // and was_packed from this last try tells which ones landed.
        const bool all = rects.empty() || stbrp_pack_rects(&context, rects.data(), int(rects.size())) == 1;
        if (all || size >= maximumSize)
            break;
    }
    atlas.InitTexture(size, size, 5, kTextureCreateMipMaps, 1);
    std::vector<ColorRGBAf> pixels(size_t(size) * size_t(size), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    atlas.SetPixels(0, 0, size, size, int(pixels.size()), pixels.data(), 0, 0);
    std::vector<ColorRGBAf> source;
    for (const stbrp_rect& rect : rects)
    {
        if (!rect.was_packed)
            continue;
        Texture2D& texture = *textures[size_t(rect.id)];
        // Only whole textures go in: one larger than the atlas is left out.
        if (rect.w != texture.GetDataWidth() || rect.h != texture.GetDataHeight())
            continue;
        source.resize(size_t(rect.w) * size_t(rect.h));
        if (!texture.GetPixels(0, 0, rect.w, rect.h, 0, source.data(), 0))
            continue;
        atlas.SetPixels(rect.x, rect.y, rect.w, rect.h, int(source.size()), source.data(), 0, 0);
        // A 64 wide texture at x 128 in a 256 atlas gets x 0.5 and width 0.25.
        result[size_t(rect.id)] = DetailAtlasRect{float(rect.x) / float(size), float(rect.y) / float(size),
                                                  float(rect.w) / float(size), float(rect.h) / float(size)};
    }
    if (apply)
        atlas.Apply();
    else
        atlas.RebuildMipMap();
    return result;
}
