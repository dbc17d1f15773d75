// Display lists: copying a recording and its patches, refreshing the patched
// values (in place, or through the command stream for the worker), playing,
// and bringing the client's mirrors in line afterwards.
#include "Runtime/GraphicsDevices/threaded/ThreadedDisplayList.h"

#include <cstring>
#include "Runtime/GraphicsDevices/threaded/CommandStream.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceClient.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceWorker.h"
#include "Runtime/GraphicsDevices/threaded/WorkerCommands.h"
#include "Runtime/ShaderProperties/PropertySheet.h"

namespace
{
// The 16 bytes of a texture binding a play refreshes (of the 80-byte record).
struct TexEnvBindingHead
{
    TextureID textureID;
    int32_t samplerUnit;
    float bias;
    uint16_t flags;
    uint16_t padding;
};
// Patching copies exactly the 16-byte head and puts the 64-byte matrix at offset 16 of the record.
// A change of layout would silently write over the wrong bytes, so it must fail to compile here
// instead.
static_assert(sizeof(TexEnvBindingHead) == 16, "the head of a texture binding");
static_assert(offsetof(TexEnvBinding, matrix) == 16, "the matrix follows the 16-byte head");
static_assert(sizeof(TexEnvBinding) == 80, "a texture binding record is 80 bytes");

const int kFogRecordSize = int(sizeof(GfxFogParams));

// The current values, looked up by property: the global sheet, then the
// device's builtin values, else the default.
float CurrentFloat(int nameID)
{
    // The resolver reports which source answered; a play needs just the value, so this is dropped.
    Tintscript::PropertySource source;
    return Tintscript::ResolveFloatProperty(nullptr, nameID, &source);
}

Vector4f CurrentVector(int nameID)
{
    Tintscript::PropertySource source;
    return Tintscript::ResolveVectorProperty(nullptr, nameID, &source);
}

// Fewer than 16 floats (or none) give the identity matrix.
void CurrentMatrix(int nameID, float out[16])
{
    Tintscript::PropertySource source;
    Tintscript::ResolveArrayProperty(nullptr, nameID, out, 16, &source);
}

uint32_t CurrentWord(int nameID)
{
    Tintscript::PropertySource source;
    return uint32_t(Tintscript::ResolveBufferProperty(nullptr, nameID, &source));
}

TexEnvBinding CurrentBinding(const TexEnvPatch& patch)
{
    Tintscript::PropertySource source;
    // The patch stores a property ID and not the environment, so a texture replaced since the
    // recording is picked up here. The recorded unit is passed on, which keeps the binding on the
    // sampler the recorded commands expect.
    Tintscript::TexEnv* env = Tintscript::ResolveTexEnvProperty(nullptr, patch.propertyID, patch.dimension, &source);
    TexEnvBinding binding;
    env->PrepareForDevice(patch.unit, patch.matrixPropertyID, nullptr, binding);
    return binding;
}

// Into recorded bytes, the refreshed fields of a binding: the first three words
// and the low byte of the flags; the flags' high byte stays as recorded.
void StoreBindingHead(uint8_t* at, const TexEnvBindingHead& head)
{
    // Copying through a local lets the record sit at any byte offset. With recorded flags 0x1203
    // and fresh flags 0x0045 the stored flags are 0x1245; the recorded padding is kept as well.
    TexEnvBindingHead old;
    std::memcpy(&old, at, sizeof(old));
    TexEnvBindingHead updated = head;
    updated.flags = uint16_t((old.flags & 0xFF00) | (head.flags & 0xFF));
    updated.padding = old.padding;
    std::memcpy(at, &updated, sizeof(updated));
}

TexEnvBindingHead HeadOf(const TexEnvBinding& binding)
{
    TexEnvBindingHead head{binding.textureID, binding.samplerUnit, binding.bias, binding.flags, 0};
    return head;
}

// The sign is tested first, because a negative offset cast to size_t would become huge and could
// wrap in the sum. With a total of 64, a 4-byte value fits at offset 60 but not at 61.
bool FitsIn(int32_t offset, size_t size, size_t total) { return offset >= 0 && size_t(offset) + size <= total; }

// Turns the tracker's notes into patches and drops those whose value would run past the recorded
// bytes. Later refreshes of the commands write at these offsets without checking again, so this is
// where their bounds are established.
void ConvertPatches(const ShaderPropertyTracker& tracker, const std::vector<uint8_t>& bytes, DisplayListPatches& out)
{
    auto values = [&](const std::vector<ShaderPropertyTracker::Entry>& from, std::vector<ValuePatch>& to, size_t size) {
        for (const ShaderPropertyTracker::Entry& entry : from)
            if (FitsIn(entry.offset, size, bytes.size()))
                to.push_back(ValuePatch{entry.nameID, entry.offset});
    };
    values(tracker.floats, out.floatPatches, 4);
    values(tracker.vectors, out.vectorPatches, 16);
    values(tracker.arrays, out.matrixPatches, 64);
    values(tracker.buffers, out.wordPatches, 4);
    for (const ShaderPropertyTracker::TextureEntry& entry : tracker.textures)
    {
        // The whole 80-byte record must fit, even when the entry's bits ask for the head or the
        // matrix alone.
        if (!FitsIn(entry.offset, sizeof(TexEnvBinding), bytes.size()))
            continue;
        // The sampler unit is read back from the recorded record, so the bytes must already hold
        // the recording.
        TexEnvBindingHead head;
        std::memcpy(&head, bytes.data() + entry.offset, sizeof(head));
        out.texEnvPatches.push_back(
            TexEnvPatch{entry.nameID, entry.secondNameID, kTexDimAny, head.samplerUnit, entry.offset, int32_t(entry.bits & 3)});
    }
}
}

void DisplayListPatches::Clear()
{
    floatPatches.clear();
    vectorPatches.clear();
    matrixPatches.clear();
    wordPatches.clear();
    texEnvPatches.clear();
}

void DisplayListContext::Reset()
{
    recordFailed = false;
    hasSetShaders = false;
    for (bool& active : shadersActive)
        active = false;
    fogParamsOffset = -1;
    // Only a growable stream is emptied; in another mode its contents and positions are left
    // alone.
    if (stream.GetMode() == StreamRingBuffer::kModeGrowable)
        stream.Reset();
    // The noted offsets point into the recording just dropped, so they must go with it or they
    // would patch the next one.
    patchInfo.floats.clear();
    patchInfo.vectors.clear();
    patchInfo.arrays.clear();
    patchInfo.buffers.clear();
    patchInfo.textures.clear();
}

ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient& client, const void* bytes, uint32_t size,
                                         const DisplayListContext& context)
    : m_Client(client)
    , m_HasSetShaders(context.hasSetShaders)
    , m_FogRecordOffset(-1)
{
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    m_Commands.bytes.assign(from, from + size);
    // Needs the bytes assigned above: it checks offsets against their size and reads sampler units
    // out of them.
    ConvertPatches(context.patchInfo, m_Commands.bytes, m_Commands.patches);
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
        m_ShadersActive[kind] = context.shadersActive[kind];
    // Negative values are markers and pass through unchanged. A real offset is into the recorded
    // stream and is exchanged for the record's place in m_ClientState.
    if (context.fogParamsOffset < 0)
        m_FogRecordOffset = context.fogParamsOffset;
    else
        m_FogRecordOffset = CopyFogRecord(context.fogParamsOffset, kFogRecordSize);
}

// Gives the client its own copy of the fog record with its value patches, so that the mirrors can
// be refreshed without touching the command bytes. Returns -1, the same as no record, when the
// range does not fit.
int32_t ThreadedDisplayList::CopyFogRecord(int32_t offset, int32_t length)
{
    if (!FitsIn(offset, size_t(length), m_Commands.bytes.size()))
        return -1;
    // Taken before the insert, while the size is still the position where the record will start.
    const int32_t destination = int32_t(m_ClientState.bytes.size());
    m_ClientState.bytes.insert(m_ClientState.bytes.end(), m_Commands.bytes.begin() + offset,
                               m_Commands.bytes.begin() + offset + length);
    auto copy = [&](const std::vector<ValuePatch>& from, std::vector<ValuePatch>& to) {
        // Patches starting inside the record are rebased. For a record at 200 copied to 0, a patch
        // at 208 becomes one at 8; a patch at 196 is skipped.
        for (const ValuePatch& patch : from)
            if (patch.offset >= offset && patch.offset < offset + length)
                to.push_back(ValuePatch{patch.propertyID, destination + (patch.offset - offset)});
    };
    const DisplayListPatches& source = m_Commands.patches;
    DisplayListPatches& target = m_ClientState.patches;
    copy(source.floatPatches, target.floatPatches);
    copy(source.vectorPatches, target.vectorPatches);
    copy(source.matrixPatches, target.matrixPatches);
    copy(source.wordPatches, target.wordPatches);
    return destination;
}

void ThreadedDisplayList::Call()
{
    if (m_Client.IsSerializing())
    {
        // The worker drops this reference at the list's end.
        AddRef();
        StreamRingBuffer& stream = m_Client.GetCurrentStream();
        // The worker has to take these in the same order: the command, the list pointer, then the
        // values. The pointer is sent raw, and the reference taken above keeps it valid until the
        // list has ended.
        CommandStream::Write<int32_t>(stream, WorkerCommand::CallDisplayList);
        CommandStream::Write<const void*>(stream, this);
        WritePatchValues(stream);
    }
    else
    {
        // Patching in place is for the case where this thread also plays the list. When
        // serializing, the command bytes are left to the worker, which may still be playing an
        // earlier call of the same list.
        ApplyPatches(m_Commands);
        m_Client.GetWorker()->CallImmediate(this);
    }
    UpdateClientState();
}

// Sends bare values without counts, IDs or offsets. ReadPatchValues walks the same patch vectors
// in the same order, so any change to the order, sizes or flag tests must be made in both.
void ThreadedDisplayList::WritePatchValues(StreamRingBuffer& stream)
{
    const DisplayListPatches& patches = m_Commands.patches;
    for (const ValuePatch& patch : patches.floatPatches)
        CommandStream::Write(stream, CurrentFloat(patch.propertyID));
    for (const ValuePatch& patch : patches.vectorPatches)
        CommandStream::Write(stream, CurrentVector(patch.propertyID));
    for (const ValuePatch& patch : patches.matrixPatches)
    {
        float matrix[16];
        CurrentMatrix(patch.propertyID, matrix);
        if (float* to = CommandStream::Reserve<float>(stream, 16))
            std::memcpy(to, matrix, sizeof(matrix));
    }
    for (const TexEnvPatch& patch : patches.texEnvPatches)
    {
        const TexEnvBinding binding = CurrentBinding(patch);
        // Flags 1 send the 16-byte head, 2 the matrix, 3 the head and then the matrix, and 0
        // nothing.
        if (patch.flags & 1)
            CommandStream::Write(stream, HeadOf(binding));
        if (patch.flags & 2)
            CommandStream::Write(stream, binding.matrix);
    }
    // Words go last, after the texture bindings, unlike their place in DisplayListPatches.
    for (const ValuePatch& patch : patches.wordPatches)
        CommandStream::Write(stream, CurrentWord(patch.propertyID));
}

void ThreadedDisplayList::ReadPatchValues(CommandStream::Reader& reader)
{
    uint8_t* bytes = m_Commands.bytes.data();
    const DisplayListPatches& patches = m_Commands.patches;
    // A value the reader cannot give leaves the bytes from the recording or the previous play in
    // place.
    auto copyInto = [&](int32_t offset, const void* value, size_t size) {
        if (value != nullptr)
            std::memcpy(bytes + offset, value, size);
    };
    for (const ValuePatch& patch : patches.floatPatches)
        copyInto(patch.offset, reader.ReadInPlace<float>(), 4);
    for (const ValuePatch& patch : patches.vectorPatches)
        copyInto(patch.offset, reader.ReadInPlace<float>(4), 16);
    for (const ValuePatch& patch : patches.matrixPatches)
        copyInto(patch.offset, reader.ReadInPlace<float>(16), 64);
    for (const TexEnvPatch& patch : patches.texEnvPatches)
    {
        // The head is merged and not copied whole, since the high byte of the recorded flags must
        // survive.
        if (patch.flags & 1)
            if (const TexEnvBindingHead* head = reader.ReadInPlace<TexEnvBindingHead>())
                StoreBindingHead(bytes + patch.offset, *head);
        // The matrix follows the head: for a record at 320 it fills bytes 336 to 399.
        if (patch.flags & 2)
            copyInto(patch.offset + 16, reader.ReadInPlace<float>(16), 64);
    }
    for (const ValuePatch& patch : patches.wordPatches)
        copyInto(patch.offset, reader.ReadInPlace<uint32_t>(), 4);
}

// Does in one pass what WritePatchValues and ReadPatchValues do across the stream. It serves both
// the command bytes and the client's fog copy, and must run on the thread that owns the data at
// that moment.
void ThreadedDisplayList::ApplyPatches(PatchedData& data)
{
    uint8_t* bytes = data.bytes.data();
    const DisplayListPatches& patches = data.patches;
    for (const ValuePatch& patch : patches.floatPatches)
    {
        const float value = CurrentFloat(patch.propertyID);
        std::memcpy(bytes + patch.offset, &value, 4);
    }
    for (const ValuePatch& patch : patches.vectorPatches)
    {
        const Vector4f value = CurrentVector(patch.propertyID);
        std::memcpy(bytes + patch.offset, &value, 16);
    }
    // Resolved straight into the recorded bytes; a property with fewer than 16 floats overwrites
    // the old matrix with identity.
    for (const ValuePatch& patch : patches.matrixPatches)
        CurrentMatrix(patch.propertyID, reinterpret_cast<float*>(bytes + patch.offset));
    for (const TexEnvPatch& patch : patches.texEnvPatches)
    {
        const TexEnvBinding binding = CurrentBinding(patch);
        if (patch.flags & 1)
            StoreBindingHead(bytes + patch.offset, HeadOf(binding));
        if (patch.flags & 2)
            std::memcpy(bytes + patch.offset + 16, &binding.matrix, 64);
    }
    for (const ValuePatch& patch : patches.wordPatches)
    {
        const uint32_t value = CurrentWord(patch.propertyID);
        std::memcpy(bytes + patch.offset, &value, 4);
    }
}

void ThreadedDisplayList::UpdateClientState()
{
    // Must come before the fog record is read below, so that the mirror gets the current property
    // values and not the recorded ones. The bytes are empty when the list holds no fog record.
    if (!m_ClientState.bytes.empty())
        ApplyPatches(m_ClientState);
    // With -1 neither branch runs, and the client keeps the fog state it had before the play.
    if (m_FogRecordOffset == -2)
    {
        m_Client.ClearFogRecord();
    }
    else if (m_FogRecordOffset >= 0)
    {
        GfxFogParams fog;
        std::memcpy(&fog, m_ClientState.bytes.data() + m_FogRecordOffset, sizeof(fog));
        m_Client.SetFogRecord(fog);
    }
    // A list that set no shaders must not overwrite the client's active flags with its own unset
    // ones.
    if (m_HasSetShaders)
        m_Client.SetShadersActive(m_ShadersActive);
}
