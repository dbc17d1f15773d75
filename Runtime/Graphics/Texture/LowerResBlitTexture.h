// The texture that stands for an off-screen target smaller than the screen while
// the application layer copies it to the screen: a size and a device texture ID,
// no texel data and nothing to upload. The screen manager keeps one.
#pragma once

#include "Runtime/Graphics/Texture/Texture.h"

class LowerResBlitTexture : public Texture
{
public:
    LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode)
        : Texture(label, mode)
    {
    }

    int GetDimension() const override { return kTexDim2D; }
    // There is no image to give.
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override {}
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    // Bytes of texel data held on the CPU: none.
    virtual int GetTexelDataSize() const { return 0; }

    // The off-screen target's size, set before each copy (with the texel size).
    void SetSize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
    }

private:
    int m_Width = 0;
    int m_Height = 0;
};

// Allocated under the label, given an instance ID, reset, awoken with mode 4 and
// given hide flags 13.
LowerResBlitTexture* CreateLowerResBlitTexture(MemLabelId label);
