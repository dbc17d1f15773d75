// Packing the detail prototypes' textures side by side into one texture.
#pragma once

#include <vector>

class Texture2D;

struct DetailAtlasRect
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

// Places every texture (nulls take no room) in the smallest power-of-two
// square up to the size limit that holds them all, copies their pixels into
// the atlas and answers where each landed in 0..1 coordinates (zero for a
// null, for one that did not fit and for one whose pixels cannot be read).
// With apply, the atlas goes to the device; without, only its mip levels are
// made (the loading thread's packing, uploaded later on the main thread).
std::vector<DetailAtlasRect> PackDetailAtlas(const std::vector<Texture2D*>& textures, Texture2D& atlas, int maximumSize,
                                             bool apply = true);
