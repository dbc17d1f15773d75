// Where a style puts things, apart from drawing them: which of its eight state
// looks a control shows, the pixel rectangle it is drawn in, and where the
// image and the text sit inside the padding.
#pragma once

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/GUIStyle.h"

// Whether a state look has a background that still resolves to a texture.
using GUIStateHasBackground = bool (*)(const GUIStyleState& state);

// The look for the control's flags; a disabled GUI shows the normal (or on-normal) look.
const GUIStyleState& GetStyleState(const GUIStyle& style, bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                                   bool guiEnabled, GUIStateHasBackground hasBackground);

// The rectangle snapped to whole pixels, the fixed sizes taking the place of the rectangle's.
Rectf SnapStyleRect(const GUIStyle& style, const Rectf& rect);

struct GUIContentRects
{
    Vector2f total;
    Rectf image;
    Rectf text;
};

// Fits the image beside, above or instead of the text inside the content
// rectangle and anchors both by the alignment (0..8, column then row).
GUIContentRects CalcContentRects(const Rectf& contentRect, Vector2f imageSize, Vector2f textSize, int imagePosition,
                                 int alignment, Vector2f contentOffset);
