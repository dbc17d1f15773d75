// Packs textures into one atlas texture: the atlas size grows in powers of two
// from an estimate, rectangles are placed with a binary split tree, DXT1/DXT5
// sources keep their blocks where every source allows it, and sources shrink
// when even the largest atlas is too small.
#pragma once

#include <vector>

class Texture2D;

struct AtlasRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// One rectangle per slot, in atlas-normalised units; empty slots get a zero
// rectangle and a texture given in several slots is packed once. The maximum
// size is limited to the device's (and never below 8). False when the textures
// cannot fit even after 100 shrinks: the atlas and the rectangles of the real
// textures are left as they were. With apply, the atlas's mip maps are rebuilt
// (uncompressed formats), it becomes unreadable when asked, and it is uploaded.
bool PackTextures(Texture2D& atlas, int maxAtlasSize, int textureCount, Texture2D* const* textures, AtlasRect* outRects,
                  int padding, bool apply, bool makeNoLongerReadable);

// The placement alone. Each rectangle's size (reduced in place when shrinking
// is needed) goes in, its position comes out. Sizes start from the square-root
// estimate of the total area (powers of two up to the limit, never past it) and
// grow; at limit x limit every rectangle of at least 5 x 5 shrinks to three
// quarters, at most 100 times (then false). Aligning keeps positions and
// splits on multiples of 4; a shrink turns it off.
struct AtlasRectangle
{
    int width = 0;
    int height = 0;
    int x = 0; // placed position
    int y = 0;
    int nodeWidth = 0; // the size of the tree node it took
    int nodeHeight = 0;
};
bool PlaceAtlasRectangles(std::vector<AtlasRectangle>& rectangles, int limit, int padding, bool& align, int& atlasWidth,
                          int& atlasHeight);
