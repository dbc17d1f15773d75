// Procedural materials: inputs and their normalisation, the script operations
// on them, texture bookkeeping and serialization.
#include "Runtime/Images/Procedural/ProceduralMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Images/Procedural/ProceduralTexture.h"
#include "Runtime/Images/Procedural/SubstanceArchive.h"
#include "Runtime/Images/Procedural/SubstanceSystem.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/Image.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Holds a procedural material's inputs and textures and turns script calls into work for the
// substance system. A setter goes through SetInputValue, which queues the change or, without a
// system, applies it at once; ApplyInputValue then normalises the value and flags the input for
// the worker. Rebuild requests first copy the input textures' pixels, because the worker reads
// those copies and not the textures. InputLock guards the inputs and copies on these paths. After
// loading, SyncTextureReferences must run before ResolveAlphaSources and CaptureTextureInputs,
// which use the pointers and slots it fills.
template<class TransferFunction>
void SubstanceValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    TRANSFER(texture);
}

template<class TransferFunction>
void SubstanceEnumItem::Transfer(TransferFunction& transfer)
{
    TRANSFER(value);
    transfer.Transfer(text, "text", kAlignBytesMetaFlag);
}

// The names and order here are the stored layout, so changing them affects how existing data is
// read.
template<class TransferFunction>
void SubstanceInput::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name", kAlignBytesMetaFlag);
    transfer.Transfer(label, "label", kAlignBytesMetaFlag);
    transfer.Transfer(group, "group", kAlignBytesMetaFlag);
    TRANSFER(type);
    TRANSFER(value);
    TRANSFER(internalType);
    TRANSFER(internalIndex);
    TRANSFER(internalIdentifier);
    TRANSFER(componentLabels);
    TRANSFER(minimum);
    TRANSFER(maximum);
    TRANSFER(step);
    TRANSFER(flags);
    TRANSFER(alteredTexturesUID);
    TRANSFER(enumValues);
}

// Keeps the list sorted and free of duplicates; the binary search in Contains depends on that
// order.
void SubstanceUIDSet::Insert(uint32_t id)
{
    auto it = std::lower_bound(ids.begin(), ids.end(), id);
    if (it == ids.end() || *it != id)
        ids.insert(it, id);
}

bool SubstanceUIDSet::Contains(uint32_t id) const { return std::binary_search(ids.begin(), ids.end(), id); }

// Types 0 to 3 have one to four float components; 4, 8, 9 and 10 have one to four integer ones.
// Other types give 0, or -1 above 10, and for both the component loops in ApplyInputValue do
// nothing.
int GetSubstanceComponentCount(int internalType)
{
    switch (internalType)
    {
    case 0:
    case 4:
        return 1;
    case 1:
    case 8:
        return 2;
    case 2:
    case 9:
        return 3;
    case 3:
    case 10:
        return 4;
    default:
        return internalType > 10 ? -1 : 0;
    }
}

bool IsSubstanceIntegerType(int internalType)
{
    return internalType == 4 || internalType == 8 || internalType == 9 || internalType == 10;
}

ProceduralMaterial::ProceduralMaterial(MemLabelId label, ObjectCreationMode mode)
    : Material(label, mode)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        m_LoadGeneration = system->GetLoadGeneration();
}

ProceduralMaterial::~ProceduralMaterial()
{
    // The system is told first, before the handle and buffers that its work could still use are
    // gone.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->NotifyMaterialDestroyed(this);
    ReleaseSubstanceHandle(*this);
    for (SubstanceTextureInputSlot& slot : m_TextureInputs)
    {
        // Descriptions and wide buffers come from the system's allocator and go back to it; the
        // image was made with new.
        SubstanceSystem::OnFree(slot.description);
        SubstanceSystem::OnFree(slot.wideBuffer);
        delete slot.image;
    }
}

void ProceduralMaterial::Reset() { Material::Reset(); }

// One lock serves all materials. SetInputValue can call ApplyInputValue while holding it, and that
// locks again, so the mutex must allow its owner to enter twice.
Mutex& ProceduralMaterial::InputLock()
{
    static Mutex s_Lock;
    return s_Lock;
}

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Width);
    TRANSFER(m_Height);
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps", kAlignBytesMetaFlag);
    TRANSFER(m_Textures);
    TRANSFER(m_Flags);
    // Cleared on writing as well as reading, since the values in memory and in the stored data
    // then agree. On a read this also drops a flag that came in with the data.
    m_Flags &= ~kProceduralInputChangedSinceLoad;
    if constexpr (TransferFunction::IsReading())
        m_Flags &= ~kProceduralClearedOnRead;
    TRANSFER(m_LoadingBehavior);
    TRANSFER(m_SubstancePackage);
    TRANSFER(m_Inputs);
    transfer.Transfer(m_PrototypeName, "m_PrototypeName", kAlignBytesMetaFlag);
    // Data without a prototype name falls back on the object's own name, which Clone then passes
    // on.
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
    TRANSFER(m_AnimationUpdateRate);
    // "m_Hash": sixteen bytes, one field each.
    static const char* const kHashFields[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]", "bytes[4]",  "bytes[5]",
                                                "bytes[6]",  "bytes[7]",  "bytes[8]",  "bytes[9]", "bytes[10]", "bytes[11]",
                                                "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
    for (int i = 0; i < 16; ++i)
        transfer.Transfer(m_Hash[i], kHashFields[i]);
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)
IMPLEMENT_ENGINE_CLASS(ProceduralMaterial)

void ProceduralMaterial::AwakeFromLoadOffMainThread()
{
    SyncTextureReferences(true);
    // Walks the pointers that the sync has just filled, so it cannot come first.
    ResolveAlphaSources();
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr && (m_LoadingBehavior == 1 || m_LoadingBehavior == 4))
        system->QueueLink(this);
}

void ProceduralMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Material::AwakeFromLoad(mode);
    SubstanceSystem* system = GetSubstanceSystem();
    // With this bit set, references, snapshots and the rebuild request are all skipped, but the
    // material is still registered below.
    if ((mode & 4) == 0)
    {
        SyncTextureReferences(false);
        ResolveAlphaSources();
        // The snapshots must exist before the rebuild is queued, because the worker may start on
        // it right away.
        CaptureTextureInputs();
        if (system != nullptr && m_LoadingBehavior != 0 && m_LoadingBehavior != 5)
            system->QueueRebuild(this);
    }
    if (system != nullptr)
        system->RegisterAnimated(this);
}

// The stored reference and the direct pointer are set together so that they name the same archive.
void ProceduralMaterial::SetArchive(SubstanceArchive* archive)
{
    m_SubstancePackage = PPtr<SubstanceArchive>(archive);
    m_Archive = archive;
}

void ProceduralMaterial::SyncTextureReferences(bool threaded)
{
    if (m_Textures.empty())
        return;
    // Off the main thread the archive is looked up by instance ID, and the cast gives null for an
    // object of another type.
    SubstanceArchive* archive =
        threaded ? dynamic_cast<SubstanceArchive*>(InstanceIDToObjectThreadSafe(m_SubstancePackage.GetInstanceID()))
                 : m_SubstancePackage.Resolve();
    if (archive != nullptr)
        m_Archive = archive;
    // Without an archive the textures can still be attached when the loading behaviour is 3; other
    // materials stay as they are.
    if (archive == nullptr && m_LoadingBehavior != 3)
        return;
    // Builds one slot per image input, in input order. ApplyInputs and ApplyTextureInput find
    // slots by the same count, so the three loops must agree.
    size_t imageIndex = 0;
    for (const SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != kSubstanceKitImage)
            continue;
        if (imageIndex >= m_TextureInputs.size())
            m_TextureInputs.emplace_back();
        m_TextureInputs[imageIndex++].texture = input.value.texture;
    }
    m_TexturePointers.resize(m_Textures.size(), nullptr);
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = m_Textures[i].Resolve();
        m_TexturePointers[i] = texture;
        // One missing texture marks the material as broken and ends the loop. StartComputation
        // then returns before it touches the kit.
        if (texture == nullptr)
        {
            m_Flags |= kProceduralBroken;
            return;
        }
        texture->SetSubstanceMaterial(this);
    }
}

// Copies the pixels of each input texture for the worker. When extraction fails, the state records
// why, and ApplyTextureInput reports it later.
void ProceduralMaterial::CaptureTextureInputs()
{
    for (SubstanceTextureInputSlot& slot : m_TextureInputs)
    {
        Texture2D* texture = slot.texture.Resolve();
        std::vector<uint8_t> pixels;
        int state = kTextureInputNone;
        int width = 0;
        int height = 0;
        if (texture != nullptr)
        {
            // A texture without data has size 0; the minimum of 1 still gives the image a valid
            // buffer.
            width = std::max(1, texture->GetDataWidth());
            height = std::max(1, texture->GetDataHeight());
            // Four bytes a pixel: 512x256 takes 524,288 bytes.
            pixels.resize(size_t(width) * size_t(height) * 4);
            ImageReference image;
            InitImageReference(image, width, height, width * 4, 4, pixels.data());
            if (texture->ExtractImage(&image, 0))
            {
                FlipImageY(image);
                state = kTextureInputPixels;
            }
            else
            {
                pixels.clear();
                // Extraction failed although there is data, so the format is taken to be the
                // cause; with no data, the texture is not in memory.
                state = texture->GetDataWidth() > 0 ? kTextureInputCompressed : kTextureInputNotInMemory;
            }
        }
        // Extraction is done before locking, so the worker waits just for the swap of the finished
        // copy.
        Mutex::AutoLock lock(InputLock());
        slot.snapshot = std::move(pixels);
        slot.snapshotWidth = width;
        slot.snapshotHeight = height;
        slot.snapshotState = state;
        slot.snapshotTextureID = texture != nullptr ? texture->GetInstanceID() : 0;
    }
}

void ProceduralMaterial::RebuildTextures()
{
    // A clone still refers to its source's textures and gets its own on the first rebuild.
    // RecreateTextures queues the work itself, hence the return.
    if (m_Flags & kProceduralRecreateTextures)
    {
        RecreateTextures();
        return;
    }
    if (IsWorldPlaying() && m_LoadingBehavior == 3)
        return;
    CaptureTextureInputs();
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueRebuild(this);
}

// Blocks the caller until the system has finished with this material.
void ProceduralMaterial::RebuildTexturesImmediately()
{
    RebuildTextures();
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->WaitForMaterial(this);
}

bool ProceduralMaterial::IsProcessing()
{
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr && system->IsProcessing(this);
}

void ProceduralMaterial::RecreateTextures()
{
    // Cleared before the early return too, so a material that is skipped in play does not come
    // back here on each rebuild.
    m_Flags &= ~kProceduralRecreateTextures;
    if (IsWorldPlaying() && m_LoadingBehavior == 3)
        return;
    // Each texture is replaced by a copy that belongs to this material, so generation does not
    // overwrite the source's. A reference that no longer resolves becomes null, and the sync below
    // marks the material as broken.
    for (PPtr<ProceduralTexture>& reference : m_Textures)
    {
        ProceduralTexture* source = reference.Resolve();
        reference = source != nullptr ? PPtr<ProceduralTexture>(ProceduralTexture::CloneForMaterial(*source, *this))
                                      : PPtr<ProceduralTexture>();
    }
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kSubstanceInputPushNext;
    // Emptied so that the sync starts from the new references and keeps no pointer to a source
    // texture.
    m_TexturePointers.clear();
    SyncTextureReferences(false);
    CaptureTextureInputs();
    // Loading behaviours 0 and 5 are not generated at load, so the rebuild has to be requested
    // explicitly.
    if (m_LoadingBehavior == 0 || m_LoadingBehavior == 5)
        m_Flags |= kProceduralRebuildAfterLink;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueLink(this);
}

// Concerns the inputs marked as cached, not the files on disk: the marks are removed and a rebuild
// with a budget reset is queued.
void ProceduralMaterial::ClearCache()
{
    {
        Mutex::AutoLock lock(InputLock());
        for (SubstanceInput& input : m_Inputs)
            input.flags &= ~kSubstanceInputCached;
    }
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueRebuildWithBudgetReset(this);
}

ProceduralMaterial* ProceduralMaterial::Clone()
{
    ProceduralMaterial* copy =
        static_cast<ProceduralMaterial*>(NewObjectForFactory<ProceduralMaterial>(GetMemoryLabel(), kCreateObjectDefault));
    AllocateAndAssignInstanceID(copy);
    copy->Reset();
    // The copy is still empty here, so there are no textures to attach yet; the sync at the end
    // does that once the fields are copied.
    copy->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    copy->m_SubstancePackage = m_SubstancePackage;
    copy->m_Archive = m_Archive;
    copy->m_PrototypeName = m_PrototypeName;
    copy->m_Width = m_Width;
    copy->m_Height = m_Height;
    copy->m_Textures = m_Textures;
    copy->m_AnimationUpdateRate = m_AnimationUpdateRate;
    copy->m_Inputs = m_Inputs;
    copy->m_LoadingBehavior = m_LoadingBehavior;
    // The copy starts with size and seed as ordinary inputs. The recreate flag delays the cloning
    // of textures until the first RebuildTextures.
    copy->m_Flags = (m_Flags & ~kProceduralConstSizeAndSeed) | kProceduralRecreateTextures | kProceduralKeepLinkedData;
    copy->SyncTextureReferences(false);
    return copy;
}

// The upper 32 bits of an alpha source UID hold the stable ID of the texture that supplies the
// alpha, and zero means unresolved. A texture without a match keeps zero and is tried again on the
// next call.
void ProceduralMaterial::ResolveAlphaSources()
{
    for (ProceduralTexture* texture : m_TexturePointers)
    {
        if (texture == nullptr || texture->GetAlphaSource() == 0 || (texture->GetAlphaSourceUID() >> 32) != 0)
            continue;
        for (ProceduralTexture* source : m_TexturePointers)
            if (source != nullptr && source->GetOutputType() == texture->GetAlphaSource())
            {
                // The lower half is kept: with 7 there and a source ID of 5 the result is
                // 0x0000000500000007.
                const uint64_t low = texture->GetAlphaSourceUID() & 0xFFFFFFFFull;
                texture->SetAlphaSourceUID(low | (uint64_t(source->GetStableID()) << 32));
                break;
            }
    }
}

// Takes no lock itself. Callers hold InputLock for as long as they use the returned pointer, which
// points into the input vector.
SubstanceInput* ProceduralMaterial::FindInput(const std::string& name)
{
    for (SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

const SubstanceInput* ProceduralMaterial::FindInput(const std::string& name) const
{
    return const_cast<ProceduralMaterial*>(this)->FindInput(name);
}

bool ProceduralMaterial::HasProceduralProperty(const std::string& name) const
{
    Mutex::AutoLock lock(InputLock());
    return FindInput(name) != nullptr;
}

// An unknown name reads as 0 and therefore as false.
bool ProceduralMaterial::GetProceduralBoolean(const std::string& name) const { return GetProceduralFloat(name) > 0.5f; }

void ProceduralMaterial::SetProceduralBoolean(const std::string& name, bool value)
{
    SubstanceValue v;
    v.scalar[0] = value ? 1.0f : 0.0f;
    SetInputValue(name, v);
}

// Returns the applied value, so a change that is still queued may not show yet. Unknown names give
// 0.
float ProceduralMaterial::GetProceduralFloat(const std::string& name) const
{
    Mutex::AutoLock lock(InputLock());
    const SubstanceInput* input = FindInput(name);
    return input != nullptr ? input->value.scalar[0] : 0.0f;
}

void ProceduralMaterial::SetProceduralFloat(const std::string& name, float value)
{
    SubstanceValue v;
    v.scalar[0] = value;
    SetInputValue(name, v);
}

void ProceduralMaterial::GetProceduralVector(const std::string& name, float out[4]) const
{
    Mutex::AutoLock lock(InputLock());
    const SubstanceInput* input = FindInput(name);
    for (int i = 0; i < 4; ++i)
        out[i] = input != nullptr ? input->value.scalar[i] : 0.0f;
}

void ProceduralMaterial::SetProceduralVector(const std::string& name, const float value[4])
{
    SubstanceValue v;
    std::copy(value, value + 4, v.scalar);
    SetInputValue(name, v);
}

// Returns the item's position, not its value: with item values 0, 2 and 5, a stored 5 gives 2. An
// unknown name or an unlisted value gives -1.
int ProceduralMaterial::GetProceduralEnum(const std::string& name) const
{
    Mutex::AutoLock lock(InputLock());
    const SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return -1;
    const int value = int(input->value.scalar[0]);
    for (size_t i = 0; i < input->enumValues.size(); ++i)
        if (input->enumValues[i].value == value)
            return int(i);
    return -1;
}

// The reverse of GetProceduralEnum: with item values 0, 2 and 5, index 2 stores 5. An unknown name
// or an index outside the list changes nothing.
void ProceduralMaterial::SetProceduralEnum(const std::string& name, int index)
{
    int itemValue = 0;
    {
        Mutex::AutoLock lock(InputLock());
        const SubstanceInput* input = FindInput(name);
        if (input == nullptr || index < 0 || size_t(index) >= input->enumValues.size())
            return;
        itemValue = input->enumValues[size_t(index)].value;
    }
    SubstanceValue v;
    v.scalar[0] = float(itemValue);
    SetInputValue(name, v);
}

Texture2D* ProceduralMaterial::GetProceduralTexture(const std::string& name) const
{
    Mutex::AutoLock lock(InputLock());
    const SubstanceInput* input = FindInput(name);
    return input != nullptr && input->internalType == kSubstanceKitImage ? input->value.texture.Resolve() : nullptr;
}

void ProceduralMaterial::SetProceduralTexture(const std::string& name, Texture2D* texture)
{
    {
        Mutex::AutoLock lock(InputLock());
        const SubstanceInput* input = FindInput(name);
        if (input == nullptr || input->type != kSubstancePropertyTexture)
            return;
    }
    {
        // The slot of the input: one per texture input, in input order.
        Mutex::AutoLock lock(InputLock());
        size_t slot = 0;
        for (const SubstanceInput& input : m_Inputs)
        {
            if (input.name == name)
                break;
            if (input.type == kSubstancePropertyTexture)
                ++slot;
        }
        // Slots exist once SyncTextureReferences has made them; until then the input's value alone
        // carries the texture, and the sync copies it over.
        if (slot < m_TextureInputs.size())
            m_TextureInputs[slot].texture = PPtr<Texture2D>(texture);
    }
    // Taken before the change is submitted, so the worker finds the new pixels when it handles the
    // input.
    CaptureTextureInputs();
    SubstanceValue v;
    v.texture = PPtr<Texture2D>(texture);
    SetInputValue(name, v);
}

bool ProceduralMaterial::IsProceduralPropertyCached(const std::string& name) const
{
    Mutex::AutoLock lock(InputLock());
    const SubstanceInput* input = FindInput(name);
    return input != nullptr && (input->flags & kSubstanceInputCached) != 0;
}

// The mark makes ApplyInputs hint the input to the kit on each run, even when its value stays the
// same.
void ProceduralMaterial::CacheProceduralProperty(const std::string& name, bool cached)
{
    Mutex::AutoLock lock(InputLock());
    SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return;
    if (cached)
        input->flags |= kSubstanceInputCached;
    else
        input->flags &= ~kSubstanceInputCached;
}

// Sizes 2 and 3 share budget index 3, and a size outside 0 to 3 gets index 0, although the given
// size is stored as it is.
void ProceduralMaterial::SetCacheSize(int size)
{
    static const int kComputeIndices[4] = {1, 2, 3, 3};
    m_CacheSize = size;
    m_ComputeBudgetIndex = (size >= 0 && size < 4) ? kComputeIndices[size] : 0;
}

// The behaviours match the test in AwakeFromLoad that queues a rebuild; an animated material
// counts whatever its behaviour.
bool ProceduralMaterial::IsLoadTimeGenerated() const
{
    return (m_Flags & kProceduralAnimated) != 0 || (m_LoadingBehavior != 0 && m_LoadingBehavior != 5);
}

// Queues nothing by itself; the next computation sees the flag and requests all outputs.
void ProceduralMaterial::SetReadable(bool readable)
{
    if (readable)
        m_Flags |= kProceduralReadable;
    else
        m_Flags &= ~kProceduralReadable;
}

ProceduralTexture* ProceduralMaterial::GetGeneratedTexture(const std::string& name)
{
    for (PPtr<ProceduralTexture>& reference : m_Textures)
    {
        ProceduralTexture* texture = reference.Resolve();
        if (texture != nullptr && name == texture->GetName())
            return texture;
    }
    return nullptr;
}

// Unknown names are dropped here, before they reach the queue. Without a system the value is
// applied directly, unless the material is broken.
void ProceduralMaterial::SetInputValue(const std::string& name, const SubstanceValue& value)
{
    Mutex::AutoLock lock(InputLock());
    if (FindInput(name) == nullptr)
        return;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueInputChange(this, name, value);
    else if (!IsBroken())
        ApplyInputValue(name, value);
}

// First brings the value into the form the input allows, then compares it with the stored one, and
// flags the input if they differ. Comparing afterwards means a value clamped back to the current
// one causes no work.
void ProceduralMaterial::ApplyInputValue(const std::string& name, const SubstanceValue& given)
{
    Mutex::AutoLock lock(InputLock());
    SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return;
    SubstanceValue value = given;
    const int count = GetSubstanceComponentCount(input->internalType);
    const bool integer = IsSubstanceIntegerType(input->internalType);
    if (input->type == kSubstancePropertyEnum && !input->enumValues.empty())
    {
        const int chosen = int(value.scalar[0]);
        bool found = false;
        for (const SubstanceEnumItem& item : input->enumValues)
            found = found || item.value == chosen;
        // A value that is not in the list falls back on the first item. Enum inputs with items
        // skip the clamping and rounding below.
        if (!found)
            value.scalar[0] = float(input->enumValues[0].value);
    }
    else if (input->flags & kSubstanceInputClamp)
    {
        for (int i = 0; i < count; ++i)
        {
            float& v = value.scalar[i];
            if (integer)
            {
                const int minimum = int(input->minimum);
                const int maximum = int(input->maximum);
                // Rounds before clamping: with a range of 0 to 2, a value of 2.6 becomes 3 and
                // then 2.
                const int rounded = int(v + 0.5f);
                v = float(rounded < minimum ? minimum : std::min(rounded, maximum));
            }
            else
                v = v < input->minimum ? input->minimum : std::min(v, input->maximum);
        }
    }
    else if (integer)
    {
        for (int i = 0; i < count; ++i)
            value.scalar[i] = float(int(value.scalar[i] + 0.5f));
    }

    bool changed = false;
    if (input->type == kSubstancePropertyTexture)
    {
        input->value.texture = value.texture;
        // A texture counts as changed even if it is the same one, so setting it again picks up new
        // pixels.
        changed = true;
    }
    else if (count > 0 && std::memcmp(input->value.scalar, value.scalar, sizeof(float) * size_t(count)) != 0)
    {
        // Just the components the type has are compared and copied; a difference in the third or
        // fourth value of a two-component input is ignored.
        std::memcpy(input->value.scalar, value.scalar, sizeof(float) * size_t(count));
        changed = true;
    }
    if (changed)
    {
        input->flags |= kSubstanceInputChanged;
        // Turns off the disk cache for this material through UsesCache, because its files hold the
        // outputs of the loaded values.
        if (m_LoadingBehavior == 4 || m_LoadingBehavior == 5)
            m_Flags |= kProceduralInputChangedSinceLoad;
    }
    // Size and seed folded into the linked data become ordinary inputs again.
    if ((m_Flags & kProceduralConstSizeAndSeed) && (name == "$outputsize" || name == "$randomseed"))
    {
        // The old linked data was built with fixed size and seed, so it is released and the
        // material packed again. The release also marks all inputs to be pushed to the new handle.
        m_Flags &= ~kProceduralConstSizeAndSeed;
        ReleaseSubstanceHandle(*this);
        if (GetSubstanceSystem() != nullptr)
        {
            // The link mutex is taken while InputLock is held; code that needs both must keep this
            // order to avoid a deadlock.
            Mutex::AutoLock linkLock(GetSubstanceSystem()->GetLinkMutex());
            PackSubstances({this});
        }
    }
}

void ProceduralMaterial::ReplaceTextureByID(TextureID sourceID, ProceduralTexture* texture)
{
    Tintscript::PropertySheet* sheet = GetPropertySheet();
    if (sheet == nullptr)
        return;
    // The names are gathered first, because SetTexture may alter the sheet this loop is walking.
    std::vector<int> bound;
    for (const auto& [nameID, entry] : sheet->GetTextures())
        if (entry.texEnv != nullptr && entry.texEnv->GetTexture() != nullptr &&
            entry.texEnv->GetTexture()->GetTextureID() == sourceID)
            bound.push_back(nameID);
    for (int nameID : bound)
        SetTexture(nameID, texture);
}
