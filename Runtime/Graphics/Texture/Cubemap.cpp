// Cubemaps: creation, the six-face upload, mip maps and the seam smoothing.
#include "Runtime/Graphics/Texture/Cubemap.h"

#include <algorithm>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Image.h"
#include "Runtime/GfxDevice/ImagePixels.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Keeps six square faces in one texel block, m_CompleteImageSize bytes apart, and hands them to
// the device together. InitTexture admits only the shapes the other methods count on. SmoothEdges
// unpacks one mip level of all six faces to floats, lets SmoothCubemapFaceEdges average them with
// the help of the corner and edge tables, and packs the result back, so the device sees it only
// after a later upload. Uploading a cubemap that is not readable frees its texels, so edits have
// to come before that.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// The cube corner (0-7) of each face's corner texels (0, 0), (n-1, 0), (0, n-1), (n-1, n-1).
const int kFaceCorners[Cubemap::kFaceCount][4] = {
    {7, 6, 5, 4}, {2, 3, 0, 1}, {2, 6, 3, 7}, {1, 5, 0, 4}, {3, 7, 1, 5}, {6, 2, 4, 0},
};

// Face sides: 0 left column, 1 right column, 2 top row, 3 bottom row.
struct FaceSide
{
    int face;
    int side;
};
// The twelve edges the faces share.
const FaceSide kSharedEdges[12][2] = {
    {{0, 0}, {4, 1}}, {{0, 1}, {5, 0}}, {{0, 2}, {2, 1}}, {{0, 3}, {3, 1}}, {{1, 0}, {5, 1}}, {{1, 1}, {4, 0}},
    {{1, 2}, {2, 0}}, {{1, 3}, {3, 0}}, {{4, 2}, {2, 3}}, {{4, 3}, {3, 2}}, {{5, 2}, {2, 2}}, {{5, 3}, {3, 3}},
};

// The texel at `along` on a side and `inward` steps into the face.
float* SideTexel(float* face, int n, int side, int along, int inward)
{
    // `along` runs downwards on the two columns and rightwards on the two rows, whichever face it
    // is; the reversal test in SmoothCubemapFaceEdges depends on this.
    int x = 0, y = 0;
    switch (side)
    {
    case 0:
        x = inward;
        y = along;
        break;
    case 1:
        x = n - 1 - inward;
        y = along;
        break;
    case 2:
        x = along;
        y = inward;
        break;
    default:
        x = along;
        y = n - 1 - inward;
        break;
    }
    return face + (size_t(y) * size_t(n) + size_t(x)) * 4;
}

// Bit 0 of the corner picks the right column and bit 1 the bottom row, the order in which
// kFaceCorners lists them: corner 2 is (0, n-1).
float* CornerTexel(float* face, int n, int corner)
{
    const int x = (corner & 1) != 0 ? n - 1 : 0;
    const int y = (corner & 2) != 0 ? n - 1 : 0;
    return face + (size_t(y) * size_t(n) + size_t(x)) * 4;
}
}

// Works in place in three steps: corners, then edge texels, then the band behind each edge.
// Corners are shared by three faces and edges by two, so they are averaged separately.
void SmoothCubemapFaceEdges(float* const faces[Cubemap::kFaceCount], int n, int borderWidth)
{
    // With one texel per face all four corners are the same texel, and the three-way means would
    // overwrite each other; one mean over the six faces takes their place.
    if (n == 1)
    {
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int f = 0; f < Cubemap::kFaceCount; ++f)
                sum += faces[f][c];
            const float mean = sum / float(Cubemap::kFaceCount);
            for (int f = 0; f < Cubemap::kFaceCount; ++f)
                faces[f][c] = mean;
        }
        return;
    }

    for (int cubeCorner = 0; cubeCorner < 8; ++cubeCorner)
    {
        float* texels[3];
        int found = 0;
        for (int f = 0; f < Cubemap::kFaceCount; ++f)
            for (int corner = 0; corner < 4; ++corner)
                if (kFaceCorners[f][corner] == cubeCorner && found < 3)
                    texels[found++] = CornerTexel(faces[f], n, corner);
        for (int c = 0; c < 4; ++c)
        {
            // kFaceCorners names every cube corner exactly three times, so all three pointers are
            // set here. A change to the table must keep that.
            const float mean = (texels[0][c] + texels[1][c] + texels[2][c]) * 0.33333334f;
            for (int i = 0; i < found; ++i)
                texels[i][c] = mean;
        }
    }

    // At most half a face, so the bands of opposite sides never meet. With a width of 0 or 1 only
    // the corner and edge texels themselves are blended.
    const int width = std::min(n / 2, borderWidth);
    for (const auto& edge : kSharedEdges)
    {
        const FaceSide a = edge[0], b = edge[1];
        // The two faces may walk their common edge in opposite directions. That is so for equal
        // sides and for the pairs 0 with 3 and 1 with 2: the top row of face 0 runs from cube
        // corner 7 to 6, the right column of face 2 from 6 to 7.
        const bool reversed = a.side == b.side || a.side + b.side == 3;
        // Leaves out both ends, which already hold the three-face means; a two-face mean would
        // open the corner again. For n = 2 nothing is left to do.
        for (int i = 1; i < n - 1; ++i)
        {
            const int j = reversed ? n - 1 - i : i;
            float* edgeA = SideTexel(faces[a.face], n, a.side, i, 0);
            float* edgeB = SideTexel(faces[b.face], n, b.side, j, 0);
            for (int c = 0; c < 4; ++c)
            {
                const float mean = (edgeA[c] + edgeB[c]) * 0.5f;
                edgeA[c] = edgeB[c] = mean;
                for (int k = 1; k < width; ++k)
                {
                    // Smoothstep weight that fades with the distance from the edge: for width 4
                    // the steps k = 1, 2, 3 give about 0.84, 0.5 and 0.16, so the band runs into
                    // the untouched interior without a visible line.
                    const float t = float(width - k) / float(width);
                    const float s = t * t * (3.0f - 2.0f * t);
                    // Both sides are pulled towards the mean of the edge texels, not towards each
                    // other. Near a corner a texel lies in the bands of two edges and is moved
                    // twice, so the order of kSharedEdges has a slight effect there.
                    float& va = SideTexel(faces[a.face], n, a.side, i, k)[c];
                    float& vb = SideTexel(faces[b.face], n, b.side, j, k)[c];
                    va -= s * (va - mean);
                    vb -= s * (vb - mean);
                }
            }
        }
    }
}

Cubemap::Cubemap(MemLabelId label, ObjectCreationMode mode)
    : Texture2D(label, mode)
    , m_SourceTextures(kFaceCount)
{
}

// The unnamed parameter is the caller's image count, which is ignored in favour of kFaceCount.
// Both checks come before the base call, so a refused size leaves the present texels as they were.
bool Cubemap::InitTexture(int width, int height, int format, int flags, int, intptr_t nativeTexture)
{
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, kFaceCount, nativeTexture);
}

void Cubemap::UploadTexture(bool reload)
{
    if (m_GLWidth != m_GLHeight || m_ImageCount != kFaceCount)
    {
        // Six faces of one square size are all the device's cube upload takes.
        ErrorStringObject("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", GetInstanceID());
        return;
    }
    if (m_ImageData == nullptr)
    {
        ErrorString("No Texture memory available to upload");
        return;
    }
    // Set for the first upload and for every reload, clear when a texture already uploaded is only
    // updated.
    const uint32_t flags = (reload || !m_Uploaded) ? 1u : 0u;
    if (IsGfxDevice())
        GetGfxDevice().UploadTextureCube(m_TexID, m_ImageData, kFaceCount * m_CompleteImageSize, m_CompleteImageSize, m_GLWidth,
                                         m_TextureFormat, CountMipmaps(), flags, GetDeviceColorSpace());
    RegisterTextureID(m_TexID, this);
    // Has to precede ApplySettings, which would otherwise work from the old wrap mode.
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    ApplySettings();
    m_Uploaded = true;
    // Done last because the device call reads m_ImageData. Once freed, a further upload ends at
    // the null check above and RebuildMipMap returns silently.
    if (!m_IsReadable)
    {
        FreeImageData();
        m_CompleteImageSize = 0;
    }
}

void Cubemap::RebuildMipMap()
{
    if (m_ImageData == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_ImageCount != kFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    // Each face is a complete image with its own mip chain, so the levels are rebuilt face by
    // face, starting m_CompleteImageSize bytes after the previous one.
    for (int face = 0; face < kFaceCount; ++face)
        CreateMipMap(m_ImageData + size_t(face) * size_t(m_CompleteImageSize), m_Width, m_Width, 1, m_TextureFormat);
}

void Cubemap::ApplyWithoutFormatCheck(bool updateMipMaps, bool makeNoLongerReadable)
{
    // UploadTexture decides by m_IsReadable whether to free the texels, so the flags change before
    // the upload is started.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_NoLongerReadable = true;
    }
    if (updateMipMaps)
        Apply();
    else
        UploadOnly();
}

void Cubemap::SmoothEdges(int borderWidth)
{
    if (m_ImageData == nullptr || !m_MipMap)
        return;
    const int side = m_Width;
    // Sized for level 0 and reused for the smaller levels, which fill only the first n * n texels
    // with rows packed n apart.
    std::vector<float> buffers[kFaceCount];
    float* faces[kFaceCount];
    for (int f = 0; f < kFaceCount; ++f)
    {
        buffers[f].resize(size_t(side) * size_t(side) * 4);
        faces[f] = buffers[f].data();
    }
    const int levels = CountMipmaps();
    int n = side;
    for (int level = 0; level < levels; ++level, n = std::max(1, n / 2))
    {
        ImageReference images[kFaceCount];
        for (int f = 0; f < kFaceCount; ++f)
        {
            // All six faces are read before any is written, so a failure here leaves this level
            // unchanged, while the larger levels before it stay blended.
            if (!GetImageReference(&images[f], f, level))
            {
                ErrorStringObject("Can't draw into cubemap", GetInstanceID());
                return;
            }
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                {
                    const ColorRGBA32 c =
                        GetImagePixel32(images[f].pixels, images[f].width, images[f].height, images[f].format, true, x, y);
                    float* texel = faces[f] + (size_t(y) * size_t(n) + size_t(x)) * 4;
                    texel[0] = float(c.r) / 255.0f;
                    texel[1] = float(c.g) / 255.0f;
                    texel[2] = float(c.b) / 255.0f;
                    texel[3] = float(c.a) / 255.0f;
                }
        }
        SmoothCubemapFaceEdges(faces, n, borderWidth);
        for (int f = 0; f < kFaceCount; ++f)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                {
                    const float* texel = faces[f] + (size_t(y) * size_t(n) + size_t(x)) * 4;
                    // The write goes straight into the texture's own memory through the image
                    // reference, in its own format.
                    SetImagePixel(images[f], x, y, true, ColorRGBAf(texel[0], texel[1], texel[2], texel[3]));
                }
    }
}

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    // The base fields come first and the source textures after them; this order is the serialized
    // layout.
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Cubemap)
IMPLEMENT_ENGINE_CLASS(Cubemap)
