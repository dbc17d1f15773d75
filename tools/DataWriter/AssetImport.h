// Outside files the data writer imports as an importer would: a PNG image into a
// Texture2D, a TrueType file's metrics for a dynamic Font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Texture2D;

// Decodes the PNG bytes into the texture's first image (RGB24 when every pixel is
// opaque, else RGBA32; the size of the picture) and rebuilds its mip levels when
// it has them; false with why for bytes that are no PNG image.
bool ImportPNGIntoTexture(const std::vector<uint8_t>& png, Texture2D& texture, std::string& why);

struct ImportedFontMetrics
{
    std::string familyName;
    float lineSpacing = 0.0f; // (ascender + descender + line gap) at the font size, in pixels
    float ascent = 0.0f;      // ascender at the font size, in pixels
};

// The first face of a scalable font file read through FreeType, measured at
// fontSize pixels; false with why for anything else.
bool MeasureFontFile(const std::vector<uint8_t>& bytes, int fontSize, ImportedFontMetrics& metrics, std::string& why);
