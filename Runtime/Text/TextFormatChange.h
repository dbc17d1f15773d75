// One rich-text tag of a text: where it sits, how many code units it spans and
// what it changes. The markup parser makes them; the font reads them to render
// every size and style a text uses before the layout asks for the glyphs.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"

enum TextFormatFlags : int32_t
{
    kFormatBold = 0x1,
    kFormatItalic = 0x2,
    kFormatColor = 0x4,
    kFormatSize = 0x8,
    kFormatMaterial = 0x10,
    kFormatImage = 0x20,
    kFormatClose = 0x8000,
};

struct TextFormatChange
{
    int32_t start = 0;  // index of the tag's "<"
    int32_t length = 0; // code units of the tag, "<" through ">"
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int32_t size = 0;
    int32_t material = 0;
    Rectf imageRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    int32_t flags = 0;
};

typedef std::vector<TextFormatChange> TextFormatChanges;

// One entry of a format stack.
struct TextFormat
{
    int32_t style = 0;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int32_t size = 0;
    int32_t material = 0;
    Rectf imageRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
};

// A closing change pops the top entry; any other pushes a copy of it and applies
// the change's bold, italic, colour, size and material.
void ApplyFormatChange(std::vector<TextFormat>& stack, const TextFormatChange& change);
