// Display lists of the client device: recorded values from properties are
// refreshed at every play, the client's fog and program mirrors follow a play,
// and the patch values travel through the stream or are applied in place.
#include <gtest/gtest.h>

#include "Runtime/GraphicsDevices/threaded/CommandStream.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "tests/Runtime/GraphicsDevices/threaded/ClientDeviceFixture.h"

namespace
{
// Gives each test an empty global property sheet to start from. The tests write into that shared
// sheet, so a value left behind would still be found by the next test that looks up the same
// property.
class GfxThreadedDisplayList : public ClientDeviceTest
{
protected:
    void TearDown() override
    {
        ClientDeviceTest::TearDown();
        Tintscript::GetGlobalPropertySheet().Clear();
    }
    // The last colour the real device was given.
    std::vector<double> LastColor()
    {
        // Walks the calls from the newest back, so a list played twice yields the colour of its
        // second play. With no SetColor at all the result is empty, and a comparison with four
        // components then fails without reading out of range.
        for (auto call = real->calls.rbegin(); call != real->calls.rend(); ++call)
            if (call->name == "SetColor")
                return call->args;
        return {};
    }
};

// Sets the name and leaves the rest at its defaults, which makes a recorded value refer to a
// property instead of holding numbers of its own.
ShaderVectorValue FromProperty(int nameID)
{
    ShaderVectorValue value;
    value.nameID = nameID;
    return value;
}

// The counterpart of FromProperty: only the constant is set and the name stays at its default, so
// no property is looked up at a play.
ShaderFloatValue Literal(float constant)
{
    ShaderFloatValue value;
    value.constant = constant;
    return value;
}
}

// EndRecording plays the finished list once by itself, so the first colour arrives without a Call.
// The property then changes and Call must deliver the new value from the same list, which makes
// two SetColor calls in all, in each of the three modes.
TEST_F(GfxThreadedDisplayList, APatchedColourPlaysThePropertysValueOfTheMoment)
{
    const int tint = GetFastPropertyNameID("_DisplayListTint");
    for (const ClientMode& mode : {kThreadedClient, kSteppedClient, kNonThreadedClient})
    {
        SCOPED_TRACE(mode.name);
        Start(mode.flags);
        Tintscript::PropertySheet& global = Tintscript::GetGlobalPropertySheet();
        global.SetVector(tint, Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
        ASSERT_TRUE(client->BeginRecording());
        client->RecordSetColor(FromProperty(tint), nullptr);
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(client->EndRecording(&list));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetPatches().vectorPatches.size(), 1u);
        // With a worker in between, the real device's calls can be read only once the stream has
        // been worked through.
        Sync();
        // The components are fractions that a float holds exactly, so comparing them as doubles
        // needs no tolerance.
        EXPECT_EQ(LastColor(), (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
        global.SetVector(tint, Vector4f(1.0f, 0.0f, 0.5f, 0.0f));
        list->Call();
        Sync();
        EXPECT_EQ(LastColor(), (std::vector<double>{1.0, 0.0, 0.5, 0.0}));
        EXPECT_EQ(real->Count("SetColor"), 2);
        list->Release();
        Stop();
    }
}

// Four densities keep the sources apart: 0.5 in the sheet while recording, 0.125 set directly
// afterwards, 0.75 in the sheet at the play, and 0 for disabled fog. A mirror that kept the
// recorded value would show 0.5, and one that ignored the play would show 0.125.
TEST_F(GfxThreadedDisplayList, TheFogMirrorFollowsWhatAListDid)
{
    const int density = GetFastPropertyNameID("_DisplayListFogDensity");
    struct Case
    {
        const char* name;
        void (*record)(GfxDeviceClient& client, int density);
        int mode;           // the mirror's fog mode after a play
        float densityAfter; // and its density
    };
    const Case cases[] = {
        {"patched density",
         [](GfxDeviceClient& c, int id) {
             ShaderFloatValue value;
             value.nameID = id;
             ShaderVectorValue color;
             // Only the density refers to a property here. The two literals stay fixed, and the
             // colour is a default value without a name.
             c.RecordEnableFog(kFogExp, Literal(0.0f), Literal(10.0f), value, color, nullptr);
         },
         kFogExp, 0.75f},
        {"no fog",
         [](GfxDeviceClient& c, int) {
             // A list that does not touch fog must leave the mirror as the direct EnableFog set
             // it: linear, with density 0.125.
             const float color[4] = {1, 1, 1, 1};
             c.SetColor(color);
         },
         kFogLinear, 0.125f},
        {"fog disabled", [](GfxDeviceClient& c, int) { c.DisableFog(); }, kFogDisabled, 0.0f},
    };
    for (const ClientMode& mode : {kThreadedClient, kNonThreadedClient})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(mode.name) + " " + c.name);
            Start(mode.flags);
            Tintscript::GetGlobalPropertySheet().SetFloat(density, 0.5f);
            ASSERT_TRUE(client->BeginRecording());
            c.record(*client, density);
            ThreadedDisplayList* list = nullptr;
            ASSERT_TRUE(client->EndRecording(&list));
            // Something else set the fog since.
            GfxFogParams other;
            other.mode = kFogLinear;
            other.density = 0.125f;
            client->EnableFog(other);
            Tintscript::GetGlobalPropertySheet().SetFloat(density, 0.75f);
            list->Call();
            // Checked before Sync on purpose: the mirror belongs to the client and has to be right
            // as soon as Call returns, whether or not the worker has reached the list.
            EXPECT_EQ(client->GetFogRecord().mode, c.mode);
            EXPECT_EQ(client->GetFogRecord().density, c.densityAfter);
            Sync();
            list->Release();
            Stop();
        }
}

TEST_F(GfxThreadedDisplayList, AListWithoutProgramsLeavesTheActiveKindsAlone)
{
    Start(kThreadedClient.flags);
    // Entries 1 and 2 are the active ones, and they must still be active after the play. A list
    // that overwrote the mirror without having set programs would clear them.
    const bool active[kShaderTypeCount] = {false, true, true, false, false, false};
    client->SetShadersActive(active);
    ASSERT_TRUE(client->BeginRecording());
    client->SetViewport(0, 0, 1, 1);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list));
    EXPECT_FALSE(list->HasSetShaders());
    list->Call();
    EXPECT_TRUE(client->IsShaderActive(kShaderVertex));
    EXPECT_TRUE(client->IsShaderActive(kShaderFragment));
    Sync();
    list->Release();
}

// Reads the ring backwards from its published end. The pointer must lie directly before the clear,
// so patch values written after it would shift the layout and fail the test.
TEST_F(GfxThreadedDisplayList, AListWithoutPatchesIsCalledByItsAddressAlone)
{
    Start(kSteppedClient.flags, 1 << 16);
    ASSERT_TRUE(client->BeginRecording());
    client->SetViewport(0, 0, 1, 1);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list));
    // The play of EndRecording, then one of ours; a clear submits both.
    list->Call();
    const float color[4] = {0, 0, 0, 0};
    client->Clear(kGfxClearColor, color, 1.0f, 0);
    // The clear takes 32 bytes: 4 for the id, 4 for the flags, 16 for the colour and 4 for each of
    // the last two arguments.
    const uint32_t clearAt = PublishedEnd() - 32;
    EXPECT_EQ(RingValue<int32_t>(clearAt), WorkerCommand::Clear);
    const uint32_t pointerAt = clearAt - uint32_t(sizeof(void*));
    EXPECT_EQ(RingValue<const void*>(pointerAt), static_cast<const void*>(list));
    // The pointer is aligned to its own size but the id only to 4, so padding may lie between
    // them. With 8-byte pointers, an id at 8 puts the pointer at 16, 8 bytes on; an id at 12 also
    // puts it at 16, 4 bytes on.
    const uint32_t idAt = RingValue<int32_t>(pointerAt - 4) == WorkerCommand::CallDisplayList ? pointerAt - 4 : pointerAt - 8;
    EXPECT_EQ(RingValue<int32_t>(idAt), WorkerCommand::CallDisplayList);
    Sync();
    EXPECT_EQ(real->Count("SetViewport"), 2);
    list->Release();
}

// A matrix property the global sheet lacks, or holds fewer than 16 floats of,
// plays as the identity; through the stream and in place alike.
TEST_F(GfxThreadedDisplayList, AMissingMatrixPlaysAsIdentity)
{
    Start(kNonThreadedClient.flags);
    const int property = GetFastPropertyNameID("_DisplayListMatrix");
    // The 2s differ from the identity as well as from the 3s in the sheet, so an element that was
    // not patched shows up in the comparison.
    const float recorded[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    const Matrix4x4f identity;
    struct Case
    {
        const char* name;
        int floats; // held by the global sheet (0: none)
    };
    for (const Case& c : {Case{"missing", 0}, Case{"too short", 8}, Case{"held", 16}})
    {
        SCOPED_TRACE(c.name);
        Tintscript::GetGlobalPropertySheet().Clear();
        std::vector<float> held(size_t(c.floats), 3.0f);
        // Skipped for zero floats, so that the property is really absent from the sheet and not
        // present with an empty array.
        if (c.floats > 0)
            Tintscript::GetGlobalPropertySheet().SetArray(property, c.floats, held.data());
        const float* expected = c.floats >= 16 ? held.data() : identity.GetPtr();

        // Through the stream: the writer's values, read into the list's bytes.
        DisplayListContext context;
        context.stream.Create(StreamRingBuffer::kModeGrowable, 0);
        // The matrix goes in first and so fills bytes 0 to 63 of the list's data, the range
        // compared below. The end command follows it.
        CommandStream::WriteBytes(context.stream, recorded, sizeof(recorded));
        CommandStream::Write<int32_t>(context.stream, WorkerCommand::EndDisplayList);
        context.patchInfo.arrays.push_back(ShaderPropertyTracker::Entry{property, nullptr, 0});
        ThreadedDisplayList* list =
            new ThreadedDisplayList(*client, context.stream.GetBuffer(), context.stream.GetCurrentSize(), context);
        StreamRingBuffer values;
        values.Create(StreamRingBuffer::kModeGrowable, 0);
        list->WritePatchValues(values);
        StreamRingBuffer reader;
        // The reader covers exactly the bytes WritePatchValues produced. ReadPatchValues must
        // therefore take them in the same order and sizes, or the values no longer match their
        // patches.
        reader.CreateReadOnly(values.GetBuffer(), values.GetCurrentSize());
        CommandStream::Reader read(reader);
        list->ReadPatchValues(read);
        EXPECT_FALSE(read.Failed());
        EXPECT_EQ(std::memcmp(list->GetData(), expected, 64), 0);
        list->Release();

        // In place.
        PatchedData data;
        // Starts again from the recorded 2s, so the result of the stream path cannot hide a patch
        // that was not applied here.
        data.bytes.assign(reinterpret_cast<const uint8_t*>(recorded), reinterpret_cast<const uint8_t*>(recorded) + 64);
        data.patches.matrixPatches.push_back(ValuePatch{property, 0});
        ThreadedDisplayList::ApplyPatches(data);
        EXPECT_EQ(std::memcmp(data.bytes.data(), expected, 64), 0);
    }
}
