// Texture atlas packing: sizes and formats, the split-tree placement and the
// block or pixel copy of every level into the atlas.
#include "Runtime/Graphics/Texture/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Image.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

namespace
{
// PlaceAtlasRectangles counts its failed attempts at limit x limit against this, which ends its
// loop even when the rectangles left are too small to shrink further.
const int kMaxShrinkSteps = 100;
// Applied after the device maximum, so it has the last word: a requested size of 0 gives min(0,
// device) = 0 and then max(0, 8) = 8. It also keeps the divisor of the height estimate above zero.
const int kMinimumLimit = 8;

// How the atlas keeps compressed sources.
enum AtlasCompression
{
    // The numbers only name the choice. PackTextures sends this case through CopyPixels and the
    // other two through CopyBlocks.
    kAtlasUncompressed = 0,
    kAtlasDXT1 = 1,
    kAtlasDXT5 = 2,
};

// A rectangle of the atlas that is either a leaf or split into exactly two children. Insert sets
// both child indices together, so testing children[0] alone tells a leaf from a split node. The
// size includes the padding kept to the right of and below the texture.
struct PackNode
{
    int children[2] = {-1, -1};
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    // Set on leaves only; a taken leaf is never split or given out again during the same attempt.
    bool taken = false;
};

// The split tree of one attempt; nodes live in one array, reused across attempts.
class PackTree
{
public:
    // The root always lands at index 0, where PlaceAtlasRectangles starts each insertion. Indices
    // handed out before a Reset mean nothing after it.
    void Reset(float width, float height)
    {
        m_Nodes.clear();
        PackNode root;
        root.width = width;
        root.height = height;
        m_Nodes.push_back(root);
    }
    // The reference lasts only until the next Insert, which may move the array.
    const PackNode& Node(int index) const { return m_Nodes[size_t(index)]; }

    // First fit from the root: the taken leaf, or -1.
    int Insert(int index, float w, float h, float padding, bool align)
    {
        // A split node holds no texture itself. The first child's whole subtree is tried before
        // the second, so space near the top left fills first.
        if (m_Nodes[size_t(index)].children[0] >= 0)
        {
            const int placed = Insert(m_Nodes[size_t(index)].children[0], w, h, padding, align);
            return placed >= 0 ? placed : Insert(m_Nodes[size_t(index)].children[1], w, h, padding, align);
        }
        // This reference is valid only until the push_back calls below, which may reallocate the
        // array. That is why the child indices are written through m_Nodes[index] afterwards.
        PackNode& node = m_Nodes[size_t(index)];
        // The padding must fit beside the texture, with half a texel of slack for float rounding.
        // In a node 64 wide with padding 2, a width of 62 passes (62 is not above 62.5) and 63
        // does not.
        if (node.taken || w > node.width - padding + 0.5f || h > node.height - padding + 0.5f)
            return -1;
        const float dw = node.width - w, dh = node.height - h;
        // The leaf is taken whole when the rest is too small to be worth splitting: at most twice
        // the padding both ways, or under one 4-texel block when aligning. With padding 2, a 62 x
        // 62 texture takes a 66 x 66 node, since both leftovers are 4.
        if ((dw <= 2.0f * padding && dh <= 2.0f * padding) || (align && dw < 4.0f && dh < 4.0f))
        {
            node.taken = true;
            return index;
        }
        // The cut goes across the axis with more room left, which keeps the free strip large.
        // Placing 32 x 16 without padding in 128 x 128 leaves 96 and 112, so the node is first cut
        // at y 16, then its 128 x 16 part at x 32.
        PackNode first, second;
        if (dw > dh)
        {
            // Only the second child's start is rounded; the first keeps the exact width. With
            // alignment, width 30 and padding 1 give a first child 31 wide and a second starting
            // at 32, so one column stays unused.
            const int split = Aligned(int(w + padding), align);
            first.x = node.x, first.y = node.y, first.width = w + padding, first.height = node.height;
            second.x = node.x + float(split), second.y = node.y, second.width = node.width - float(split),
            second.height = node.height;
        }
        else
        {
            const int split = Aligned(int(h + padding), align);
            first.x = node.x, first.y = node.y, first.width = node.width, first.height = h + padding;
            second.x = node.x, second.y = node.y + float(split), second.width = node.width,
            second.height = node.height - float(split);
        }
        // The index is taken before the pushes, so the children sit at firstIndex and firstIndex +
        // 1.
        const int firstIndex = int(m_Nodes.size());
        m_Nodes.push_back(first);
        m_Nodes.push_back(second);
        m_Nodes[size_t(index)].children[0] = firstIndex;
        m_Nodes[size_t(index)].children[1] = firstIndex + 1;
        // The first child is exactly the texture plus padding along the cut, so it passes the fit
        // test again. At most one more cut, along the other axis, follows before a leaf is taken.
        return Insert(firstIndex, w, h, padding, align);
    }

private:
    // Rounds up to a multiple of 4, the side of a DXT block: 61 becomes 64 and 64 stays.
    static int Aligned(int v, bool align) { return align ? (v + 3) & ~3 : v; }

    std::vector<PackNode> m_Nodes;
};

// One distinct source texture.
struct AtlasEntry
{
    // Borrowed from the caller's array and also the key by which repeated slots are recognised.
    Texture2D* texture = nullptr;
    int width = 0; // packing size
    int height = 0;
};

// The smallest power of two not below v, at least 1 and at most 2^30, where the cap keeps the
// shift inside an int. 100 gives 128 and 64 stays 64. The parameter is 64 bits wide because areas
// are passed in.
int NextPowerOfTwo(int64_t v)
{
    int p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

// A side above the limit halves while it is; sides of 9 or less stay.
int FitSide(int side, int limit, bool& resized)
{
    // With a limit of 1024, a side of 3000 goes to 1500 and then 750. The flag is only ever
    // raised, so one variable can gather the result for both sides of a texture.
    while (side > limit && side > 9)
    {
        side /= 2;
        resized = true;
    }
    return side;
}

// Copies a DXT source's levels block by block; blocks that would land outside
// the atlas level stop the copy before anything of that level is written.
void CopyBlocks(Texture2D& atlas, const Texture2D& source, const AtlasRectangle& placed)
{
    const int atlasFormat = atlas.GetTextureFormat();
    const int sourceFormat = source.GetTextureFormat();
    // A 4 x 4 block takes 8 bytes in DXT1 and 16 in DXT5. PackTextures calls this only when every
    // source is one of these two formats, so the test needs no third case.
    const int atlasBlockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    const int sourceBlockBytes = sourceFormat == kTexFormatDXT1 ? 8 : 16;
    const int levels = std::min(source.CountDataMipmaps(), atlas.CountDataMipmaps());
    int x = placed.x, y = placed.y;
    int nodeWidth = placed.nodeWidth, nodeHeight = placed.nodeHeight;
    for (int level = 0; level < levels; ++level)
    {
        const int sourceWidth = std::max(1, source.GetDataWidth() >> level),
                  sourceHeight = std::max(1, source.GetDataHeight() >> level);
        const int atlasWidth = std::max(1, atlas.GetDataWidth() >> level),
                  atlasHeight = std::max(1, atlas.GetDataHeight() >> level);
        // Partial blocks count as whole ones: a level 2 texels wide still stores one block column.
        const int columns = (sourceWidth + 3) / 4, rows = (sourceHeight + 3) / 4;
        const int atlasColumns = (atlasWidth + 3) / 4, atlasRows = (atlasHeight + 3) / 4;
        // A block can only be moved whole, so the position must be a multiple of 4 on this level.
        if (x % 4 != 0 || y % 4 != 0 || x / 4 + columns > atlasColumns || y / 4 + rows > atlasRows)
            return;
        const uint8_t* from =
            source.GetRawImageData() + CalculateMipMapOffset(source.GetDataWidth(), source.GetDataHeight(), sourceFormat, level);
        // Start of the level, plus whole block rows above, plus blocks to the left. At x 64, y 32
        // of a DXT1 atlas 256 wide, that is (8 * 64 + 16) * 8 = 4224 bytes into the base level.
        uint8_t* to = atlas.GetRawImageData() +
                      CalculateMipMapOffset(atlas.GetDataWidth(), atlas.GetDataHeight(), atlasFormat, level) +
                      (size_t(y / 4) * size_t(atlasColumns) + size_t(x / 4)) * size_t(atlasBlockBytes);
        if (sourceFormat == atlasFormat)
        {
            // Rows are copied one by one because an atlas block row is usually longer than the
            // source's.
            for (int row = 0; row < rows; ++row)
                std::memcpy(to + size_t(row) * size_t(atlasColumns) * size_t(atlasBlockBytes),
                            from + size_t(row) * size_t(columns) * size_t(sourceBlockBytes),
                            size_t(columns) * size_t(sourceBlockBytes));
        }
        else
            WidenDXT1BlocksToDXT5(from, sourceWidth, sourceHeight, to, atlasWidth);
        // The next level is copied only if its halved position is still on a block boundary and
        // its node is still at least 4 texels wide and high. A texture at x 64 passes through 32,
        // 16, 8 and 4, and stops before 2.
        if ((x / 2) % 4 != 0 || (y / 2) % 4 != 0 || nodeWidth < 8 || nodeHeight < 8)
            return;
        x /= 2;
        y /= 2;
        nodeWidth /= 2;
        nodeHeight /= 2;
    }
}

// Blits every level of a source into its place, resampling where the sizes differ.
void CopyPixels(Texture2D& atlas, Texture2D& source, const AtlasRectangle& placed, int padding, Image& scratch)
{
    const int levels = std::min(atlas.CountDataMipmaps(), source.CountDataMipmaps());
    int x = placed.x, y = placed.y;
    // The drawn size leaves the padding out of the node and never exceeds the rectangle: node 66,
    // padding 2 and rectangle 62 give min(64, 62) = 62.
    int width = std::min(std::max(1, placed.nodeWidth - padding), placed.width);
    int height = std::min(std::max(1, placed.nodeHeight - padding), placed.height);
    // The unclipped size of the level, used for the scratch image when the source must be
    // extracted.
    int packWidth = placed.width, packHeight = placed.height;
    for (int level = 0; level < levels; ++level)
    {
        ImageReference atlasLevel;
        if (!atlas.GetImageReference(&atlasLevel, 0, level))
            return;
        const ImageReference destination = ClipImageReference(atlasLevel, x, y, width, height);
        ImageReference from;
        // When the source level can't be referenced as pixels, the source's image is extracted
        // into a scratch of this level's packing size instead.
        if (!source.GetImageReference(&from, 0, level))
        {
            scratch.SetImage(packWidth, packHeight, kTexFormatRGBA32, false);
            // A source the CPU cannot decode leaves its area black, not the scratch's old bytes.
            if (!source.ExtractImage(&scratch, 0))
                for (int row = 0; row < scratch.height; ++row)
                    std::memset(scratch.pixels + size_t(row) * size_t(scratch.rowBytes), 0, size_t(scratch.width) * 4);
            from = scratch;
        }
        // The sizes differ when FitSide or a shrink has reduced the packing size, and then the
        // level is scaled.
        const bool sameSize = from.width == destination.width && from.height == destination.height;
        BlitImage(destination, from, sameSize ? kImageBlitCopy : kImageBlitBilinearScale);
        // Position and sizes halve together to follow the atlas's next level; the sizes stop at 1.
        x /= 2;
        y /= 2;
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        packWidth = std::max(1, packWidth / 2);
        packHeight = std::max(1, packHeight / 2);
    }
}

// The order matters: levels are rebuilt while the texels are in place, and the readable flag is
// final before AwakeFromLoad runs. A compressed atlas skips the rebuild and keeps the levels
// CopyBlocks gave it.
void ApplyAtlas(Texture2D& atlas, bool makeNoLongerReadable)
{
    if (!IsCompressedTextureFormat(atlas.GetTextureFormat()))
        atlas.RebuildMipMap();
    if (makeNoLongerReadable)
        atlas.SetIsReadable(false);
    atlas.AwakeFromLoad(kDefaultAwakeFromLoad);
}
}

bool PlaceAtlasRectangles(std::vector<AtlasRectangle>& rectangles, int limit, int padding, bool& align, int& atlasWidth,
                          int& atlasHeight)
{
    // Largest first.
    std::vector<int> order(rectangles.size());
    // Only indices are sorted. The rectangles stay in input order, which PackTextures needs to
    // match them to its entries.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    auto area = [&](int i) { return int64_t(rectangles[size_t(i)].width) * rectangles[size_t(i)].height; };
    // A stable sort keeps equal areas in input order, so the same input gives the same layout.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return area(a) > area(b); });
    int64_t total = 0;
    for (const AtlasRectangle& r : rectangles)
        total += int64_t(r.width) * r.height;
    // Three 100 x 100 rectangles total 30000: the root 173 gives a width of 256, and 30000 / 256 =
    // 117 gives a height of 128. Padding isn't counted here; growth makes up for it.
    int width = std::min(limit, NextPowerOfTwo(int64_t(std::floor(std::sqrt(double(total))))));
    int height = std::min(limit, NextPowerOfTwo(total / width));

    PackTree tree;
    std::vector<int> nodes(rectangles.size(), -1);
    int shrinks = 0;
    for (;;)
    {
        // Each attempt starts from an empty tree, since a changed atlas or rectangle size makes
        // the earlier splits useless.
        tree.Reset(float(width), float(height));
        bool fits = true;
        for (int index : order)
        {
            const AtlasRectangle& r = rectangles[size_t(index)];
            nodes[size_t(index)] = tree.Insert(0, float(r.width), float(r.height), float(padding), align);
            if (nodes[size_t(index)] < 0)
            {
                fits = false;
                break;
            }
        }
        if (fits)
            break;
        // Only a full-size atlas makes the rectangles shrink, 100 x 60 becoming 75 x 45. Below
        // that the smaller side doubles, the height on a tie: 256 x 128 goes to 256 x 256, then
        // 256 x 512.
        if (width == limit && height == limit)
        {
            for (AtlasRectangle& r : rectangles)
                if (r.width >= 5 && r.height >= 5)
                {
                    r.width = r.width * 3 / 4;
                    r.height = r.height * 3 / 4;
                }
            // The caller reads this back: blocks can't be scaled, so PackTextures then drops to an
            // uncompressed atlas.
            align = false;
            if (++shrinks >= kMaxShrinkSteps)
                return false;
        }
        // Growth stops at the limit, whether or not it is a power of two.
        else if (width == limit)
            height = std::min(height * 2, limit);
        else if (height == limit)
            width = std::min(width * 2, limit);
        else if (width < height)
            width = std::min(width * 2, limit);
        else
            height = std::min(height * 2, limit);
    }
    // Positions are written only once every rectangle has a leaf, so a false return leaves them
    // untouched, though the sizes may already be reduced.
    for (size_t i = 0; i < rectangles.size(); ++i)
    {
        const PackNode& node = tree.Node(nodes[i]);
        rectangles[i].x = int(node.x);
        rectangles[i].y = int(node.y);
        rectangles[i].nodeWidth = int(node.width);
        rectangles[i].nodeHeight = int(node.height);
    }
    atlasWidth = width;
    atlasHeight = height;
    return true;
}

bool PackTextures(Texture2D& atlas, int maxAtlasSize, int textureCount, Texture2D* const* textures, AtlasRect* outRects,
                  int padding, bool apply, bool makeNoLongerReadable)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int limit = std::max(std::min(maxAtlasSize, caps.maxTextureSize), kMinimumLimit);

    // Distinct textures in input order, and which of them each slot names.
    std::vector<AtlasEntry> entries;
    // -1 marks an empty slot. A negative count is treated as no slots at all.
    std::vector<int> slotEntry(size_t(std::max(textureCount, 0)), -1);
    for (int i = 0; i < textureCount; ++i)
    {
        if (textures[i] == nullptr)
        {
            outRects[i] = AtlasRect();
            continue;
        }
        auto found = std::find_if(entries.begin(), entries.end(), [&](const AtlasEntry& e) { return e.texture == textures[i]; });
        if (found == entries.end())
        {
            AtlasEntry entry;
            entry.texture = textures[i];
            entries.push_back(entry);
            // The push_back may have moved the array and made the iterator invalid, so it is taken
            // again.
            found = entries.end() - 1;
        }
        slotEntry[size_t(i)] = int(found - entries.begin());
    }
    // With no texture to pack, the atlas keeps its size and texels, and the call still succeeds.
    if (entries.empty())
    {
        if (apply)
            ApplyAtlas(atlas, makeNoLongerReadable);
        return true;
    }

    // The choice moves one way only, from DXT1 to DXT5 to uncompressed. A DXT5 source after an
    // uncompressed one therefore can't bring compression back.
    int compression = kAtlasDXT1;
    bool allSixteenBit = true, anyMipMaps = false, allMipMaps = true;
    for (AtlasEntry& entry : entries)
    {
        bool resized = false;
        entry.width = FitSide(entry.texture->GetDataWidth(), limit, resized);
        entry.height = FitSide(entry.texture->GetDataHeight(), limit, resized);
        const int format = entry.texture->GetTextureFormat();
        if (format == kTexFormatDXT5 && compression == kAtlasDXT1)
            compression = kAtlasDXT5;
        else if (format != kTexFormatDXT1 && format != kTexFormatDXT5)
            compression = kAtlasUncompressed;
        if (resized)
            compression = kAtlasUncompressed;
        allSixteenBit &= format == kTexFormatARGB4444 || format == kTexFormatRGBA4444;
        anyMipMaps |= entry.texture->HasMipMap();
        allMipMaps &= entry.texture->HasMipMap();
    }
    // A mix of sources with and without mip maps can't fill the atlas's levels by copying blocks.
    // Uncompressed, ApplyAtlas can rebuild them.
    if (anyMipMaps && !allMipMaps)
        compression = kAtlasUncompressed;

    std::vector<AtlasRectangle> rectangles(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        rectangles[i].width = entries[i].width;
        rectangles[i].height = entries[i].height;
    }
    bool align = compression != kAtlasUncompressed;
    int width = 0, height = 0;
    if (!PlaceAtlasRectangles(rectangles, limit, padding, align, width, height))
        return false;
    if (!align)
        compression = kAtlasUncompressed;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        entries[i].width = rectangles[i].width;
        entries[i].height = rectangles[i].height;
    }

    for (int i = 0; i < textureCount; ++i)
    {
        if (slotEntry[size_t(i)] < 0)
            continue;
        const AtlasRectangle& placed = rectangles[size_t(slotEntry[size_t(i)])];
        const float x = float(placed.x), y = float(placed.y), w = float(width), h = float(height);
        outRects[i].x = x / w;
        outRects[i].y = y / h;
        // The size is the distance between the two normalised edges. A texture 64 wide at x 128 of
        // a 256 atlas gets x 0.5 and width 0.75 - 0.5 = 0.25.
        outRects[i].width = (float(placed.width) + x) / w - x / w;
        outRects[i].height = (float(placed.height) + y) / h - y / h;
    }

    // The 16-bit choice matters only without compression, and falls back to ARGB32 when the device
    // supports neither 4444 layout.
    int format = kTexFormatARGB32;
    if (compression == kAtlasDXT1)
        format = kTexFormatDXT1;
    else if (compression == kAtlasDXT5)
        format = kTexFormatDXT5;
    else if (allSixteenBit)
        format = caps.textureFormatSupported[kTexFormatARGB4444]   ? kTexFormatARGB4444
                 : caps.textureFormatSupported[kTexFormatRGBA4444] ? kTexFormatRGBA4444
                                                                   : kTexFormatARGB32;
    if (!atlas.InitTexture(width, height, format, anyMipMaps ? kTextureCreateMipMaps : 0, 1))
        return false;
    // Padding and unused space hold zero bytes, as does the area of any source skipped below.
    std::memset(atlas.GetRawImageData(), 0, size_t(atlas.GetCompleteImageSize()));

    if (compression != kAtlasUncompressed)
    {
        for (size_t index = 0; index < entries.size(); ++index)
        {
            const AtlasEntry& entry = entries[index];
            if (entry.texture->GetRawImageData() == nullptr)
            {
                ErrorString(
                    FormatString("Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in "
                                 "the texture importer advanced settings\n",
                                 entry.texture->GetName()));
                continue;
            }
            CopyBlocks(atlas, *entry.texture, rectangles[index]);
        }
    }
    else
    {
        // One scratch serves every source, which is why CopyPixels must clear it when an
        // extraction fails.
        Image scratch;
        for (size_t index = 0; index < entries.size(); ++index)
            CopyPixels(atlas, *entries[index].texture, rectangles[index], padding, scratch);
    }
    if (apply)
        ApplyAtlas(atlas, makeNoLongerReadable);
    return true;
}
