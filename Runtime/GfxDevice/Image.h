// Descriptions of raw texel memory (ImageReference, the owning Image) and the
// operations that move pixels between them: converting and scaling blits, blits
// at an offset, vertical flips and clears.
#pragma once

#include <cstdint>
#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Images/PixelLayout.h"

// A view of pixels owned elsewhere. Pixels are kept only for positive sizes and
// the plain image formats (1-8, 13, 14); otherwise they are null and the other
// fields keep what was given.
struct ImageReference
{
    int format = 0;
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    uint8_t* pixels = nullptr;
};

enum ImageBlitMode
{
    kImageBlitCopy = 0,          // the overlapping top-left area, unscaled
    kImageBlitPointScale = 1,    // scaled to the destination by point sampling
    kImageBlitBilinearScale = 2, // scaled with bilinear filtering
};

// Formats with a plain texel layout (the only ones an ImageReference keeps pixels for).
bool IsPlainImageFormat(int format);
void InitImageReference(ImageReference& image, int width, int height, int rowBytes, int format, void* pixels);
// A view of the sub-rectangle, clipped to the source.
ImageReference ClipImageReference(const ImageReference& source, int x, int y, int width, int height);

// Copies source into destination converting the format (scaling per the mode);
// false when either side has no pixels or the formats cannot be converted.
bool BlitImage(const ImageReference& destination, const ImageReference& source, int blitMode = kImageBlitCopy);
// Source's first pixel at destination (x, y), clipped to both, unscaled.
void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source);
// Reverses the row order in place.
void FlipImageY(const ImageReference& image);
// Fills with colour bytes R, G, B, A; channelMask bit 0 colour, bit 1 alpha.
void ClearImage(const ImageReference& image, const uint8_t rgba[4], int channelMask);

// Owning image: rows of width x bytes per texel, 16 spare bytes past the last row.
class Image : public ImageReference
{
public:
    Image() = default;
    Image(int width, int height, int format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // New sizes and format without conversion; the buffer is kept when big enough
    // (exactly as big with exactSize). Contents are not preserved.
    void SetImage(int width, int height, int format, bool exactSize);
    // Blits source into a new buffer of the given size and format, then adopts it;
    // source may be this image.
    void ReformatImage(const ImageReference& source, int width, int height, int format, int blitMode = kImageBlitBilinearScale);
    void ReformatIfChanged(int width, int height, int format, int blitMode = kImageBlitBilinearScale);

private:
    static uint8_t* Allocate(int width, int height, int format);
};

// The blitter's layout of an engine texture format; formats without plain texels
// give the empty layout (flags 0).
PixelLayout GetPixelLayoutForTextureFormat(int format);
