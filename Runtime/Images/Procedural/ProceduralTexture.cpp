// Procedural textures: the three upload paths (placeholder, stored pixels,
// computed outputs), the CPU copy of readable raw outputs and serialization.
#include "Runtime/Images/Procedural/ProceduralTexture.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Image.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Images/Procedural/ProceduralMaterial.h"
#include "Runtime/Images/Procedural/SubstanceSystem.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Set by Upload and cleared by UnloadFromGfxDevice, which does nothing while it is clear.
const uint32_t kUploadedFlag = 0x2;
// Set on clones only. The first computed output consumes it through RefreshMaterialBindings.
const uint32_t kRebindFlag = 0x4;
const int kRGBA32 = 4;
const int kARGB32 = 5;

// Anything above 3 becomes 0, not 3, because UpdateRuntimeFormat uses the result as an index into
// a table of four entries.
int ClampFormat(int format) { return format > 3 ? 0 : format; }

// Counts how often the larger side can be halved before it reaches 1, then adds the top level. For
// 256x64 that is 8 halvings and 9 levels; 300x20 also gives 9, since odd sizes round down; 1x1
// gives 1.
int FullChainCount(int width, int height)
{
    const uint32_t side = uint32_t(std::max(width, height));
    int highest = 0;
    for (uint32_t v = side; v > 1; v >>= 1)
        ++highest;
    return 1 + highest;
}
}

ProceduralTexture::ProceduralTexture(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode)
{
}

ProceduralTexture::~ProceduralTexture()
{
    // The material may have been destroyed first: only a live one is told,
    // found again by its ID rather than through the kept pointer.
    const int materialID = m_Material != nullptr ? m_MaterialID : m_SubstanceMaterial.GetInstanceID();
    // Refreshed before the notification below, so GetResolvedMaterial gives the system either a
    // live material or null, not a stale pointer.
    m_Material = dynamic_cast<ProceduralMaterial*>(FindObjectByInstanceIDLocked(materialID));
    // The system can be gone already: it is destroyed when the archive class is cleaned up, hence
    // the null check.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->NotifyTextureDestroyed(this);
    UnloadFromGfxDevice(false);
}

void ProceduralTexture::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

template<class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    // After the named object's fields: Texture's own come at the end here.
    NamedObject::Transfer(transfer);
    TRANSFER(m_SubstanceMaterial);
    TRANSFER(m_SubstanceTextureUID);
    // The quoted names are the serialized ones and differ from the field names. Changing one, or
    // the order of these calls, breaks the match with data already saved.
    transfer.Transfer(m_Type, "Type");
    transfer.Transfer(m_AlphaSource, "AlphaSource");
    TRANSFER(m_AlphaSourceUID);
    transfer.Transfer(m_AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale", kAlignBytesMetaFlag);
    TRANSFER(m_Mipmaps);
    transfer.Transfer(m_Format, "Format");
    TRANSFER(m_TextureSettings);
    transfer.Transfer(m_BakedData, "m_BakedData", kAlignBytesMetaFlag);
    TRANSFER(m_BakedParameters);
    TRANSFER(m_LightmapFormat);
    TRANSFER(m_ColorSpace);
    // Runs on every transfer, whichever its direction, so a value out of range in loaded data is
    // corrected before UpdateRuntimeFormat sees it.
    m_Format = ClampFormat(m_Format);
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)
IMPLEMENT_ENGINE_CLASS(ProceduralTexture)

void ProceduralTexture::SetFormat(int format) { m_Format = ClampFormat(format); }

// Decides what the GPU shows after loading. Stored pixels replace nothing or a placeholder, but
// not a computed output; the placeholder is used only when there is nothing else.
void ProceduralTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Texture::AwakeFromLoad(mode);
    // When this bit is set the material is left unresolved here, and the next GetSubstanceMaterial
    // call resolves it.
    if ((mode & 4) == 0)
        GetSubstanceMaterial();
    // Both parts are needed: UploadStoredPixels empties the bytes but keeps the width. A second
    // awake then finds nothing stored, and upload state 3 keeps the placeholder from replacing the
    // real pixels.
    const bool stored = m_BakedParameters.width != 0 && !m_BakedData.empty();
    if (stored && m_UploadState < 2)
        UploadStoredPixels();
    else if (!stored && m_UploadState == kProceduralNothingUploaded)
        UploadPlaceholder();
    UpdateRuntimeFormat();
}

// A fresh object has no stored pixels, so the awake call uploads the placeholder and the texture
// can be bound before any output has been computed.
ProceduralTexture* ProceduralTexture::CreateForMaterial()
{
    ProceduralTexture* texture =
        static_cast<ProceduralTexture*>(NewObjectForFactory<ProceduralTexture>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    return texture;
}

// Copies the description of an output, not its pixels. The clone shows the placeholder until its
// first computed output arrives, and only then takes the source's place in the material.
ProceduralTexture* ProceduralTexture::CloneForMaterial(const ProceduralTexture& source, ProceduralMaterial& material)
{
    ProceduralTexture* texture = CreateForMaterial();
    texture->m_Material = &material;
    texture->m_MaterialID = material.GetInstanceID();
    texture->m_SubstanceMaterial = PPtr<ProceduralMaterial>(&material);
    texture->m_SubstanceTextureUID = source.m_SubstanceTextureUID;
    texture->m_Type = source.m_Type;
    texture->m_AlphaSource = source.m_AlphaSource;
    texture->m_AlphaSourceUID = source.m_AlphaSourceUID;
    texture->m_AlphaSourceIsGrayscale = source.m_AlphaSourceIsGrayscale;
    texture->m_Mipmaps = source.m_Mipmaps;
    texture->m_Format = source.m_Format;
    // Has to be copied: the awake call inside CreateForMaterial derived the runtime format from
    // the default format 0, not from the source's.
    texture->m_RuntimeFormat = source.m_RuntimeFormat;
    // Remembers which texture the material's bindings still point to, for RefreshMaterialBindings
    // to replace later.
    texture->m_SourceTextureID = source.GetTextureID();
    texture->SetName(source.GetName());
    texture->m_UploadFlags |= kRebindFlag;
    texture->SetUsageMode(source.GetUsageMode());
    texture->SetStoredColorSpace(source.GetStoredColorSpace());
    return texture;
}

// The first material that is not null wins; later calls change nothing. The serialized reference
// is left as it was.
void ProceduralTexture::SetSubstanceMaterial(ProceduralMaterial* material)
{
    if (m_Material == nullptr)
    {
        m_Material = material;
        m_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
    }
}

// Resolves the serialized reference on first use and caches pointer and ID together, since the
// destructor relies on that ID. A failed resolve is not remembered, so the next call tries again.
ProceduralMaterial* ProceduralTexture::GetSubstanceMaterial()
{
    if (m_Material == nullptr)
    {
        m_Material = m_SubstanceMaterial.Resolve();
        m_MaterialID = m_Material != nullptr ? m_Material->GetInstanceID() : 0;
    }
    return m_Material;
}

int ProceduralTexture::GetScriptFormat()
{
    ProceduralMaterial* material = GetSubstanceMaterial();
    // Without a material, -1 matches neither behaviour and the runtime format is returned.
    const int behavior = material != nullptr ? material->GetLoadingBehavior() : -1;
    return (behavior == 2 || behavior == 3) ? m_UploadedFormat : m_RuntimeFormat;
}

void ProceduralTexture::UpdateRuntimeFormat()
{
    // Indexed by the clamped format: 1 and 3 both give RGBA32, while a format of 7 is clamped to 0
    // and gives 33.
    static const int kRuntimeFormats[4] = {33, kRGBA32, 32, kRGBA32};
    m_RuntimeFormat = kRuntimeFormats[ClampFormat(m_Format)];
    // The field itself is rewritten, so later uploads and saves use 4 too.
    if (m_LightmapFormat == 3)
        m_LightmapFormat = 4;
    if ((m_LightmapFormat == 3 || m_LightmapFormat == 4) && m_RuntimeFormat == 10)
        m_RuntimeFormat = 12;
}

// Shared last step of the three upload paths. Callers record size, format and state themselves.
void ProceduralTexture::Upload(const uint8_t* data, int size, int width, int height, int format, int mips, bool recreate,
                               int skip, int colorSpace)
{
    if (IsGfxDevice())
        GetGfxDevice().UploadTexture2D(m_TexID, kTexDim2D, data, size, width, height, format, mips, recreate ? 1u : 0u, skip,
                                       m_LightmapFormat, colorSpace);
    // Registration and flag do not depend on a device being present, so a later unload resets the
    // state in both cases.
    RegisterTextureID(m_TexID, this);
    m_UploadFlags |= kUploadedFlag;
}

void ProceduralTexture::UploadPlaceholder()
{
    UnloadFromGfxDevice(false);
    static const uint8_t kOpaqueRed[4] = {0xFF, 0x00, 0x00, 0xFF};
    m_UploadedWidth = 1;
    m_UploadedHeight = 1;
    m_UploadedMipCount = 1;
    m_UploadedFormat = kARGB32;
    Upload(kOpaqueRed, 4, 1, 1, kARGB32, 1, true, 0, 0);
    // Must follow the unload above, which sets the state back to nothing uploaded.
    m_UploadState = kProceduralPlaceholderUploaded;
    ApplySettings();
}

// Hands the stored bytes to the GPU and then gives up the CPU copy. The parameters stay, and their
// width tells UploadToGfxDevice that pixels exist on disk.
void ProceduralTexture::UploadStoredPixels()
{
    UnloadFromGfxDevice(false);
    const TextureParameters& p = m_BakedParameters;
    Upload(m_BakedData.data(), int(m_BakedData.size()), p.width, p.height, p.textureFormat, p.mipLevels, true, 0,
           GetDeviceColorSpace());
    m_UploadState = kProceduralStoredPixelsUploaded;
    m_UploadedWidth = p.width;
    m_UploadedHeight = p.height;
    m_UploadedMipCount = p.mipLevels;
    m_UploadedFormat = p.textureFormat;
    ApplySettings();
    m_BakedData.clear();
    // Clearing alone keeps the vector's capacity; this asks for the memory back.
    m_BakedData.shrink_to_fit();
}

void ProceduralTexture::UploadToGfxDevice()
{
    if (m_BakedParameters.width == 0)
        return;
    // A width without bytes means that an earlier upload released them, so the object has to be
    // read again.
    if (m_BakedData.empty())
        GetPersistentManager().ReloadFromDisk(this);
    else
        UploadStoredPixels();
}

// The argument is ignored. Size and format of the last upload stay recorded; ResetUploadRecord is
// the call that forgets them.
void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    if ((m_UploadFlags & kUploadedFlag) == 0)
        return;
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_UploadFlags &= ~kUploadedFlag;
    m_UploadState = kProceduralNothingUploaded;
}

// Makes the next computed output recreate the GPU texture: its level count is at least 1 and so
// differs from the 0 recorded here.
void ProceduralTexture::ResetUploadRecord()
{
    m_UploadedWidth = 0;
    m_UploadedHeight = 0;
    m_UploadedMipCount = 0;
    m_UploadedFormat = 60;
}

void ProceduralTexture::UploadSubstanceOutput(const SubstanceTextureOutput& output)
{
    const int width = output.width;
    const int height = output.height;
    // A count of 0 asks for the full chain: 512x128 then gets 10 levels.
    const int mips = output.mipCount == 0 ? FullChainCount(width, height) : output.mipCount;
    // Any difference from the last upload needs a new GPU texture; otherwise the existing one is
    // updated in place.
    const bool recreate = width != m_UploadedWidth || height != m_UploadedHeight || mips != m_UploadedMipCount ||
                          m_RuntimeFormat != m_UploadedFormat;
    if (recreate)
        UnloadFromGfxDevice(false);
    int size = 0;
    // The clamp to 1 keeps the shorter side from shifting down to 0. An 8x2 RGBA32 output with 4
    // levels has 16 + 4 + 2 + 1 = 23 pixels, so 92 bytes.
    for (int i = 0; i < mips; ++i)
        size += CalculateImageSize(std::max(1, width >> i), std::max(1, height >> i), m_RuntimeFormat);
    // At least one level has to remain: a limit of 3 on a chain of 2 levels skips only 1.
    const int skip = std::min(GetMasterTextureLimit(), mips - 1);
    m_UploadedWidth = width;
    m_UploadedHeight = height;
    m_UploadedMipCount = mips;
    m_UploadedFormat = m_RuntimeFormat;
    Upload(static_cast<const uint8_t*>(output.pixels), size, width, height, m_RuntimeFormat, mips, recreate, skip,
           GetDeviceColorSpace());

    ProceduralMaterial* material = GetSubstanceMaterial();
    if (material != nullptr && material->IsReadable() && (m_RuntimeFormat == kRGBA32 || m_RuntimeFormat == kARGB32))
    {
        // Only the top level is copied, though the parameters record the whole level count.
        // Widening before multiplying avoids integer overflow.
        const size_t bytes = size_t(width) * size_t(height) * 4;
        const uint8_t* pixels = static_cast<const uint8_t*>(output.pixels);
        // Without pixels the copy becomes empty, which GetPixels32 answers with false.
        m_BakedData.assign(pixels, pixels + (pixels != nullptr ? bytes : 0));
        m_BakedParameters = {width, height, mips, m_RuntimeFormat};
    }
    // Done after the upload, so the material switches to a clone only once that clone holds its
    // own pixels.
    if (m_UploadFlags & kRebindFlag)
        RefreshMaterialBindings();
    ApplySettings();
    m_UploadState = kProceduralOutputUploaded;
}

// The flag is cleared even if no material was found, so the replacement is attempted once.
void ProceduralTexture::RefreshMaterialBindings()
{
    ProceduralMaterial* material = GetSubstanceMaterial();
    if (material != nullptr)
        material->ReplaceTextureByID(m_SourceTextureID, this);
    m_UploadFlags &= ~kRebindFlag;
}

// The rectangle arguments are ignored. Pixels come from the CPU copy that UploadSubstanceOutput
// keeps for readable materials, converted to RGBA32 where needed.
bool ProceduralTexture::GetPixels32(int, int, int, int, ColorRGBA32* destination, size_t capacity)
{
    ProceduralMaterial* material = GetSubstanceMaterial();
    const char* materialName = material != nullptr ? material->GetName() : "";
    // Format 3 also produces RGBA32 at runtime, but only format 1 is accepted here.
    if (m_Format != 1)
    {
        WarningStringObject(
            FormatString("Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.", materialName),
            GetInstanceID());
        return false;
    }
    if (material == nullptr || !material->IsReadable())
    {
        WarningStringObject(FormatString("The isReadable property of Substance %s should be set to true in order to use "
                                         "GetPixels32 on its texture outputs.",
                                         materialName),
                            GetInstanceID());
        return false;
    }
    const TextureParameters& p = m_BakedParameters;
    if (m_BakedData.empty() || (p.textureFormat != kRGBA32 && p.textureFormat != kARGB32) || p.width <= 0 || p.height <= 0)
        return false;
    // Checks the parameters against the bytes really held, so the conversions below cannot read
    // past the end.
    if (size_t(p.width) * size_t(p.height) * 4 > m_BakedData.size() || destination == nullptr)
        return false;
    // The stored image is converted whole, but never past the destination's
    // end: whole rows first, then the part of the next row that still fits.
    const int width = p.width;
    // The capacity counts colours, not bytes. For a 4x4 image and a capacity of 10, two full rows
    // fit and 2 colours remain.
    const size_t fullRows = std::min<size_t>(size_t(p.height), capacity / size_t(width));
    if (fullRows > 0)
    {
        ImageReference source;
        InitImageReference(source, width, int(fullRows), width * 4, p.textureFormat, m_BakedData.data());
        ImageReference target;
        InitImageReference(target, width, int(fullRows), width * 4, kRGBA32, destination);
        if (!BlitImage(target, source))
            return false;
    }
    const size_t rest = fullRows < size_t(p.height) ? capacity - fullRows * size_t(width) : 0;
    if (rest > 0)
    {
        // The conversion writes a whole row, which would overrun the destination, so it goes to a
        // temporary row and only the part that fits is copied.
        std::vector<ColorRGBA32> row(static_cast<size_t>(width));
        ImageReference source;
        InitImageReference(source, width, 1, width * 4, p.textureFormat, m_BakedData.data() + fullRows * size_t(width) * 4);
        ImageReference target;
        InitImageReference(target, width, 1, width * 4, kRGBA32, row.data());
        if (!BlitImage(target, source))
            return false;
        std::copy(row.begin(), row.begin() + std::ptrdiff_t(rest), destination + fullRows * size_t(width));
    }
    // A capacity of 0 copies nothing and is reported as failure.
    return fullRows > 0 || rest > 0;
}
