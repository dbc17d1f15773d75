// Encoded images and textures: PNG or JPEG bytes loaded into a Texture2D.
#pragma once

#include <cstddef>
#include <cstdint>

class Texture2D;

// JPEG first, then PNG; bytes that are neither leave the 8x8 error image in the
// texture and answer false. markNonReadable 1 drops readability after the upload.
bool LoadImageBytesIntoTexture(Texture2D& texture, const uint8_t* data, size_t length, bool compressRequest, int markNonReadable);
