// Texture properties' side of the texture users list.
#include "Runtime/Graphics/Texture/TexEnv.h"

#include "Runtime/Graphics/Texture/Texture.h"

// Keeps a texture property's combined scale and offset current: a change of scale, offset or
// texture ends in UpdateScaleOffset, which also marks the property sheet changed.
TexEnv::~TexEnv()
{
    SetTexture(nullptr);
}

void TexEnv::SetTexture(Texture* texture)
{
    if (texture == m_Texture)
        return;
    if (m_Texture != nullptr)
        m_Texture->RemoveUser(this, m_UserIndex);
    m_TextureScale = Vector2f(1.0f, 1.0f);
    if (texture != nullptr)
    {
        texture->AddUser(this);
        m_TextureScale = Vector2f(texture->GetUVScaleX(), texture->GetUVScaleY());
    }
    UpdateScaleOffset();
}

void TexEnv::SetScale(const Vector2f& scale)
{
    m_Scale = scale;
    UpdateScaleOffset();
}

void TexEnv::SetOffset(const Vector2f& offset)
{
    m_Offset = offset;
    UpdateScaleOffset();
}

void TexEnv::SetTextureCoordinateScale(const Vector2f& textureScale)
{
    m_TextureScale = textureScale;
    UpdateScaleOffset();
}

void TexEnv::SetMipBias(float bias)
{
    m_MipBias = bias;
    m_PropertySheetChanged = true;
}

void TexEnv::UpdateScaleOffset()
{
    // The texture's scale multiplies the own scale but not the offset: scale (2, 2), texture scale
    // (0.5, 1) and offset (3, 0) give (1, 2, 3, 0).
    m_ScaleOffset = Vector4f(m_Scale.x * m_TextureScale.x, m_Scale.y * m_TextureScale.y, m_Offset.x, m_Offset.y);
    m_PropertySheetChanged = true;
}
