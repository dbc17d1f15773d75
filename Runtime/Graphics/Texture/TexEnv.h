// A material's texture property as its texture sees it: the texture it points at
// and its place in that texture's users, its own coordinate scale and offset, the
// mip bias, and whether its property sheet must be rebuilt.
#pragma once

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"

class Texture;

class TexEnv
{
public:
    TexEnv() = default;
    // Leaves its texture's users.
    ~TexEnv();
    TexEnv(const TexEnv&) = delete;
    TexEnv& operator=(const TexEnv&) = delete;

    // Leaves the old texture's users and joins the new one's (null: none).
    void SetTexture(Texture* texture);
    Texture* GetTexture() const { return m_Texture; }
    int GetUserIndex() const { return m_UserIndex; }

    void SetScale(const Vector2f& scale);
    void SetOffset(const Vector2f& offset);
    // Own scale times the texture's coordinate scale, then the own offset.
    const Vector4f& GetScaleOffset() const { return m_ScaleOffset; }
    // The texture's new coordinate scale; marks the property sheet changed.
    void SetTextureCoordinateScale(const Vector2f& textureScale);

    float GetMipBias() const { return m_MipBias; }
    // Marks the property sheet changed.
    void SetMipBias(float bias);

    bool IsPropertySheetChanged() const { return m_PropertySheetChanged; }
    void ClearPropertySheetChanged() { m_PropertySheetChanged = false; }

private:
    friend class Texture;
    void UpdateScaleOffset();

    Texture* m_Texture = nullptr;
    int m_UserIndex = 0;
    Vector2f m_Scale = Vector2f(1.0f, 1.0f);
    Vector2f m_Offset = Vector2f(0.0f, 0.0f);
    Vector2f m_TextureScale = Vector2f(1.0f, 1.0f);
    Vector4f m_ScaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    float m_MipBias = 0.0f;
    bool m_PropertySheetChanged = false;
};
