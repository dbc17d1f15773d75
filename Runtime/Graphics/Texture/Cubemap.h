// Cubemap (class 89): a Texture2D of six square, power-of-two faces (+X, -X, +Y,
// -Y, +Z, -Z), each with its mip chain, uploaded in one device call; keeps the
// source textures it was made from and can blend its face borders so that
// filtering shows no seams.
#pragma once

#include <vector>
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/PPtr.h"

class Cubemap : public Texture2D
{
    DECLARE_ENGINE_CLASS(Cubemap, Texture2D)
    DECLARE_OBJECT_SERIALIZE()

public:
    enum
    {
        kFaceCount = 6
    };

    Cubemap(MemLabelId label, ObjectCreationMode mode);

    int GetDimension() const override { return kTexDimCube; }
    // Square power-of-two faces only; always six images, whatever the count given.
    bool InitTexture(int width, int height, int format, int flags = 0, int imageCount = 1, intptr_t nativeTexture = 0) override;
    // A device size that is not square or an image count other than six is
    // reported and uploads nothing. The wrap mode becomes clamp on every upload.
    void UploadTexture(bool reload) override;
    void RebuildMipMap() override;
    // Blends the texels within borderWidth of every face edge with the
    // neighbouring faces, level by level; uploads nothing.
    void SmoothEdges(int borderWidth);
    // Texture2D::ApplyScript without its test for compressed formats.
    void ApplyWithoutFormatCheck(bool updateMipMaps, bool makeNoLongerReadable);

    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};

// The seam fix-up of SmoothEdges on six faces of side n, four floats per texel,
// rows top to bottom.
void SmoothCubemapFaceEdges(float* const faces[Cubemap::kFaceCount], int n, int borderWidth);
