// Property lookups (pass sheet, global sheet, builtin block), the packed value
// buffer of program parameters with its dependency tracking, the fixed-function
// value helpers and state appliers, and indirect procedural draws.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Puts a recording device in place as the current one and empties the global property sheet around
// each test. Both are process-wide, so values left behind would otherwise change how a later test
// resolves its names. Tests read the packed output through Float and Word and the device traffic
// through the recorded calls.
class PropertySheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = new RecordingGfxDevice();
        SetGfxDevice(device);
        Tintscript::GetGlobalPropertySheet().Clear();
    }
    void TearDown() override
    {
        Tintscript::GetGlobalPropertySheet().Clear();
        // The current device is cleared before the object is deleted, so the global pointer does
        // not outlive it.
        SetGfxDevice(nullptr);
        delete device;
    }
    static int ID(const char* name) { return GetFastPropertyNameID(name); }
    // The index counts 4-byte words from p, not bytes. Copying with memcpy avoids alignment and
    // aliasing trouble when reading a float out of a byte buffer.
    static float Float(const uint8_t* p, int index)
    {
        float f;
        std::memcpy(&f, p + index * 4, 4);
        return f;
    }
    // Same indexing as Float, for the integer words such as array counts and buffer IDs.
    static int32_t Word(const uint8_t* p, int index)
    {
        int32_t w;
        std::memcpy(&w, p + index * 4, 4);
        return w;
    }
    // Owned by the fixture: created in SetUp and deleted in TearDown.
    RecordingGfxDevice* device = nullptr;
};
}

TEST_F(PropertySheetTest, LookupsPreferThePassSheetThenGlobalThenBuiltin)
{
    Tintscript::PropertySheet pass;
    pass.SetVector(ID("_Local"), Vector4f(1, 2, 3, 4));
    // The same name is set in both sheets with different values, so the first case proves that the
    // pass sheet wins.
    Tintscript::GetGlobalPropertySheet().SetVector(ID("_Local"), Vector4f(9, 9, 9, 9));
    Tintscript::GetGlobalPropertySheet().SetFloat(ID("_Shared"), 5.0f);
    const int lightColor = ID("norva_LightColor0");
    // A builtin name's ID carries marker bits at the top. The mask strips them and leaves the
    // index into the device's builtin values.
    device->GetBuiltinParamValues().GetVector(int(uint32_t(lightColor) & kShaderPropBuiltinIndexMask)) = Vector4f(0.5f, 0, 0, 1);

    struct Case
    {
        int nameID;
        Tintscript::PropertySource source;
        float x;
    };
    // A valid name that is set nowhere reports kSourceMissing, while the ID -1, meaning no name at
    // all, reports kSourceNone. Both give zero, so the source is the way to tell them apart.
    const Case cases[] = {
        {ID("_Local"), Tintscript::kSourceLocal, 1.0f},
        {lightColor, Tintscript::kSourceBuiltin, 0.5f},
        {ID("_NotSetAnywhere"), Tintscript::kSourceMissing, 0.0f},
        {-1, Tintscript::kSourceNone, 0.0f},
    };
    for (const Case& c : cases)
    {
        Tintscript::PropertySource source;
        EXPECT_EQ(Tintscript::ResolveVectorProperty(&pass, c.nameID, &source).x, c.x);
        EXPECT_EQ(source, c.source);
    }
    Tintscript::PropertySource source;
    EXPECT_EQ(Tintscript::ResolveFloatProperty(&pass, ID("_Shared"), &source), 5.0f);
    EXPECT_EQ(source, Tintscript::kSourceGlobal);
    // A null pass sheet is accepted, and the lookup goes straight on to the global one.
    EXPECT_EQ(Tintscript::ResolveFloatProperty(nullptr, ID("_Shared"), &source), 5.0f);
}

TEST_F(PropertySheetTest, PackedValuesFollowNameOrderSizesAndTracking)
{
    GpuProgramParameters params;
    // Added in reverse name-ID order: written in ascending order after sorting.
    const int tint = ID("_PackTint"), scale = ID("_PackScale"), matrix = ID("_PackMatrix");
    // The sorting checks below rest on this order. IDs ascend in order of first use, so it holds
    // as long as nothing registers _PackScale earlier.
    ASSERT_LT(tint, scale);
    params.AddVectorParam("_PackScale", 0, 1, 1, -1, nullptr);
    params.AddVectorParam("_PackTint", 0, 0, 4, -1, nullptr);
    params.AddMatrixParam("_PackMatrix", 0, 2, 4, 4, -1, nullptr);
    params.AddTextureParam(0, -1, "_PackTex", 2, nullptr);
    params.AddBufferParam(3, "_PackBuffer", nullptr);
    // A vector parameter takes 16 bytes even with one component. The matrix takes a 4-byte count
    // word plus 64 bytes of floats, the texture 80 and the buffer ID 4. That makes 184 bytes:
    // loose values from 0, the texture at 100 and the buffer at 180.
    EXPECT_EQ(params.GetValuesSize(), 16 + 16 + 68 + 80 + 4);

    Tintscript::PropertySheet pass;
    pass.SetVector(tint, Vector4f(1, 2, 3, 4));
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    // The matrix is set as a 16-float array in the global sheet, so it resolves from there and
    // must show up in the tracker. Element i holds i, which makes a shifted copy visible.
    Tintscript::GetGlobalPropertySheet().SetArray(matrix, 16, m);
    pass.SetTextureFromHandle(ID("_PackTex"), 42, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    pass.SetBuffer(ID("_PackBuffer"), 7);

    // The eight spare bytes keep the fill 0xEE unless the packing writes past its declared size.
    std::vector<uint8_t> buffer(size_t(params.GetValuesSize()) + 8, 0xEE);
    ShaderPropertyTracker tracker;
    uint8_t* end = params.PrepareValues(&pass, buffer.data(), buffer.data(), &tracker);
    EXPECT_EQ(end - buffer.data(), params.GetValuesSize());
    EXPECT_EQ(buffer[size_t(params.GetValuesSize())], 0xEE);

    // Order by name ID among the loose values: tint, scale, matrix (IDs ascend in first-use order).
    EXPECT_EQ(Float(buffer.data(), 0), 1.0f);
    EXPECT_EQ(Float(buffer.data(), 3), 4.0f);
    EXPECT_EQ(Float(buffer.data(), 4), 0.0f); // _PackScale missing: (0, 0, 0, 0)
    EXPECT_EQ(Word(buffer.data(), 8), 16);    // matrix count word
    // The matrix floats start at word 9, after the count in word 8, so this is element 5.
    EXPECT_EQ(Float(buffer.data(), 9 + 5), 5.0f);
    TexEnvBinding binding;
    // Byte 100 is 32 for the two vectors plus 68 for the matrix. The binding is copied out because
    // the byte buffer gives no alignment promise at that offset.
    std::memcpy(&binding, buffer.data() + 100, sizeof(binding));
    EXPECT_EQ(binding.textureID, 42);
    // The low four bits carry the 2 given to AddTextureParam.
    EXPECT_EQ(binding.flags & 15, 2);
    // Word 45 is byte 180, right behind the texture.
    EXPECT_EQ(Word(buffer.data(), 45), 7);

    // Tracked: the missing float, the global matrix (past its count word); not the pass values.
    ASSERT_EQ(tracker.floats.size(), 1u);
    EXPECT_EQ(tracker.floats[0].nameID, scale);
    // A value found nowhere is tracked with a null source. Its offset of 16 is the second vector
    // slot, and it is listed among the floats because the parameter has one component.
    EXPECT_EQ(tracker.floats[0].source, nullptr);
    EXPECT_EQ(tracker.floats[0].offset, 16);
    ASSERT_EQ(tracker.arrays.size(), 1u);
    // The tracked offset points at the first matrix float: 32 for the start of the slot plus 4 for
    // the count word.
    EXPECT_EQ(tracker.arrays[0].offset, 36);
    EXPECT_TRUE(tracker.vectors.empty());
    EXPECT_TRUE(tracker.textures.empty());
    EXPECT_TRUE(tracker.buffers.empty());
}

TEST_F(PropertySheetTest, ValueHelpersWriteLiteralsOrPropertiesPerComponent)
{
    Tintscript::PropertySheet pass;
    pass.SetFloat(ID("_Green"), 0.5f);
    pass.SetVector(ID("_WholeColor"), Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    // The four components mix two literals, a name in the pass sheet and a name in the global
    // sheet. A name on the value itself, as in the second one below, replaces all four at once.
    ShaderVectorValue perComponent;
    perComponent.components[0].constant = 1.0f;
    perComponent.components[1].nameID = ID("_Green");
    perComponent.components[2].nameID = ID("_GlobalBlue");
    perComponent.components[3].constant = 1.0f;
    Tintscript::GetGlobalPropertySheet().SetFloat(ID("_GlobalBlue"), 0.25f);

    float out[8] = {};
    ShaderPropertyTracker tracker;
    WriteVectorValue(&tracker, perComponent, out, out, &pass);
    ShaderVectorValue whole;
    whole.nameID = ID("_WholeColor");
    // The third argument is where to write and the fourth is the base that tracked offsets are
    // measured from. They differ here because the second vector goes four floats into the array.
    WriteVectorValue(&tracker, whole, out + 4, out, &pass);
    EXPECT_EQ(std::vector<float>(out, out + 8), (std::vector<float>{1, 0.5f, 0.25f, 1, 0.1f, 0.2f, 0.3f, 0.4f}));
    ASSERT_EQ(tracker.floats.size(), 1u); // only the global component
    // Blue is component 2, so its offset is 2 * 4 = 8 bytes. Green and the whole colour came from
    // the pass sheet and are not tracked.
    EXPECT_EQ(tracker.floats[0].offset, 8);

    TexEnvBinding binding;
    // A texture that resolves nowhere returns false but is still tracked, just like the missing
    // float in packed values.
    EXPECT_FALSE(WriteTextureValue(&tracker, ID("_NoSuchTexture"), 1, &binding, &binding, &pass));
    ASSERT_EQ(tracker.textures.size(), 1u);

    // The state appliers resolve the same way and reach the device.
    device->calls.clear();
    ApplyDeviceColor(perComponent, &pass);
    ShaderFloatValue shininess;
    shininess.nameID = ID("_Green");
    // The recorded arguments begin with the first component of the first two vectors, 0.1 and 1.0,
    // and the shininess sits at index 4. The 0.1 is compared with a tolerance because it was a
    // float widened to double.
    ApplyDeviceFixedFunctionMaterial(whole, perComponent, whole, perComponent, shininess, &pass);
    ShaderFloatValue density, start, end;
    density.constant = 0.75f;
    end.constant = 10.0f;
    // Density and end are literals, while start keeps its default. They are recorded after the
    // mode, so density is argument 1 and end is argument 3.
    ApplyDeviceFog(kFogExp, whole, density, start, end, &pass);
    ASSERT_EQ(device->calls.size(), 3u);
    EXPECT_EQ(device->calls[0].args, (std::vector<double>{1, 0.5, 0.25, 1}));
    EXPECT_NEAR(device->calls[1].args[0], 0.1, 1e-6);
    EXPECT_EQ(device->calls[1].args[1], 1.0);
    EXPECT_EQ(device->calls[1].args[4], 0.5);
    EXPECT_EQ(device->calls[2].name, "EnableFog");
    EXPECT_EQ(device->calls[2].args[1], 0.75);
    EXPECT_EQ(device->calls[2].args[3], 10.0);
}

TEST_F(PropertySheetTest, IndirectProceduralDrawsNeedComputeInstancingAndABuffer)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are shared by the whole process and are edited through a reference, so the
    // original values are copied here and put back after the last case.
    const GraphicsCaps saved = caps;
    struct Case
    {
        bool compute, instancing;
        ComputeBufferID buffer;
        const char* error;
    };
    // Compute shaders and instancing are both required: lacking either gives the same error even
    // with a valid buffer. Buffer 0 counts as invalid once the capabilities are there.
    const Case cases[] = {
        {false, true, 3, "Can't do indirect Graphics.DrawProcedural"},
        {true, false, 3, "Can't do indirect Graphics.DrawProcedural"},
        {true, true, 0, "Graphics.DrawProcedural with invalid buffer"},
        {true, true, 3, nullptr},
    };
    for (const Case& c : cases)
    {
        caps.hasComputeShaders = c.compute;
        caps.hasInstancing = c.instancing;
        device->calls.clear();
        // Calls and frame statistics start from zero in every case, so the counters below reflect
        // a single draw.
        device->ResetFrameStats();
        LogCapture log;
        DrawProceduralIndirect(kPrimitiveTriangles, c.buffer, 12);
        if (c.error)
        {
            EXPECT_TRUE(log.Contains(c.error));
            // A refused draw must not reach the device.
            EXPECT_TRUE(device->calls.empty());
        }
        else
        {
            ASSERT_EQ(device->calls.size(), 1u);
            EXPECT_EQ(device->calls[0].args, (std::vector<double>{kPrimitiveTriangles, 3, 12}));
            // The real vertex and instance counts sit in the argument buffer, so an indirect draw
            // adds just 1 to each counter in this range.
            for (int counter = GfxDeviceStats::kDrawCalls; counter <= GfxDeviceStats::kIndices; ++counter)
                EXPECT_EQ(device->GetFrameStats().GetCounter(GfxDeviceStats::Counter(counter)), 1);
        }
    }
    caps = saved;
}

TEST_F(PropertySheetTest, BoundValuesMatchFullResolutionWhileTheSheetsChange)
{
    GpuProgramParameters params;
    params.AddVectorParam("_BindLocal", 0, 0, 4, -1, nullptr);
    params.AddVectorParam("_BindShared", 0, 1, 1, -1, nullptr);
    params.AddVectorParam("norva_LightColor0", 0, 2, 4, -1, nullptr);
    params.AddVectorParam("_BindMissing", 0, 3, 4, -1, nullptr);
    params.AddMatrixParam("_BindMatrix", 0, 4, 4, 4, -1, nullptr);
    params.AddTextureParam(0, -1, "_BindTex", 2, nullptr);
    // Index of the light colour in the builtin block, used below to change the value directly
    // behind the bindings.
    const int light = int(uint32_t(ID("norva_LightColor0")) & kShaderPropBuiltinIndexMask);

    Tintscript::PropertySheet pass;
    pass.SetVector(ID("_BindLocal"), Vector4f(1, 2, 3, 4));
    Tintscript::GetGlobalPropertySheet().SetFloat(ID("_BindShared"), 5.0f);
    device->GetBuiltinParamValues().GetVector(light) = Vector4f(0.5f, 0, 0, 1);

    // Loose values by name ID: local, shared, missing, the matrix (count word and
    // 16 floats), then the builtin vector (its ID carries the top bits).
    const int kLocal = 0, kShared = 4, kMissing = 8, kLight = 29;
    // Each step: the bound buffer is byte for byte the fully resolved one.
    const auto expectBoundMatches = [&](const char* step) {
        // The size is read again at every step, because the last step adds a parameter and makes
        // the buffer larger.
        const size_t size = size_t(params.GetValuesSize());
        // The two buffers start with different fills, 0 and 0xEE. A byte that PrepareValuesBound
        // leaves unwritten therefore differs from the resolved one unless that happens to be 0xEE.
        std::vector<uint8_t> resolved(size, 0), bound(size, 0xEE);
        // A null tracker is allowed; the values are resolved without recording dependencies.
        params.PrepareValues(&pass, resolved.data(), resolved.data(), nullptr);
        EXPECT_EQ(params.PrepareValuesBound(&pass, bound.data()) - bound.data(), params.GetValuesSize()) << step;
        EXPECT_EQ(resolved, bound) << step;
        return bound;
    };
    std::vector<uint8_t> out = expectBoundMatches("first");
    EXPECT_EQ(Float(out.data(), kShared), 5.0f);
    EXPECT_EQ(Float(out.data(), kLight), 0.5f);

    // All three sources change here without gaining a name. A binding may remember where a value
    // lives, but it has to read the contents afresh on each call.
    pass.SetVector(ID("_BindLocal"), Vector4f(6, 7, 8, 9)); // in place
    Tintscript::GetGlobalPropertySheet().SetFloat(ID("_BindShared"), 10.0f);
    device->GetBuiltinParamValues().GetVector(light) = Vector4f(0.25f, 0, 0, 1);
    out = expectBoundMatches("values changed in place");
    EXPECT_EQ(Float(out.data(), kLocal), 6.0f);
    EXPECT_EQ(Float(out.data(), kShared), 10.0f);
    EXPECT_EQ(Float(out.data(), kLight), 0.25f);

    // _BindShared was bound to the global sheet. Once the pass sheet has the name too, the binding
    // must move there and give 11 instead of 10; _BindMissing likewise goes from zero to a real
    // value.
    pass.SetFloat(ID("_BindShared"), 11.0f); // the drawn sheet gains the name
    pass.SetVector(ID("_BindMissing"), Vector4f(3, 3, 3, 3));
    out = expectBoundMatches("names added to the drawn sheet");
    EXPECT_EQ(Float(out.data(), kShared), 11.0f);
    EXPECT_EQ(Float(out.data(), kMissing), 3.0f);

    Tintscript::PropertySheet other; // another sheet keeps a binding of its own
    other.SetVector(ID("_BindLocal"), Vector4f(-1, -1, -1, -1));
    std::vector<uint8_t> otherOut(size_t(params.GetValuesSize()));
    // The other sheet lacks _BindShared, so it gets the global 10 and not the 11 held by the first
    // sheet. Switching between sheets must not reuse the other one's locations.
    params.PrepareValuesBound(&other, otherOut.data());
    EXPECT_EQ(Float(otherOut.data(), kLocal), -1.0f);
    EXPECT_EQ(Float(otherOut.data(), kShared), 10.0f);

    // Emptying the pass sheet takes away the sources bound in it. The local value drops to zero,
    // and the shared one falls back to the global sheet with its new value of 12.
    pass.Clear();
    Tintscript::GetGlobalPropertySheet().SetFloat(ID("_BindShared"), 12.0f);
    out = expectBoundMatches("drawn sheet emptied");
    EXPECT_EQ(Float(out.data(), kLocal), 0.0f);
    EXPECT_EQ(Float(out.data(), kShared), 12.0f);
    // With both sheets empty the shared value has no source left and must read as zero, not as the
    // last value seen.
    Tintscript::GetGlobalPropertySheet().Clear();
    out = expectBoundMatches("global sheet emptied");
    EXPECT_EQ(Float(out.data(), kShared), 0.0f);

    RecordingGfxDevice replacement; // a new builtin block
    replacement.GetBuiltinParamValues().GetVector(light) = Vector4f(0.75f, 0, 0, 1);
    // The builtin values belong to the device, so a new current device means a new block. Reading
    // 0.25 here would mean the binding still points into the old one.
    SetGfxDevice(&replacement);
    out = expectBoundMatches("new device");
    EXPECT_EQ(Float(out.data(), kLight), 0.75f);
    // The fixture's device goes back in before the local replacement is destroyed at the end of
    // the test.
    SetGfxDevice(device);

    // A new parameter enlarges the buffer by 16 bytes, so bindings made for the old list no longer
    // fit and must be rebuilt.
    params.AddVectorParam("_BindLate", 0, 5, 4, -1, nullptr); // the list changes
    pass.SetVector(ID("_BindLate"), Vector4f(2, 2, 2, 2));
    expectBoundMatches("parameter added");
}

TEST_F(PropertySheetTest, SheetsFindEveryNameThroughGrowthCopiesAndClearing)
{
    Tintscript::PropertySheet sheet;
    std::vector<int> ids;
    // A hundred names force the sheet to grow repeatedly. Each ID is set both as a vector and as a
    // float, half a unit apart, so a lookup that mixes up the two kinds returns a wrong number.
    for (int i = 0; i < 100; ++i)
    {
        ids.push_back(ID(("_Grow" + std::to_string(i)).c_str()));
        sheet.SetVector(ids.back(), Vector4f(float(i), 0, 0, 0));
        sheet.SetFloat(ids.back(), float(i) + 0.5f);
    }
    // The layout number stands for the set of names held. It must stay the same when a value is
    // overwritten and change when a name is added, which lets a holder of value locations notice
    // that they may be stale.
    const uint64_t layout = sheet.GetLayout();
    sheet.SetVector(ids[3], Vector4f(-3, 0, 0, 0)); // no new name: same layout
    EXPECT_EQ(sheet.GetLayout(), layout);
    // Setting one component of an unknown vector creates the name. Component 1 is y, which is read
    // back further down.
    sheet.SetVectorComponent(ID("_GrowNew"), 1, 2.0f);
    EXPECT_NE(sheet.GetLayout(), layout);

    Tintscript::PropertySheet copy(sheet);
    // A copy has storage of its own, so it needs a layout number of its own even though the names
    // are the same.
    EXPECT_NE(copy.GetLayout(), sheet.GetLayout());
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_NE(sheet.FindVector(ids[size_t(i)]), nullptr) << i;
        // Entry 3 was overwritten with -3 after the growth; the others still hold their index.
        EXPECT_EQ(sheet.FindVector(ids[size_t(i)])->x, i == 3 ? -3.0f : float(i));
        EXPECT_EQ(*sheet.FindFloat(ids[size_t(i)]), float(i) + 0.5f);
        ASSERT_NE(copy.FindVector(ids[size_t(i)]), nullptr) << i;
        // Different addresses prove that the copy does not share values with the original.
        EXPECT_NE(copy.FindVector(ids[size_t(i)]), sheet.FindVector(ids[size_t(i)]));
        EXPECT_EQ(*copy.FindFloat(ids[size_t(i)]), float(i) + 0.5f);
    }
    EXPECT_EQ(sheet.FindVector(ID("_GrowNew"))->y, 2.0f);
    EXPECT_EQ(sheet.FindVector(ID("_GrowAbsent")), nullptr);
    sheet.Clear();
    for (int id : ids)
        EXPECT_EQ(sheet.FindVector(id), nullptr);
    // The sheet must be usable again after clearing: a name it held before can be added and found
    // anew.
    sheet.SetFloat(ids[0], 1.0f);
    EXPECT_EQ(*sheet.FindFloat(ids[0]), 1.0f);
}
