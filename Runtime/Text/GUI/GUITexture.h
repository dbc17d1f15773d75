// GUITexture (class 131): a texture on screen, placed by its game object's
// position and scale in the camera's view plus a pixel inset, optionally cut
// into nine slices by four pixel borders; and DrawGUITexture, the immediate
// draw of a texture into a screen rectangle. Both draw with the builtin
// "Internal-GUITexture.shader" through one material made for the process.
#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Text/GUI/GUIElement.h"

class Material;
class Texture;

class GUITexture : public GUIElement
{
    DECLARE_ENGINE_CLASS(GUITexture, GUIElement)

public:
    GUITexture(MemLabelId label, ObjectCreationMode mode);
    ~GUITexture() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    DECLARE_OBJECT_SERIALIZE()

    static void CleanupClass();

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    void SetTexture(Texture* texture);
    Texture* GetTexture() const;
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    void GetBorders(int& left, int& right, int& top, int& bottom) const;
    void SetBorders(int left, int right, int top, int bottom);
    // The element's own shader properties (its texture set), null before it had a texture.
    Material* GetPropertyMaterial() const { return m_Properties; }

    // Remakes the element's properties for its texture; nothing without a texture.
    void UpdateMaterial();

private:
    void DrawSlices(const Rectf& rect);

    int32_t m_LeftBorder = 0;
    int32_t m_RightBorder = 0;
    int32_t m_TopBorder = 0;
    int32_t m_BottomBorder = 0;
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    Rectf m_PixelInset = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    // The shader's default properties with "_MainTex" set, held as a hidden
    // material of the element's own.
    Material* m_Properties = nullptr;
    int32_t m_TextureWidth = 0;
    int32_t m_TextureHeight = 0;
    int32_t m_MipCut = 0;
};

// The shared GUI texture material (and its shader), made on first use.
Material* GetGUITextureMaterial();

// S in GUI space (y downward); source rectangle R in texture coordinates; the
// borders in pixels; a null material draws with the shared one. Draws with the
// matrices the caller set.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder,
                    int topBorder, int bottomBorder, ColorRGBA32 color, Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                    ColorRGBA32 color, Material* material);

// Binds the texture as "_MainTex" of the material with its scale (the part of
// a padded device copy the data covers).
void SetGUITextureMainTexture(Material& material, Texture* texture);
