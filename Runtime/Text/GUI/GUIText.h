// GUIText (class 132): a string drawn flat on screen by every camera with a GUI
// layer, placed by its game object's position in the camera's view. It keeps
// no mesh: each drawing asks the shared text layout cache for its text.
#pragma once

#include <string>
#include <utility>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Text/GUI/GUIElement.h"

class CachedTextMesh;
class Font;
class Material;

class GUIText : public GUIElement
{
    DECLARE_ENGINE_CLASS(GUIText, GUIElement)

public:
    GUIText(MemLabelId label, ObjectCreationMode mode)
        : GUIElement(label, mode)
    {
    }

    void Reset() override;
    DECLARE_OBJECT_SERIALIZE()

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // The font and material drawing uses: the element's own, the font's default
    // material, else the builtin default font and its material; either may be null.
    std::pair<Font*, Material*> GetFontAndMaterial();
    Font* GetFont();
    Material* GetMaterial() { return GetFontAndMaterial().second; }
    void SetMaterial(Material* material);
    void SetFont(PPtr<Font> font) { m_Font = font; }
    PPtr<Material> GetMaterialPPtr() const { return m_Material; }

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment) { m_Alignment = int16_t(alignment); }
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor) { m_Anchor = int16_t(anchor); }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size) { m_TabSize = size; }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool richText) { m_RichText = richText; }
    Vector2f GetPixelOffset() const { return m_PixelOffset; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    int GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int style) { m_FontStyle = style; }
    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color) { m_Color = color; }

    // Forgets the cached builtin default font (engine shut-down, tests).
    static void CleanupClass();

private:
    CachedTextMesh* LayOut(Font* font, Vector2f& offset);

    std::string m_Text;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_PixelCorrect = true;
    bool m_RichText = true;
    Vector2f m_PixelOffset = Vector2f(0.0f, 0.0f);
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);
    PPtr<Font> m_Font;
    PPtr<Material> m_Material;
};
