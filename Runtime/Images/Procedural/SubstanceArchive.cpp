// Procedural packages and linking: the archive asset, and the batch link that
// turns materials of packages into one shared kit handle.
#include "Runtime/Images/Procedural/SubstanceArchive.h"

#include <cstring>
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Images/Procedural/ProceduralMaterial.h"
#include "Runtime/Images/Procedural/ProceduralTexture.h"
#include "Runtime/Images/Procedural/SubstanceSystem.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// The material whose package is being pushed: the linker's UID callback renumbers its identifiers.
ProceduralMaterial* s_LinkingMaterial = nullptr;

// Returns null when memory runs out, so every caller has to check. Blocks from here are released
// with SubstanceSystem::OnFree.
void* AllocateSubstance(size_t size)
{
    return MallocWithLabel(size, 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

// Called by the linker when it gives an identifier a new value. It carries no material, so the one
// being processed comes from s_LinkingMaterial; with none set, the change is ignored.
void OnLinkerUIDCollision(void*, unsigned kind, unsigned previousUID, unsigned newUID)
{
    ProceduralMaterial* material = s_LinkingMaterial;
    if (material == nullptr)
        return;
    // Kind 0 concerns outputs; any other kind is handled as an input.
    if (kind == 0)
    {
        for (ProceduralTexture* texture : material->GetTextures())
        {
            if (texture == nullptr)
                continue;
            // Compared with the stable ID in the high word, which never changes here; only the low
            // word is renumbered. With stable ID 7 and new UID 12, 0x0000000700000007 becomes
            // 0x000000070000000C.
            if (texture->GetStableID() == previousUID)
                texture->SetSubstanceTextureUID((uint64_t(texture->GetStableID()) << 32) | newUID);
            // Tested separately, and for every texture, because several textures may take their
            // alpha from the same output.
            if (uint32_t(texture->GetAlphaSourceUID() >> 32) == previousUID)
                texture->SetAlphaSourceUID((texture->GetAlphaSourceUID() & 0xFFFFFFFF00000000ull) | newUID);
        }
        return;
    }
    for (SubstanceInput& input : material->GetInputs())
        if (input.internalIdentifier == previousUID)
        {
            // Only the linked identifier changes. The internal one stays as the key for later
            // links.
            input.linkedIdentifier = newUID;
            return;
        }
}

void BreakAll(const std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        material->SetFlags(material->GetFlags() | kProceduralBroken);
}

// Owns one linker context and the handle made from it. There is no destructor, so each way out of
// the code using it has to call Destroy, also after a failed Create.
struct BatchLinker
{
    ProceduralLinkerContext* context = nullptr;
    ProceduralLinkerHandle* handle = nullptr;

    // Stops at the first call that fails and leaves what was already made to Destroy. The callback
    // is set before the handle is created from the context.
    bool Create()
    {
        if (substanceLinkerContextInit(&context, kProceduralLinkerVersion, kProceduralLinkerTarget) != 0)
            return false;
        if (substanceLinkerContextSetCallback(context, kProceduralLinkerCallbackUIDChanged,
                                              reinterpret_cast<void*>(&OnLinkerUIDCollision)) != 0)
            return false;
        return substanceLinkerHandleInit(&handle, context) == 0;
    }
    // Releases the handle before the context it was made from. The null checks allow for a partial
    // Create, and resetting the pointers makes a second call do nothing.
    void Destroy()
    {
        if (handle != nullptr)
            substanceLinkerHandleRelease(handle);
        if (context != nullptr)
            substanceLinkerContextRelease(context);
        handle = nullptr;
        context = nullptr;
    }
};

// An asset without input identifiers: a link of the package alone tells them.
bool ResolveInputIdentifiers(ProceduralMaterial& material, SubstanceArchive& archive)
{
    // A linker of its own, so that this trial link leaves the batch being built untouched.
    BatchLinker linker;
    const void* binary = nullptr;
    size_t size = 0;
    if (!linker.Create() ||
        substanceLinkerHandlePushAssemblyMemory(linker.handle, archive.GetPackageData(), archive.GetPackageSize()) != 0 ||
        substanceLinkerHandleLink(linker.handle, &binary, &size) != 0)
    {
        linker.Destroy();
        return false;
    }
    ProceduralHandle* handle = nullptr;
    if (substanceHandleInit(&handle, GetSubstanceSystem()->GetContext(), binary, size, 0) == 0)
    {
        for (SubstanceInput& input : material.GetInputs())
        {
            ProceduralInputDesc desc = {};
            // Looked up by the index stored in the asset, which refers to the package linked
            // alone. PackSubstances replaces that index once the batch is linked.
            if (substanceHandleGetInputDesc(handle, input.internalIndex, &desc) == 0)
                input.internalIdentifier = desc.uid;
        }
        // The handle goes before the linker, because it was created on the binary that the linker
        // returned.
        substanceHandleRelease(handle);
    }
    linker.Destroy();
    return true;
}

// The two inputs that PackSubstances can turn into constants; they may then be absent from the
// linked result.
bool IsFoldedInput(const SubstanceInput& input) { return input.name == "$outputsize" || input.name == "$randomseed"; }
}

SubstanceArchive::SubstanceArchive(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

SubstanceArchive::~SubstanceArchive()
{
    // The system is told before the binaries are freed, since handles of linked materials may have
    // been created on them.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->NotifyArchiveDestroyed(this);
    for (auto& [prototype, binary] : m_LinkedBinaries)
        SubstanceSystem::OnFree(binary.data);
    m_LinkedBinaries.clear();
    m_LinkedPrototypes.clear();
}

// The system lives as long as this class is registered, which is why destructors check whether it
// still exists.
void SubstanceArchive::InitializeClass() { CreateSubstanceSystem(); }
void SubstanceArchive::CleanupClass() { DestroySubstanceSystem(); }

// Only the package is serialized. Linked binaries and the marks used during a link exist in memory
// alone.
template<class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PackageData, "m_PackageData", kAlignBytesMetaFlag);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)
IMPLEMENT_ENGINE_CLASS(SubstanceArchive)

bool SubstanceArchive::HasLinkedBinary(const std::string& prototype) const { return m_LinkedBinaries.count(prototype) != 0; }

// The block stays the archive's property and must not be freed by the caller. If nothing is found,
// the size is left unwritten.
const void* SubstanceArchive::GetLinkedBinary(const std::string& prototype, size_t* size) const
{
    auto found = m_LinkedBinaries.find(prototype);
    if (found == m_LinkedBinaries.end())
        return nullptr;
    if (size != nullptr)
        *size = found->second.size;
    return found->second.data;
}

// Stores a private copy for one prototype. An existing entry is refused rather than replaced,
// because a kit handle may still be using its block.
bool SubstanceArchive::SaveLinkedBinary(const std::string& prototype, const void* data, size_t size)
{
    if (HasLinkedBinary(prototype))
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    // At least one byte is requested, so a null result means failure even for an empty binary.
    void* copy = AllocateSubstance(size != 0 ? size : 1);
    if (copy == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    std::memcpy(copy, data, size);
    m_LinkedBinaries[prototype] = {copy, size};
    return true;
}

// Appends to the list without clearing it. The comparison goes through GetArchive of each material
// found.
void FindProceduralMaterialsOfArchive(SubstanceArchive* archive, std::vector<ProceduralMaterial*>& out)
{
    std::vector<InstanceID> ids;
    FindAllDerivedObjectIDs(kClassProceduralMaterial, &ids, false);
    for (InstanceID id : ids)
        if (ProceduralMaterial* material = dynamic_cast<ProceduralMaterial*>(FindObjectByInstanceIDLocked(id)))
            if (material->GetArchive() == archive)
                out.push_back(material);
}

// Creates for each texture a new output in the linker, built channel by channel from the package's
// outputs. Returns 0, or the first error of the kit; textures handled before the error keep their
// new UIDs, so the caller must mark the material broken.
int ShuffleOutputs(ProceduralLinkerHandle* linker, ProceduralMaterial& material)
{
    const std::vector<ProceduralTexture*>& textures = material.GetTextures();
    for (ProceduralTexture* texture : textures)
    {
        if (texture == nullptr)
            continue;
        const uint32_t u = texture->GetOutputUID();
        // Saved before the new UID overwrites it, because the selection step of PackSubstances
        // still needs it.
        texture->SetPreviousOutputUID(u);
        // Default: each channel reads the same channel of the texture's own output. The second
        // number is the channel index.
        ProceduralChannelSource red = {u, 0, 0, 0}, green = {u, 1, 0, 0}, blue = {u, 2, 0, 0}, alpha = {u, 3, 0, 0};
        unsigned useLevels = 0;
        const int usage = texture->GetUsageMode();
        if (usage == 3)
        {
            useLevels = 1;
            // Red, green and blue all read channel 1, while alpha reads channel 0 with the
            // opposite pair of levels.
            red = {u, 1, 1.0f, 0};
            green = {u, 1, 1.0f, 0};
            blue = {u, 1, 1.0f, 0};
            alpha = {u, 0, 0, 1.0f};
        }
        else if (usage == 4)
        {
            useLevels = 1;
            // The channels keep their places; only green gets the reversed pair of levels.
            red = {u, 0, 0, 1.0f};
            green = {u, 1, 1.0f, 0};
            blue = {u, 2, 0, 1.0f};
            alpha = {u, 3, 0, 1.0f};
        }
        else
        {
            uint32_t alphaUID = u;
            // The low word is used because it follows any renumbering by the linker. It names the
            // package's output, not the one created here for the texture that shows it, so the
            // order of the textures does not matter.
            const uint32_t sourceUID = uint32_t(texture->GetAlphaSourceUID());
            if (texture->GetAlphaSource() != 0 && sourceUID != 0)
                alphaUID = sourceUID;
            // A grayscale source is read from channel 0, otherwise from channel 3. The flag counts
            // as well when the texture's own output serves as source.
            alpha = {alphaUID, texture->IsAlphaSourceGrayscale() ? 0u : 3u, 0, 0};
        }
        const int runtime = texture->GetRuntimeFormat();
        ProceduralChannelSource sources[4] = {red, green, blue, alpha};
        // Runtime format 5 is ARGB32, so alpha moves to the front and the colours shift by one.
        if (runtime == 5)
        {
            sources[0] = alpha;
            sources[1] = red;
            sources[2] = green;
            sources[3] = blue;
        }
        // Translates the runtime format into the kit's own number. RGBA32 and ARGB32 both end at
        // 0, as their difference already lies in the order of the sources.
        unsigned format = 0;
        switch (runtime)
        {
        case 10:
            format = 1;
            break;
        case 12:
            format = 17;
            break;
        case 32:
        case 33:
            format = 7;
            break;
        case 34:
            format = 11;
            break;
        default:
            format = 0;
            break;
        }
        uint32_t newUID = 0;
        const unsigned result = substanceLinkerHandleCreateOutput(linker, sources, useLevels, format,
                                                                  unsigned(texture->GetMipmapsWanted()), 2, &newUID);
        if (result != 0)
            return int(result);
        // From here on GetOutputUID names the created output; the stable ID in the high word is
        // kept.
        texture->SetSubstanceTextureUID((uint64_t(texture->GetStableID()) << 32) | newUID);
        if (texture->GetAlphaSource() != 0)
        {
            const uint32_t alphaStable = uint32_t(texture->GetAlphaSourceUID() >> 32);
            // An input that changes the alpha source now changes this texture too. If it lists
            // stable ID 9 and texture 7 takes its alpha from 9, then 7 is added to the list.
            for (SubstanceInput& input : material.GetInputs())
                if (input.alteredTexturesUID.Contains(alphaStable))
                    input.alteredTexturesUID.Insert(texture->GetStableID());
        }
    }
    return 0;
}

// Links all usable materials into one binary and one kit handle, shared through a counted record.
// It pushes packages and creates outputs, selects outputs, links or reuses a kept binary, then
// finds each input's index in the result. A material that fails on its own is marked broken and
// left out; a failure of the link breaks the whole batch.
void PackSubstances(const std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    BatchLinker linker;
    if (!linker.Create())
    {
        ErrorString("Failed to initialize substance linker");
        linker.Destroy();
        BreakAll(materials);
        return;
    }
    std::vector<ProceduralMaterial*> batch;
    for (ProceduralMaterial* material : materials)
    {
        if (material->IsBroken())
            continue;
        SubstanceArchive* archive = material->GetArchive();
        if (archive == nullptr)
        {
            material->SetFlags(material->GetFlags() | kProceduralBroken);
            continue;
        }
        // Needed by the UID callback from here until ShuffleOutputs is done. Each early exit in
        // between resets it, so that no later call renumbers the wrong material.
        s_LinkingMaterial = material;
        // Undoes the numbering of an earlier link: the low word starts again as the stable ID,
        // which is what the package itself uses.
        for (ProceduralTexture* texture : material->GetTextures())
            if (texture != nullptr)
                texture->SetSubstanceTextureUID((uint64_t(texture->GetStableID()) << 32) | texture->GetStableID());
        std::vector<SubstanceInput>& inputs = material->GetInputs();
        // A zero in the first input is taken as the sign that the asset holds no identifiers. A
        // material without inputs skips the trial link.
        if (!inputs.empty() && inputs[0].internalIdentifier == 0 && !ResolveInputIdentifiers(*material, *archive))
        {
            ErrorStringObject("Failed to initialize substance linker", material->GetInstanceID());
            material->SetFlags(material->GetFlags() | kProceduralBroken);
            s_LinkingMaterial = nullptr;
            continue;
        }
        // Has to come before the push, during which the callback may replace these values. It also
        // discards changes made by the trial link.
        for (SubstanceInput& input : inputs)
            input.linkedIdentifier = input.internalIdentifier;
        for (ProceduralTexture* texture : material->GetTextures())
            if (texture != nullptr)
                texture->SetAlphaSourceUID((texture->GetAlphaSourceUID() & 0xFFFFFFFF00000000ull) |
                                           uint32_t(texture->GetAlphaSourceUID() >> 32));
        // One push serves several prototypes of the same archive, but a prototype used twice needs
        // a second copy. Materials with prototypes A, B and A cause a push, no push and a push.
        if (!archive->m_PushedToLinker || archive->m_LinkedPrototypes.count(material->GetPrototypeName()) != 0)
        {
            if (substanceLinkerHandlePushAssemblyMemory(linker.handle, archive->GetPackageData(), archive->GetPackageSize()) != 0)
            {
                ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)",
                                  material->GetInstanceID());
                material->SetFlags(material->GetFlags() | kProceduralBroken);
                s_LinkingMaterial = nullptr;
                continue;
            }
        }
        archive->m_PushedToLinker = true;
        archive->m_LinkedPrototypes.insert(material->GetPrototypeName());
        const int shuffled = ShuffleOutputs(linker.handle, *material);
        s_LinkingMaterial = nullptr;
        if (shuffled != 0)
        {
            ErrorStringObject(FormatString("Failed to pack substance (ShuffleOutputs, %d)", shuffled), material->GetInstanceID());
            material->SetFlags(material->GetFlags() | kProceduralBroken);
            continue;
        }
        if (material->GetFlags() & kProceduralConstSizeAndSeed)
            for (SubstanceInput& input : inputs)
            {
                // Only output size and random seed are made constant, addressed by the identifier
                // valid in this link and with their current values cut to integers.
                if (!IsFoldedInput(input))
                    continue;
                const int32_t values[4] = {int32_t(input.value.scalar[0]), int32_t(input.value.scalar[1]),
                                           int32_t(input.value.scalar[2]), int32_t(input.value.scalar[3])};
                if (substanceLinkerHandleConstifyInput(linker.handle, input.linkedIdentifier, values) != 0)
                    break;
            }
        batch.push_back(material);
    }

    // Walks all materials, not just the batch, since one dropped later may already have marked its
    // archive. Marks left behind would make the next link skip a push it needs.
    auto clearArchives = [&]() {
        for (ProceduralMaterial* material : materials)
            if (SubstanceArchive* archive = material->GetArchive())
            {
                archive->m_PushedToLinker = false;
                archive->m_LinkedPrototypes.clear();
            }
    };
    // Common exit for failures before the handle exists. It does not know the record, so callers
    // free that first.
    auto fail = [&](const char* message, InstanceID id) {
        ErrorStringObject(message, id);
        BreakAll(batch);
        clearArchives();
        linker.Destroy();
    };

    // Starts from an empty selection, to which the loop below adds the outputs one by one.
    if (!batch.empty() && substanceLinkerHandleSelectOutputs(linker.handle, kProceduralSelectNone, 0) != 0)
    {
        fail("Failed to pack substances (substanceLinkerHandleSelectOutputs)", batch.front()->GetInstanceID());
        return;
    }
    // Runs backwards so that erasing an entry does not move those still to be visited.
    for (size_t i = batch.size(); i-- > 0;)
    {
        ProceduralMaterial* material = batch[i];
        for (ProceduralTexture* texture : material->GetTextures())
        {
            if (texture == nullptr)
                continue;
            const unsigned result =
                substanceLinkerHandleSelectOutputs(linker.handle, kProceduralSelectOne, texture->GetPreviousOutputUID());
            if (result != 0)
            {
                ErrorStringObject(FormatString("Failed to pack substance (Substance_Linker_Select_Select, %d)", int(result)),
                                  material->GetInstanceID());
                material->SetFlags(material->GetFlags() | kProceduralBroken);
                batch.erase(batch.begin() + std::ptrdiff_t(i));
                break;
            }
        }
    }
    // Every material was dropped, and each already carries the broken flag, so there is nothing to
    // link or report.
    if (batch.empty())
    {
        clearArchives();
        linker.Destroy();
        return;
    }
    LinkedSubstanceData* record = static_cast<LinkedSubstanceData*>(AllocateSubstance(sizeof(LinkedSubstanceData)));
    if (record == nullptr)
    {
        fail("Could not allocate memory for Substance data (PackSubstances)", batch.front()->GetInstanceID());
        return;
    }
    *record = LinkedSubstanceData();
    ProceduralMaterial* first = batch.front();
    SubstanceArchive* firstArchive = first->GetArchive();
    // A binary can be kept in the archive only if it holds one material, because it is stored
    // under that material's prototype name.
    const bool single = batch.size() == 1 && (first->GetFlags() & kProceduralKeepLinkedData) != 0;
    const void* binary = nullptr;
    size_t size = 0;
    if (single && firstArchive->HasLinkedBinary(first->GetPrototypeName()))
    {
        binary = firstArchive->GetLinkedBinary(first->GetPrototypeName(), &size);
        // The archive frees this block, so the cleanup paths below must leave it alone.
        record->ownedByArchive = true;
    }
    else
    {
        if (substanceLinkerHandleLink(linker.handle, &binary, &size) != 0)
        {
            SubstanceSystem::OnFree(record);
            fail("Failed to pack substances (substanceLinkerHandleLink)", first->GetInstanceID());
            return;
        }
        if (single && firstArchive->SaveLinkedBinary(first->GetPrototypeName(), binary, size))
        {
            // Switches from the linker's memory to the archive's copy, which outlives the linker.
            binary = firstArchive->GetLinkedBinary(first->GetPrototypeName(), &size);
            record->ownedByArchive = true;
        }
        else
        {
            if (single)
                WarningString(FormatString("Failed to save SBSBIN data for material %s", first->GetName()));
            // Batches, and single materials whose binary could not be saved, get a copy owned by
            // the record.
            void* copy = AllocateSubstance(size != 0 ? size : 1);
            if (copy == nullptr)
            {
                SubstanceSystem::OnFree(record);
                fail("Could not allocate memory for Substance linked data", first->GetInstanceID());
                return;
            }
            std::memcpy(copy, binary, size);
            binary = copy;
        }
    }
    record->binary = const_cast<void*>(binary);
    record->size = size;
    clearArchives();
    // Possible only now that the binary lies in memory of the archive or the record instead of the
    // linker's.
    linker.Destroy();

    if (substanceHandleInit(&record->handle, GetSubstanceSystem()->GetContext(), record->binary, record->size, 0) != 0)
    {
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", first->GetInstanceID());
        BreakAll(batch);
        // Frees the binary only when the record owns it; a kept one remains available for later
        // links.
        if (!record->ownedByArchive)
            SubstanceSystem::OnFree(record->binary);
        SubstanceSystem::OnFree(record);
        return;
    }
    for (ProceduralMaterial* material : batch)
    {
        bool missing = false;
        for (SubstanceInput& input : material->GetInputs())
        {
            // Stands for not found. The indices of the package alone no longer apply, so each
            // input is searched by its linked identifier until the kit reports no further input.
            input.internalIndex = uint32_t(-1);
            ProceduralInputDesc desc = {};
            for (unsigned index = 0; substanceHandleGetInputDesc(record->handle, index, &desc) == 0; ++index)
                if (desc.uid == input.linkedIdentifier)
                {
                    input.internalIndex = index;
                    break;
                }
            // An input that was turned into a constant may be missing from the handle without
            // making the material broken.
            const bool folded = (material->GetFlags() & kProceduralConstSizeAndSeed) != 0 && IsFoldedInput(input);
            if (input.internalIndex == uint32_t(-1) && !folded)
                missing = true;
        }
        if (missing)
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", material->GetInstanceID());
            material->SetFlags(material->GetFlags() | kProceduralBroken);
            continue;
        }
        // Each material that takes the record is counted; one with a missing input gets neither
        // the record nor a count.
        material->SetLinkedData(record);
        ++record->count;
    }
    // No material took the record, so nobody else would release it. The handle goes first, then
    // the binary it was created on, then the record.
    if (record->count == 0)
    {
        substanceHandleRelease(record->handle);
        if (!record->ownedByArchive)
            SubstanceSystem::OnFree(record->binary);
        SubstanceSystem::OnFree(record);
    }
}
