// A style drawn with its content during the repaint: the state's bordered
// background, then the image and the text placed inside the padding, all
// masked to the visible rectangle (or the content rectangle when the style
// clips overflowing content).
#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/GUIStyle.h"

class CachedTextMesh;
class Texture;
class UTF16String;

// The GUI state's colours and flags a drawing reads.
struct GUIDrawContext
{
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf backgroundColor = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf contentColor = ColorRGBAf(1, 1, 1, 1);
    bool enabled = true;
    bool allowHover = true;
    Rectf visibleRect;
};

// Whether the state's background still resolves to a texture.
bool GUIStateHasTexture(const GUIStyleState& state);

void DrawStyleBackground(const GUIStyle& style, const Rectf& rect, const GUIStyleState& state, const GUIDrawContext& context);
void DrawStyleContent(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image,
                      const GUIStyleState& state, const GUIDrawContext& context);
// The whole control: state choice, pixel snapping, culling, background, content.
void DrawStyle(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image, bool isHover, bool isActive,
               bool on, bool hasKeyboardFocus, const GUIDrawContext& context);

// The mesh at its origin in the rectangle with the style's font texture,
// white "_Color" (the colour is in the vertices), through the clip text material.
void DrawTextMesh(const GUIStyle& style, const Rectf& rect, CachedTextMesh& textMesh);

// A style's sizes for a content, as the layout asks for them: the natural size
// (padding included, a fixed size replacing its axis), the height wrapped to a
// width, and the narrowest and widest useful widths.
Vector2f CalcStyleSize(const GUIStyle& style, const UTF16String& text, Texture* image);
float CalcStyleHeight(const GUIStyle& style, const UTF16String& text, Texture* image, float width);
void CalcStyleMinMaxWidth(const GUIStyle& style, const UTF16String& text, Texture* image, float& minWidth, float& maxWidth);

// Where the cursor before character index sits when the style draws the text
// in rect, and the character index nearest to a point.
Vector2f GetStyleCursorPixelPosition(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image,
                                     int index);
int GetStyleCursorStringIndex(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image, Vector2f point);
// How many leading characters of a single line fit in width less the horizontal
// padding, by the font's advances at the style's size and font style; -1 when a
// character before the limit has no glyph in the font.
int GetStyleNumCharactersThatFitWithinWidth(const GUIStyle& style, const UTF16String& text, float width);

// A text control: background, then (with the keyboard focus) the selection or
// the cursor, or the composition's underline and the cursor, then the content.
// The rectangle is snapped but not culled; nothing of the cursor or the
// selection shows while the GUI is disabled.
struct GUITextSelection
{
    int first = 0;
    int last = 0;
    ColorRGBAf cursorColor;
    ColorRGBAf selectionColor;
    bool asComposition = false;
};
void DrawStyleWithTextSelection(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image, bool isHover,
                                bool isActive, bool on, bool hasKeyboardFocus, const GUITextSelection& selection,
                                const GUIDrawContext& context);
// A one-pixel cursor before character index, a line high, in the current clip.
void DrawStyleCursor(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image, int index,
                     const ColorRGBAf& cursorColor, const GUIDrawContext& context);
