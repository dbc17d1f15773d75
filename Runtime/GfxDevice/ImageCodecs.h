// The PNG (libpng) and JPEG (libjpeg-turbo) glue: images encoded to bytes with
// their rows flipped (images are stored bottom row first, files top row first),
// and bytes decoded into a destination the caller provides once the size is known.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/Image.h"

bool EncodeImageToPNG(const ImageReference& image, std::vector<uint8_t>& output);
bool EncodeImageToJPG(const ImageReference& image, std::vector<uint8_t>& output, int quality);
// The PNG written whole to a new file.
bool EncodeImageToPNGFile(const ImageReference& image, const std::string& path);

// Asked for the destination of a decoded image of (width, height) in the given
// format (ARGB32 for PNG, RGB24 for JPEG); a destination without pixels, or of
// another size or format, fails the decode before any row is written.
typedef std::function<ImageReference(int width, int height, int format)> ImageDestination;

// False (silently) for anything that is not a complete enough image of the kind.
bool DecodePNGImage(const uint8_t* data, size_t length, const ImageDestination& destination);
bool DecodeJPEGImage(const uint8_t* data, size_t length, const ImageDestination& destination);

// The library versions the glue was built against, from their headers.
const char* GetPNGLibraryVersion();
int GetJPEGLibraryVersion();
