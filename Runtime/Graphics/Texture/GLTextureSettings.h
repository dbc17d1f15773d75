// The sampler settings every texture serializes: filter, anisotropy, mip bias, wrap.
#pragma once

#include "Runtime/Serialization/TransferBase.h"

enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2, // the device takes it as bilinear on a texture without mip maps
};

enum TextureWrapMode
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
};

struct GLTextureSettings
{
    int m_FilterMode = kTexFilterBilinear;
    int m_Aniso = 1;        // 0: none
    float m_MipBias = 0.0f; // handed to the material properties using the texture
    int m_WrapMode = kTexWrapRepeat;

    void Reset() { *this = GLTextureSettings(); }
    // Filter mode into 0..2, wrap mode into 0..1.
    void CheckConsistency();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};

template<>
struct SerializeTraits<GLTextureSettings>
{
    static const char* GetTypeString() { return "GLTextureSettings"; }
    static constexpr uint32_t kMinimumBinarySize = 16;
    template<class TransferFunction>
    static void Transfer(GLTextureSettings& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};
