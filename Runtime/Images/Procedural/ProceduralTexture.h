// ProceduralTexture (class 186): one generated output of a procedural material.
// Its pixels come from the procedural-texture kit or from pixels stored in the
// asset; it uploads what it receives and may keep a CPU copy for GetPixels32.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"

class ProceduralMaterial;
struct ColorRGBA32;

// One computed output as the kit hands it over.
struct SubstanceTextureOutput
{
    void* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelFormat = 0;
    uint8_t channelOrder = 0;
    uint8_t mipCount = 0;
    uint8_t pad = 0;
};

// Describes "m_BakedData".
struct TextureParameters
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 60;

    static const char* GetTypeString() { return "TextureParameters"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(width);
        TRANSFER(height);
        TRANSFER(mipLevels);
        TRANSFER(textureFormat);
    }
};

enum ProceduralUploadState
{
    kProceduralNothingUploaded = 0,
    kProceduralPlaceholderUploaded = 1,
    kProceduralStoredPixelsUploaded = 3,
    kProceduralOutputUploaded = 4,
};

class ProceduralTexture : public Texture
{
    DECLARE_ENGINE_CLASS(ProceduralTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()

public:
    ProceduralTexture(MemLabelId label, ObjectCreationMode mode);
    ~ProceduralTexture() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int GetDimension() const override { return kTexDim2D; }
    // A procedural texture gives no image.
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return m_UploadedWidth; }
    int GetDataHeight() const override { return m_UploadedHeight; }
    bool HasMipMap() const override { return m_UploadedMipCount != 1; }
    int CountMipmaps() const override { return m_UploadedMipCount; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    static ProceduralTexture* CreateForMaterial();
    static ProceduralTexture* CloneForMaterial(const ProceduralTexture& source, ProceduralMaterial& material);

    void SetSubstanceMaterial(ProceduralMaterial* material);
    ProceduralMaterial* GetSubstanceMaterial();
    // The material pointer as resolved so far, without loading anything.
    ProceduralMaterial* GetResolvedMaterial() const { return m_Material; }

    // Main thread: one computed output (its pixels stay the caller's).
    void UploadSubstanceOutput(const SubstanceTextureOutput& output);
    void UploadStoredPixels();
    void UploadPlaceholder();
    void ResetUploadRecord();
    void RefreshMaterialBindings();
    void UpdateRuntimeFormat();
    // The whole stored top level as RGBA32, never more than `capacity` colours.
    bool GetPixels32(int x, int y, int width, int height, ColorRGBA32* destination, size_t capacity);

    // Low word: the output's UID in the current kit handle; high word: its stable ID.
    uint32_t GetOutputUID() const { return uint32_t(m_SubstanceTextureUID); }
    uint32_t GetStableID() const { return uint32_t(m_SubstanceTextureUID >> 32); }
    void SetSubstanceTextureUID(uint64_t uid) { m_SubstanceTextureUID = uid; }
    uint64_t GetSubstanceTextureUID() const { return m_SubstanceTextureUID; }
    uint32_t GetPreviousOutputUID() const { return m_PreviousOutputUID; }
    void SetPreviousOutputUID(uint32_t uid) { m_PreviousOutputUID = uid; }
    int GetOutputType() const { return m_Type; }
    void SetOutputType(int type) { m_Type = type; }
    int GetAlphaSource() const { return m_AlphaSource; }
    void SetAlphaSource(int type) { m_AlphaSource = type; }
    uint64_t GetAlphaSourceUID() const { return m_AlphaSourceUID; }
    void SetAlphaSourceUID(uint64_t uid) { m_AlphaSourceUID = uid; }
    bool IsAlphaSourceGrayscale() const { return m_AlphaSourceIsGrayscale; }
    void SetAlphaSourceIsGrayscale(bool grayscale) { m_AlphaSourceIsGrayscale = grayscale; }
    int GetMipmapsWanted() const { return m_Mipmaps; }
    void SetMipmapsWanted(int mips) { m_Mipmaps = mips; }
    int GetFormat() const { return m_Format; }
    void SetFormat(int format);
    bool HasAlpha() const { return m_Format < 2; }
    int GetRuntimeFormat() const { return m_RuntimeFormat; }
    int GetUploadState() const { return m_UploadState; }
    bool HasBeenGenerated() const { return m_UploadState == kProceduralOutputUploaded; }
    int GetUploadedFormat() const { return m_UploadedFormat; }
    // The uploaded format for loading behaviours 2 and 3, else the runtime format.
    int GetScriptFormat();
    std::vector<uint8_t>& GetBakedData() { return m_BakedData; }
    TextureParameters& GetBakedParameters() { return m_BakedParameters; }

private:
    void Upload(const uint8_t* data, int size, int width, int height, int format, int mips, bool recreate, int skip,
                int colorSpace);

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralMaterial* m_Material = nullptr;
    // The instance ID of m_Material, which may be destroyed before this texture.
    int m_MaterialID = 0;
    uint64_t m_SubstanceTextureUID = 0;
    uint32_t m_PreviousOutputUID = 0;
    int32_t m_Type = 0;
    int32_t m_AlphaSource = 0;
    uint64_t m_AlphaSourceUID = 0;
    bool m_AlphaSourceIsGrayscale = true;
    int32_t m_Mipmaps = 0;
    uint32_t m_UploadFlags = 0;
    int m_UploadState = kProceduralNothingUploaded;
    int32_t m_Format = 0;
    int m_RuntimeFormat = 33;
    int m_UploadedWidth = 0;
    int m_UploadedHeight = 0;
    int m_UploadedMipCount = 0;
    int m_UploadedFormat = 60;
    std::vector<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    TextureID m_SourceTextureID = 0;
};
