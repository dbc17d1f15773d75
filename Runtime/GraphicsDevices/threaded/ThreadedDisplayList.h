// Display lists of the client device: a recorded run of device commands with
// the places of values that came from shader properties, refreshed from the
// properties at every play; and the recording context a client writes into.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Threads/StreamRingBuffer.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"

class GfxDeviceClient;
namespace CommandStream
{
class Reader;
}

// One recorded value to refresh: the property and where its value sits in the
// recorded bytes. The value is looked up by property at every play (the global
// sheet, then the device's builtin values, else the default), never read
// through an address kept from the recording, which may have gone since.
struct ValuePatch
{
    int32_t propertyID;
    int32_t offset;
};

// One texture-stage binding record (80 bytes) to refresh.
struct TexEnvPatch
{
    int32_t propertyID;
    int32_t matrixPropertyID; // -1: the environment's own
    int32_t dimension;        // the texture dimension asked for
    int32_t unit;             // the binding's sampler unit, as recorded
    int32_t offset;
    int32_t flags; // bit 0: the 16-byte binding can change; bit 1: the matrix can
};

struct DisplayListPatches
{
    std::vector<ValuePatch> floatPatches;  // 4 bytes each
    std::vector<ValuePatch> vectorPatches; // 16
    std::vector<ValuePatch> matrixPatches; // 64
    std::vector<ValuePatch> wordPatches;   // 4: a compute buffer handle
    std::vector<TexEnvPatch> texEnvPatches;

    bool Empty() const
    {
        return floatPatches.empty() && vectorPatches.empty() && matrixPatches.empty() && wordPatches.empty() &&
               texEnvPatches.empty();
    }
    void Clear();
};

struct PatchedData
{
    std::vector<uint8_t> bytes;
    DisplayListPatches patches;
};

// The stream a client writes into: the live one, or a recording.
struct DisplayListContext
{
    DisplayListContext() = default;
    DisplayListContext(const DisplayListContext&) = delete;
    DisplayListContext& operator=(const DisplayListContext&) = delete;

    // Flags cleared, no fog record, the growable stream emptied, no patches.
    void Reset();

    StreamRingBuffer stream;
    // Where the recording writers noted values from properties.
    ShaderPropertyTracker patchInfo;
    bool recordFailed = false;
    bool hasSetShaders = false;
    bool shadersActive[kShaderTypeCount] = {};
    // Offset in the stream of the fog record of the last recorded EnableFog;
    // -1 none, -2 after DisableFog.
    int32_t fogParamsOffset = -1;
};

class ThreadedDisplayList : public GfxDisplayList
{
public:
    // Copies the recorded bytes and the context's patches; the list belongs to
    // the client that recorded it, which plays it.
    ThreadedDisplayList(GfxDeviceClient& client, const void* bytes, uint32_t size, const DisplayListContext& context);
    ~ThreadedDisplayList() override = default;

    // Refreshes the patched values and runs the commands: through the worker
    // when the client serializes (a reference is held until the worker is
    // done), else at once on this thread; then the client's mirrors follow.
    void Call() override;

    // The writer's half of a play: the current values, in patch order.
    void WritePatchValues(StreamRingBuffer& stream);
    // The worker's half: the values into the recorded bytes.
    void ReadPatchValues(CommandStream::Reader& reader);
    // Refreshes the data's bytes in place.
    static void ApplyPatches(PatchedData& data);
    void UpdateClientState();

    const uint8_t* GetData() const { return m_Commands.bytes.data(); }
    uint32_t GetSize() const { return uint32_t(m_Commands.bytes.size()); }
    const DisplayListPatches& GetPatches() const { return m_Commands.patches; }
    bool HasSetShaders() const { return m_HasSetShaders; }
    int32_t GetFogRecordOffset() const { return m_FogRecordOffset; }

private:
    int32_t CopyFogRecord(int32_t offset, int32_t length);

    GfxDeviceClient& m_Client;
    PatchedData m_Commands;
    PatchedData m_ClientState;
    bool m_HasSetShaders;
    bool m_ShadersActive[kShaderTypeCount];
    int32_t m_FogRecordOffset;
};
