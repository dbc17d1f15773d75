// The text layout cache: laid-out texts as meshes, shared by every caller that
// asks with the same font, text and settings, stamped when used and freed by a
// per-frame ageing pass once unused for more than five frames.
#pragma once

#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/IMGUI/TextLayout/UTF16String.h"
#include "Runtime/Objects/PPtr.h"

class Font;
class Mesh;
class Texture;

class CachedTextMesh
{
public:
    CachedTextMesh() = default;
    ~CachedTextMesh();
    CachedTextMesh(const CachedTextMesh&) = delete;
    CachedTextMesh& operator=(const CachedTextMesh&) = delete;

    // The stored font, or the default font when it no longer resolves.
    Font* GetFont() const;
    // Where the text's origin goes inside a rectangle, for the entry's anchor.
    Vector2f GetTextOrigin(const Rectf& rect) const;
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    int GetCursorIndexAtPosition(const Rectf& rect, Vector2f point) const;
    // Draws the mesh with the current matrices and material, and stamps the entry.
    void Draw(const ChannelAssigns& channels);
    void Generate();

    float GetWidth() const { return bounds.width; }
    float GetHeight() const { return bounds.height; }
    Mesh* GetMesh() const { return mesh; }

    // The key.
    float width = 0.0f;
    int anchor = 0;
    int alignment = 0;
    float lineSpacing = 1.0f;
    float tabSize = 4.0f;
    bool richText = true;
    PPtr<Font> font;
    int fontSize = 0;
    int fontStyle = 0;
    ColorRGBA32 color;
    bool pixelCorrect = false;
    UTF16String text;

    Rectf bounds; // y-down, x relative to the alignment origin
    Mesh* mesh = nullptr;
    std::vector<Vector2f> cursorPositions;
    int lastUsedFrame = 0;
};

// Never null. A null font means the built-in default font.
CachedTextMesh* GetCachedTextMesh(const UTF16String& text, Font* font, int anchor, int alignment, float width, float tabSize,
                                  float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize,
                                  int fontStyle);
// The entry the immediate-mode GUI styles draw a content's text with: wrapped
// to the rectangle (less a left image's scaled width) when wordWrap is on,
// unwrapped otherwise; null for a wrapped image-only content (imagePosition 2).
// Automatic alignment from the anchor, tab size 16, line spacing 1, whole pixels.
CachedTextMesh* GetGeneratorForContent(const Rectf& rect, const UTF16String& text, const Texture* image, Font* font, int anchor,
                                       bool wordWrap, bool richText, ColorRGBA32 color, int fontSize, int fontStyle,
                                       int imagePosition);
// Frees the entries not used for more than five frames.
void AgeTextMeshCache();
void ClearTextMeshCache();
// The frame count the cache stamps and ages by.
int GetTextMeshCacheFrame();
size_t GetTextMeshCacheSize();
