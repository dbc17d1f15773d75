// What the worker does with one material: push the changed inputs and the
// wanted outputs into its kit handle and run the kit; image inputs handed to
// the kit from the copies taken on the main thread; the "$time" input; the
// release of the shared handle.
#include <algorithm>
#include <cstring>
#include <set>
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/Image.h"
#include "Runtime/Images/Procedural/ProceduralCache.h"
#include "Runtime/Images/Procedural/SubstanceArchive.h"
#include "Runtime/Images/Procedural/SubstanceSystem.h"

namespace
{
// Runs one material through the kit. StartComputation tries the disk cache first, then makes two
// passes over inputs and outputs: pass 0 pushes the real values and wanted outputs, pass 1 pushes
// hints and clears the input flags that pass 0 has read. It then starts and flushes the handle and
// saves the outputs. ApplyTextureInput fills the kit's image inputs from the snapshots that
// CaptureTextureInputs took, under the lock they share. UpdateAnimation feeds the clock in as an
// ordinary input change, and ReleaseSubstanceHandle drops the material's share of the linked data
// and marks its inputs to be pushed again.
bool IsFoldedInput(const SubstanceInput& input) { return input.name == "$outputsize" || input.name == "$randomseed"; }

// Null for a material that is not linked; StartComputation tests for this once, and the passes
// then use the handle unchecked.
ProceduralHandle* HandleOf(ProceduralMaterial& material)
{
    return material.GetLinkedData() != nullptr ? material.GetLinkedData()->handle : nullptr;
}

// Pass 0 pushes values and gathers the IDs of the textures they alter, leaving the flags alone.
// Pass 1 pushes hints, reports through "changed" and clears the flags. Swapping the passes would
// lose the changes before their values were pushed.
void ApplyInputs(ProceduralMaterial& material, int pass, bool& changed, std::set<uint32_t>& altered)
{
    ProceduralHandle* handle = HandleOf(material);
    std::vector<SubstanceInput>& inputs = material.GetInputs();
    std::vector<SubstanceTextureInputSlot>& slots = material.GetTextureInputs();
    size_t imageIndex = 0;
    for (SubstanceInput& input : inputs)
    {
        // An image input's slot is the number of image inputs before it: for float, image,
        // integer, image the slots are 0 and 1. The count moves on before any input is skipped, so
        // later images keep their slots.
        const size_t slotIndex = imageIndex;
        if (input.internalType == kSubstanceKitImage)
            ++imageIndex;
        // Size and seed are folded into the linked data here, so they are not pushed as inputs.
        if ((material.GetFlags() & kProceduralConstSizeAndSeed) && IsFoldedInput(input))
            continue;
        if (pass == 1)
        {
            // A cached input is hinted on each run, even when its value is unchanged. The
            // never-hint flag holds back the hint alone; the input still counts as changed.
            if (input.flags & (kSubstanceInputChanged | kSubstanceInputCached))
            {
                if ((input.flags & kSubstanceInputNeverHint) == 0)
                {
                    // The hint carries the value the input would be pushed with.
                    const void* hint = nullptr;
                    float floats[4];
                    int32_t integers[4];
                    std::memcpy(floats, input.value.scalar, sizeof(floats));
                    for (int i = 0; i < 4; ++i)
                        integers[i] = int32_t(input.value.scalar[i]);
                    if (input.internalType >= 0 && input.internalType <= 3)
                        hint = floats;
                    else if (IsSubstanceIntegerType(input.internalType))
                        hint = integers;
                    else if (input.internalType == kSubstanceKitImage && slotIndex < slots.size())
                        hint = slots[slotIndex].description;
                    // An image without a description yet, or an unsupported type, has no hint and
                    // is passed over without an error.
                    if (hint != nullptr && substanceHandlePushSetInput(handle, kProceduralPushHint, input.internalIndex,
                                                                       unsigned(input.internalType), hint) != 0)
                        ErrorStringObject("Failed to apply substance input as hint", material.GetInstanceID());
                }
                // This is also set for an input that is merely cached. If no output is wanted,
                // PushOutputs sets it back to false, so such an input does not start a run by
                // itself.
                changed = true;
                input.flags &= ~kSubstanceInputChanged;
            }
            if (input.flags & kSubstanceInputPushNext)
            {
                changed = true;
                input.flags &= ~kSubstanceInputPushNext;
            }
            continue;
        }
        // A cached input with no other flag stops here, since the kit already has its value.
        if ((input.flags & (kSubstanceInputChanged | kSubstanceInputPushNext)) == 0)
            continue;
        const void* value = nullptr;
        float floats[4];
        int32_t integers[4];
        const int type = input.internalType;
        if (type >= 0 && type <= 3)
        {
            std::memcpy(floats, input.value.scalar, sizeof(floats));
            value = floats;
        }
        else if (IsSubstanceIntegerType(type))
        {
            for (int i = 0; i < 4; ++i)
                integers[i] = int32_t(input.value.scalar[i]);
            // The kit takes integers, while values are stored as floats that ApplyInputValue has
            // already rounded.
            value = integers;
        }
        else if (type == kSubstanceKitImage)
        {
            if (slotIndex < slots.size() && slots[slotIndex].description != nullptr)
                value = slots[slotIndex].description;
            else
                ErrorStringObject("failed to apply substance input image", material.GetInstanceID());
        }
        else
            ErrorStringObject("unsupported substance input type", material.GetInstanceID());
        if (value != nullptr && substanceHandlePushSetInput(handle, 0, input.internalIndex, unsigned(type), value) != 0)
            ErrorStringObject("Failed to apply substance input", material.GetInstanceID());
        // Done even when the push failed, so the dependent textures are still requested.
        for (uint32_t id : input.alteredTexturesUID.ids)
            altered.insert(id);
    }
}

void PushOutputs(ProceduralMaterial& material, bool& changed, int pass, std::set<uint32_t>& altered,
                 const std::set<uint32_t>& loaded)
{
    const std::vector<ProceduralTexture*>& textures = material.GetTextures();
    // A texture without data is wanted whether or not an input changed; otherwise it would stay
    // empty until somebody touched an input it depends on.
    if (pass == 0)
        for (ProceduralTexture* texture : textures)
            if (texture != nullptr && texture->GetDataWidth() == 0)
            {
                altered.insert(texture->GetStableID());
                changed = true;
            }
    // The map goes from the kit's output UID to our texture and is rebuilt in each pass. The
    // altered and loaded sets use stable IDs instead, so the two kinds of ID must not be mixed.
    std::map<uint32_t, ProceduralTexture*>& map = GetSubstanceSystem()->GetOutputTextures();
    map.clear();
    std::vector<uint32_t> uids;
    for (ProceduralTexture* texture : textures)
        if (texture != nullptr && altered.count(texture->GetStableID()) != 0 && loaded.count(texture->GetStableID()) == 0)
        {
            map[texture->GetOutputUID()] = texture;
            uids.push_back(texture->GetOutputUID());
        }
    // Nothing is left to compute, perhaps because the cache supplied it all. Clearing "changed"
    // keeps StartComputation from starting the kit, unless the material is readable.
    if (uids.empty())
    {
        altered.clear();
        changed = false;
        return;
    }
    const unsigned flags = pass == 0 ? kProceduralPushOutputs : (kProceduralPushOutputs | kProceduralPushHint);
    if (substanceHandlePushOutputs(HandleOf(material), flags, uids.data(), unsigned(uids.size()), 0) != 0)
        ErrorStringObject("Failed to apply substance texture outputs", material.GetInstanceID());
}

// Pairs a pixel format code of the kit with the image format we draw into, and gives the channels
// to widen.
struct InputFormat
{
    int code;
    int imageFormat;
    int wideChannels; // 0: no 16-bit widening
};
// Codes 16 and 24 draw into the same image formats as codes 0 and 8, and their pixels are then
// widened to 16 bits a channel.
const InputFormat kInputFormats[] = {{0, 4, 0},  {1, 10, 0}, {8, 3, 0},   {9, 11, 0},
                                     {12, 1, 0}, {16, 4, 4}, {17, 12, 0}, {24, 3, 3}};
}

// True means the request is finished: computed, loaded whole from the cache, or impossible for a
// broken or unlinked material. False means the kit had nothing to do.
bool StartComputation(ProceduralMaterial& material, std::map<ProceduralTexture*, SubstanceTextureOutput>& outputs)
{
    if (material.IsBroken() || HandleOf(material) == nullptr)
        return true;
    std::set<uint32_t> loaded;
    if (LoadFromCache(material, loaded))
    {
        // The loaded outputs already match these values, so the pending push is dropped. Inputs
        // marked as changed keep that flag.
        for (SubstanceInput& input : material.GetInputs())
            input.flags &= ~kSubstanceInputPushNext;
        return true;
    }
    GetSubstanceSystem()->ApplyComputeBudget();
    bool changed = false;
    std::set<uint32_t> altered;
    ApplyInputs(material, 0, changed, altered);
    // A readable material asks for all its outputs, changed or not, except those the cache has
    // just supplied.
    if (material.IsReadable())
        for (ProceduralTexture* texture : material.GetTextures())
            if (texture != nullptr)
                altered.insert(texture->GetStableID());
    PushOutputs(material, changed, 0, altered, loaded);
    ApplyInputs(material, 1, changed, altered);
    PushOutputs(material, changed, 1, altered, loaded);
    ProceduralHandle* handle = HandleOf(material);
    if (material.IsReadable() || changed)
    {
        if (substanceHandleStart(handle, 0) != 0)
            ErrorStringObject("Failed to start substance computation", material.GetInstanceID());
        substanceHandleFlush(handle);
        // Must follow the flush, because it saves what "outputs" holds at that moment. Textures in
        // the loaded set are skipped, as their files were just read.
        WriteCache(material, outputs, loaded);
        return true;
    }
    substanceHandleFlush(handle);
    return false;
}

// Fills the kit's description of one image input. Buffers are kept in the slot between calls and
// remade when size or format changes; the pixels are refreshed on each call.
void ApplyTextureInput(ProceduralMaterial& material, unsigned inputIndex, ProceduralKitTextureInput* description)
{
    std::vector<SubstanceTextureInputSlot>& slots = material.GetTextureInputs();
    size_t imageIndex = 0;
    SubstanceTextureInputSlot* slot = nullptr;
    for (const SubstanceInput& input : material.GetInputs())
    {
        if (input.internalType != kSubstanceKitImage)
            continue;
        // The kit names an input by its internal index, which is not its place in the list, so the
        // slot is found by counting image inputs on the way.
        if (input.internalIndex == inputIndex)
        {
            slot = imageIndex < slots.size() ? &slots[imageIndex] : nullptr;
            break;
        }
        ++imageIndex;
    }
    if (slot == nullptr || description == nullptr)
    {
        ErrorStringObject("Failed to push Substance texture input", material.GetInstanceID());
        return;
    }
    const InputFormat* format = nullptr;
    for (const InputFormat& candidate : kInputFormats)
        if (candidate.code == description->pixelFormat)
            format = &candidate;
    if (format == nullptr)
    {
        ErrorStringObject("Failed to push Substance texture input : unsupported format", material.GetInstanceID());
        return;
    }
    // The kit's sizes are its own; they only reach our allocations within its limit.
    const uint32_t limit = 1u << kProceduralMaxSizeLog2;
    const int width = int(std::clamp<uint32_t>(description->level0Width, 1, limit));
    const int height = int(std::clamp<uint32_t>(description->level0Height, 1, limit));
    if (slot->description == nullptr)
    {
        slot->description =
            static_cast<ProceduralKitTextureInput*>(SubstanceSystem::OnMalloc(sizeof(ProceduralKitTextureInput), 16));
        if (slot->description == nullptr)
            return;
        // The fields are compared below before they are first filled, so they must start as zero.
        std::memset(slot->description, 0, sizeof(ProceduralKitTextureInput));
    }
    ProceduralKitTextureInput& copy = *slot->description;
    // The comparison uses the clamped sizes, because those are what the copy holds. A missing
    // image also leads here, which is how a slot recovers after FreeTextureInputBuffers.
    if (slot->image == nullptr || copy.level0Width != uint32_t(width) || copy.level0Height != uint32_t(height) ||
        copy.pixelFormat != description->pixelFormat)
    {
        copy = *description;
        copy.level0Width = uint32_t(width);
        copy.level0Height = uint32_t(height);
        copy.texture.width = uint16_t(width);
        copy.texture.height = uint16_t(height);
        copy.texture.pixelFormat = description->pixelFormat;
        copy.texture.channelOrder = 0;
        copy.texture.mipCount = description->mipCount;
        if (slot->image == nullptr)
            slot->image = new Image();
        slot->image->SetImage(width, height, format->imageFormat, true);
        // The old buffer goes before the new one is requested, and the pointer is cleared so that
        // a failed allocation leaves no stale address.
        SubstanceSystem::OnFree(slot->wideBuffer);
        slot->wideBuffer = nullptr;
        if (format->wideChannels != 0)
        {
            // Two bytes for each channel: 256x256 with four channels takes 524,288 bytes.
            slot->wideBuffer = static_cast<uint16_t*>(
                SubstanceSystem::OnMalloc(size_t(format->wideChannels) * 2 * size_t(width) * size_t(height), 16));
            if (slot->wideBuffer == nullptr)
            {
                ErrorStringObject("Could not allocate memory for textureInput.buffer (ApplyTextureInput)",
                                  material.GetInstanceID());
                return;
            }
        }
        // With widening, the image is a staging area and the kit reads the wide buffer; otherwise
        // it reads the image's own pixels.
        copy.texture.pixels = format->wideChannels != 0 ? static_cast<void*>(slot->wideBuffer) : slot->image->pixels;
    }
    Image& image = *slot->image;
    static const uint8_t kClear[4] = {0, 0, 0, 0};
    static const uint8_t kRed[4] = {255, 0, 0, 255};
    {
        // The main thread's copy of the texture, taken when the input was queued.
        Mutex::AutoLock lock(ProceduralMaterial::InputLock());
        // The lock is held through the blit, since CaptureTextureInputs replaces this pixel vector
        // under the same lock.
        switch (slot->snapshotState)
        {
        case kTextureInputPixels:
        {
            ImageReference source;
            InitImageReference(source, slot->snapshotWidth, slot->snapshotHeight, slot->snapshotWidth * 4, 4,
                               slot->snapshot.data());
            // The snapshot has the texture's size and is scaled to the size the kit asked for. Red
            // marks a failure.
            if (!BlitImage(image, source, kImageBlitBilinearScale))
                ClearImage(image, kRed, 3);
            break;
        }
        case kTextureInputCompressed:
        case kTextureInputNotInMemory:
            ErrorStringObject("Incorrect ProceduralMaterial input", slot->snapshotTextureID);
            ErrorStringObject(slot->snapshotState == kTextureInputCompressed
                                  ? "ProceduralMaterial: Texture input is compressed in undecompressable format, you "
                                    "should switch it to RAW, then reimport the material"
                                  : "ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport",
                              slot->snapshotTextureID);
            ClearImage(image, kRed, 3);
            break;
        default:
            // An input with no texture is not an error, so it gets zeros and no message.
            ClearImage(image, kClear, 3);
            break;
        }
    }
    if (format->wideChannels != 0 && slot->wideBuffer != nullptr)
    {
        const int channels = format->wideChannels;
        const int bytes = image.format == 4 ? 4 : 3;
        for (int y = 0; y < height; ++y)
        {
            // Image rows are addressed by their stride, which may exceed the pixel bytes; the wide
            // buffer is packed without gaps.
            const uint8_t* row = image.pixels + size_t(y) * size_t(image.rowBytes);
            uint16_t* out = slot->wideBuffer + size_t(y) * size_t(width) * size_t(channels);
            // Multiplying by 257 spreads 8 bits over the full 16-bit range: 0 stays 0, 128 becomes
            // 32896 and 255 becomes 65535.
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < channels; ++c)
                    out[x * channels + c] = uint16_t(row[x * bytes + c] * 257);
        }
    }
    *description = copy;
}

// Frees the images alone; descriptions and wide buffers stay in the slots. The null pointer makes
// the next ApplyTextureInput build a new image and point the description at it.
void FreeTextureInputBuffers(ProceduralMaterial& material)
{
    for (SubstanceTextureInputSlot& slot : material.GetTextureInputs())
    {
        delete slot.image;
        slot.image = nullptr;
    }
}

void UpdateAnimation(ProceduralMaterial& material, float time)
{
    const int rate = material.GetAnimationUpdateRate();
    if (rate <= 0)
        return;
    const float last = material.GetLastAnimationTime();
    // The rate is in milliseconds and times are in seconds: with a rate of 40 and a last update at
    // 2.0, the next comes after 2.04. A time before the last one means the clock went back, and
    // updates at once instead of waiting for it to catch up.
    if (time < last || time > last + float(rate) / 1000.0f)
    {
        material.SetLastAnimationTime(time);
        SubstanceValue value;
        value.scalar[0] = time;
        // The new time is submitted before the rebuild is requested, so that the rebuild can use
        // it. A material without this input ignores the value.
        material.SetInputValue("$time", value);
        material.RebuildTextures();
    }
}

// Linked data can be shared by several materials and is counted. The last user frees it, others
// just lower the count, and in both cases this material ends up unlinked.
void ReleaseSubstanceHandle(ProceduralMaterial& material)
{
    LinkedSubstanceData* linked = material.GetLinkedData();
    if (linked != nullptr)
    {
        if (linked->count <= 1)
        {
            // The handle is released while its binary is still allocated. A binary owned by the
            // archive is left to the archive.
            if (linked->handle != nullptr)
                substanceHandleRelease(linked->handle);
            if (!linked->ownedByArchive)
                SubstanceSystem::OnFree(linked->binary);
            SubstanceSystem::OnFree(linked);
        }
        else
            --linked->count;
    }
    material.SetLinkedData(nullptr);
    // The next handle knows none of this material's values, so all inputs must be pushed again,
    // not just the changed ones.
    for (SubstanceInput& input : material.GetInputs())
        input.flags |= kSubstanceInputPushNext;
}
