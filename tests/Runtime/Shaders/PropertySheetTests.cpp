// Property sheets: companion vectors of textures (in the sheet or the device's
// builtin slots), placements, arrays, copies, interpolation; texture environments
// and the value lookups through the sheets and the device's builtin values.
#include <gtest/gtest.h>

#include "tests/Runtime/Shaders/ShaderTestSupport.h"

namespace
{
// Each test gets a fresh recording device, installed as the current one, and starts with an empty
// global sheet. Both are process-wide state that the property lookups read, so values left by one
// test would otherwise change the results of the next.
class SheetTest : public ::testing::Test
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
        // The current device pointer is withdrawn before the delete, so it does not name freed
        // memory.
        SetGfxDevice(nullptr);
        delete device;
    }
    RecordingGfxDevice* device = nullptr;
};
}

TEST_F(SheetTest, SetTextureMakesCompanionVectorsInTheSheetOrTheBuiltinSlot)
{
    Tintscript::PropertySheet sheet;
    FakeTexture texture(7, kTexDim2D, 64, 32);
    sheet.SetTexture(PropertyID("_MainTex"), &texture);
    // The _ST vector holds scale x, scale y, offset x, offset y; a fresh binding starts at scale 1
    // and offset 0.
    EXPECT_EQ(sheet.GetVector(PropertyID("_MainTex_ST")), Vector4f(1, 1, 0, 0));
    // Texel data is (1/width, 1/height, width, height), here for a 64 by 32 texture.
    EXPECT_EQ(sheet.GetVector(PropertyID("_MainTex_TexelSize")), Vector4f(1.0f / 64, 1.0f / 32, 64, 32));
    EXPECT_EQ(sheet.GetTexEnv(PropertyID("_MainTex"))->GetTextureHandle(), 7);

    // "bump_TexelSize" is a builtin vector: the device's slot takes the texel data.
    const int bump = PropertyID("bump");
    int slot = -1;
    // An assertion rather than an expectation, because slot would stay -1 on failure and then
    // index the device's vectors below.
    ASSERT_TRUE(IsBuiltinVectorParamName("bump_TexelSize", slot));
    sheet.SetTexture(bump, &texture);
    EXPECT_EQ(device->GetBuiltinParamValues().GetVector(slot), Vector4f(1.0f / 64, 1.0f / 32, 64, 32));
    // The texel vector went to the device instead of the sheet, while "bump_ST" stays in the
    // sheet.
    EXPECT_EQ(sheet.FindVector(PropertyID("bump_TexelSize")), nullptr);
    EXPECT_EQ(sheet.GetVector(PropertyID("bump_ST")), Vector4f(1, 1, 0, 0));

    // Unbinding leaves unit texel data and the default texture.
    sheet.SetTexture(PropertyID("_MainTex"), nullptr);
    EXPECT_EQ(sheet.GetVector(PropertyID("_MainTex_TexelSize")), Vector4f(1, 1, 1, 1));
    EXPECT_TRUE(texture.users.size() == 1u); // only "bump" is still bound to it
}

TEST_F(SheetTest, DimensionMismatchIsReportedAndTheTextureStaysBound)
{
    Tintscript::PropertySheet sheet;
    Tintscript::TextureDefault declared;
    declared.dimension = kTexDim2D;
    const int nameID = PropertyID("_Env");
    // The sheet takes over the new environment; the test does not delete it.
    sheet.AddTexEnv(nameID, new Tintscript::TexEnv(declared));
    FakeTexture cube(3, kTexDimCube, 16, 16);
    LogCapture log;
    sheet.SetTexture(nameID, &cube);
    // Two separate messages are expected. This text has a colon straight after "property", so the
    // one naming '_Env' cannot satisfy it.
    EXPECT_TRUE(log.Contains("Error assigning cubemap texture to 2D texture property: Dimensions must match"));
    EXPECT_TRUE(log.Contains("Error assigning cubemap texture to 2D texture property '_Env': Dimensions must match"));
    EXPECT_EQ(sheet.GetTexEnv(nameID)->GetTextureHandle(), 3);
    // The bound dimension follows the texture, not the declaration, which stays 2D.
    EXPECT_EQ(sheet.GetTexEnv(nameID)->GetBoundDimension(), kTexDimCube);
}

TEST_F(SheetTest, PlacementFollowsTheTexturesOwnScale)
{
    Tintscript::PropertySheet sheet;
    FakeTexture texture(5, kTexDim2D, 8, 8);
    texture.uvScaleX = 0.5f;
    const int nameID = PropertyID("_Placed");
    sheet.SetTexture(nameID, &texture);
    sheet.SetTextureOffset(nameID, 0.25f, 0.75f);
    sheet.SetTextureScale(nameID, 2.0f, 3.0f);
    // The texture's own scale multiplies the scale but not the offset: x is 2 * 0.5 = 1, y is 3 *
    // 1 = 3, and 0.25 and 0.75 pass unchanged.
    EXPECT_EQ(sheet.GetVector(PropertyID("_Placed_ST")), Vector4f(1.0f, 3.0f, 0.25f, 0.75f));
    // Components are numbered in _ST order, so 1 is scale y and 2 is offset x. The value given is
    // the one before the texture's scale is applied.
    sheet.SetTexturePlacementComponent(nameID, 1, 4.0f);
    sheet.SetTexturePlacementComponent(nameID, 2, 0.5f);
    EXPECT_EQ(sheet.GetVector(PropertyID("_Placed_ST")), Vector4f(1.0f, 4.0f, 0.5f, 0.75f));
    // A new coordinate scale from the texture reaches the vector.
    texture.users[0]->SetTexelScale(1.0f, 0.5f);
    // The sheet's own scale is still (2, 4), so the new texture scale gives 2 * 1 = 2 and 4 * 0.5
    // = 2. Scaling the stored vector (1, 4) again would have given x = 1.
    EXPECT_EQ(sheet.GetVector(PropertyID("_Placed_ST")), Vector4f(2.0f, 2.0f, 0.5f, 0.75f));
}

TEST_F(SheetTest, ArraysReuseTheirRunUntilTheyGrow)
{
    Tintscript::PropertySheet sheet;
    float values[20];
    for (int i = 0; i < 20; ++i)
        values[i] = float(i);
    const int a = PropertyID("_ArrayA"), b = PropertyID("_ArrayB");
    sheet.SetArray(a, 16, values);
    sheet.SetArray(b, 4, values);
    // The same length again, with the data shifted by one float, so a first element of 1 proves
    // that the run was overwritten in place.
    sheet.SetArray(a, 16, values + 1);
    EXPECT_EQ(sheet.GetArrays().at(a).offset, 0);
    int count = 0;
    EXPECT_EQ(sheet.GetArray(a, count)[0], 1.0f);
    EXPECT_EQ(count, 16);
    // Growing in place would run over the second array, which occupies floats 16 to 19, so the
    // longer run goes to the end of the storage.
    sheet.SetArray(a, 20, values);
    EXPECT_EQ(sheet.GetArrays().at(a).offset, 20); // after the 16 and the 4
    EXPECT_EQ(sheet.GetArray(a, count)[19], 19.0f);
    EXPECT_EQ(count, 20);
    // A missing array is told by the null pointer alone; the count must not be read as its length.
    EXPECT_EQ(sheet.GetArray(PropertyID("_NoArray"), count), nullptr);
    EXPECT_EQ(count, 20); // left as it was
}

TEST_F(SheetTest, ComponentsLerpAndPresence)
{
    Tintscript::PropertySheet sheet;
    const int v = PropertyID("_Comp");
    // A component set on an absent vector creates it with the other components at zero.
    sheet.SetVectorComponent(v, 2, 5.0f);
    EXPECT_EQ(sheet.GetVector(v), Vector4f(0, 0, 5, 0));
    sheet.SetVectorComponent(v, 0, 1.0f);
    EXPECT_EQ(sheet.GetVector(v), Vector4f(1, 0, 5, 0));

    Tintscript::PropertySheet start, end;
    const int f = PropertyID("_LerpF"), onlyEnd = PropertyID("_OnlyEnd");
    start.SetFloat(f, 4.0f);
    start.SetVector(v, Vector4f(4, 8, 0, 0));
    end.SetVector(v, Vector4f(8, 0, 4, 0));
    end.SetFloat(onlyEnd, 1.0f);
    // Start decides which properties are blended. The float is absent from end and counts as 0
    // there: 4 * 0.75 = 3. The vector gives 4 + 4 * 0.25 = 5, 8 - 8 * 0.25 = 6 and 0 + 4 * 0.25 =
    // 1.
    sheet.LerpFrom(start, end, 0.25f);
    EXPECT_EQ(sheet.GetFloat(f), 3.0f);
    EXPECT_EQ(sheet.GetVector(v), Vector4f(5, 6, 1, 0));
    EXPECT_FALSE(sheet.HasProperty(onlyEnd));

    EXPECT_FALSE(sheet.HasProperty(PropertyID("_Colour")));
    sheet.MarkColorProperty(PropertyID("_Colour"));
    // Marking a property as a colour gives it no value, so it still does not count as present.
    EXPECT_FALSE(sheet.HasProperty(PropertyID("_Colour")));
    sheet.SetBuffer(PropertyID("_Buf"), 9);
    EXPECT_TRUE(sheet.HasProperty(PropertyID("_Buf")));
    EXPECT_EQ(sheet.GetBuffer(PropertyID("_Buf")), 9);
}

TEST_F(SheetTest, CopiesOwnTheirEnvironmentsAndVectors)
{
    Tintscript::PropertySheet source;
    FakeTexture texture(11, kTexDim2D, 4, 4);
    const int nameID = PropertyID("_CopyTex");
    source.SetTexture(nameID, &texture);
    source.SetTextureScale(nameID, 2.0f, 2.0f);
    Tintscript::PropertySheet copy(source);
    EXPECT_NE(copy.GetTexEnv(nameID), source.GetTexEnv(nameID));
    EXPECT_EQ(copy.GetTexEnv(nameID)->GetTextureHandle(), 11);
    EXPECT_EQ(copy.GetVector(PropertyID("_CopyTex_ST")), Vector4f(2, 2, 0, 0));
    // Each sheet's environment registers with the texture as a user of its own.
    EXPECT_EQ(texture.users.size(), 2u);
    // The copy's placement is its own.
    copy.SetTextureOffset(nameID, 0.5f, 0.0f);
    EXPECT_EQ(source.GetVector(PropertyID("_CopyTex_ST")), Vector4f(2, 2, 0, 0));
    EXPECT_EQ(copy.GetVector(PropertyID("_CopyTex_ST")), Vector4f(2, 2, 0.5f, 0));
}

TEST_F(SheetTest, LookupsTryTheSheetTheGlobalSheetThenTheDevice)
{
    Tintscript::PropertySheet sheet;
    Tintscript::PropertySource where;
    // Arrays: a run too short does not count; missing gives the identity.
    float two[2] = {7, 8};
    sheet.SetArray(PropertyID("_Short"), 2, two);
    float out[16];
    // Sixteen floats are asked for and two are stored, so the output becomes a 4 by 4 identity: 1
    // at indices 0 and 5, 0 at index 1.
    Tintscript::ResolveArrayProperty(&sheet, PropertyID("_Short"), out, 16, &where);
    EXPECT_EQ(where, Tintscript::kSourceMissing);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[5], 1.0f);
    EXPECT_EQ(out[1], 0.0f);
    Tintscript::ResolveArrayProperty(&sheet, PropertyID("_Short"), out, 2, &where);
    EXPECT_EQ(where, Tintscript::kSourceLocal);
    EXPECT_EQ(out[1], 8.0f);
    const int view = PropertyID("norva_MatrixV");
    // This ID reads the device's matrix 0. The identity has 0 at index 3, so 42 can come from
    // nowhere but the device.
    device->GetBuiltinParamValues().GetMatrix(0).m_Data[3] = 42.0f;
    Tintscript::ResolveArrayProperty(&sheet, view, out, 16, &where);
    EXPECT_EQ(where, Tintscript::kSourceBuiltin);
    EXPECT_EQ(out[3], 42.0f);

    // Buffers: a zero handle in the sheet falls through to the global sheet.
    sheet.SetBuffer(PropertyID("_B"), 0);
    Tintscript::GetGlobalPropertySheet().SetBuffer(PropertyID("_B"), 4);
    EXPECT_EQ(Tintscript::ResolveBufferProperty(&sheet, PropertyID("_B"), &where), 4);
    EXPECT_EQ(where, Tintscript::kSourceGlobal);

    // Textures: an unbound environment tries its default texture, then the global
    // sheet, then answers the default environment of the dimension.
    Tintscript::TextureDefault declared;
    declared.dimension = kTexDim2D;
    declared.defaultTextureName = "_FallbackTex";
    const int tex = PropertyID("_Unbound");
    sheet.AddTexEnv(tex, new Tintscript::TexEnv(declared));
    Tintscript::TexEnv* env = Tintscript::ResolveTexEnvProperty(&sheet, tex, kTexDim2D, &where);
    EXPECT_EQ(where, Tintscript::kSourceMissing);
    // The result is a usable environment even when the source says missing, so callers must check
    // the source to tell the two apart.
    EXPECT_EQ(env, &Tintscript::GetDefaultTexEnv(kTexDim2D));
    FakeTexture fallback(21, kTexDim2D, 2, 2);
    Tintscript::GetGlobalPropertySheet().SetTexture(PropertyID("_FallbackTex"), &fallback);
    // The sheet's environment has no texture, so its default name "_FallbackTex" is looked up and
    // found in the global sheet.
    env = Tintscript::ResolveTexEnvProperty(&sheet, tex, kTexDim2D, &where);
    EXPECT_EQ(where, Tintscript::kSourceGlobal);
    EXPECT_EQ(env->GetTextureHandle(), 21);
    // The same lookup asked for a cube map passes over the 2D fallback and answers the cube
    // default.
    EXPECT_EQ(Tintscript::ResolveTexEnvProperty(&sheet, tex, kTexDimCube, &where), &Tintscript::GetDefaultTexEnv(kTexDimCube));
    // The fallback texture is a local and dies before TearDown runs, so the global sheet must let
    // go of it here.
    Tintscript::GetGlobalPropertySheet().Clear();

    // Without device values builtin IDs resolve as missing.
    SetGfxDevice(nullptr);
    EXPECT_EQ(Tintscript::ResolveFloatProperty(&sheet, PropertyID("_Time"), &where), 0.0f);
    EXPECT_EQ(where, Tintscript::kSourceMissing);
    SetGfxDevice(device);
}

TEST(TexEnv, PlacementSnapsToTheIdentityAndPreparesDeviceRecords)
{
    Tintscript::TexEnv env;
    // Values within rounding distance of 1 become exactly 1, which is why the checks compare
    // without a tolerance.
    env.SetScale(1.0000001f, 0.9999999f);
    EXPECT_EQ(env.GetScaleX(), 1.0f);
    EXPECT_EQ(env.GetScaleY(), 1.0f);
    EXPECT_TRUE(env.IsIdentity());
    env.SetOffset(0.0000001f, -0.0000001f);
    EXPECT_EQ(env.GetOffsetX(), 0.0f);
    EXPECT_TRUE(env.IsIdentity());

    // "any" without a texture draws the default texture as 2D.
    TexEnvBinding record;
    env.PrepareForDevice(3, -1, nullptr, record);
    // The low four bits of the flags hold the dimension.
    EXPECT_EQ(record.flags & 15, kTexDim2D);
    EXPECT_EQ(record.samplerUnit, 3);
    // This bit is set for the unbound identity placement and clear below, once a texture and a
    // scale are given.
    EXPECT_TRUE(record.flags & 0x100);

    // A texture coordinate scale of (0.5, 1) halves the x row of the matrix.
    FakeTexture texture(2, kTexDim2D, 4, 4);
    texture.uvScaleX = 0.5f;
    env.SetScale(2.0f, 3.0f);
    env.SetTexture(2, kTexDim2D, &texture, nullptr);
    env.PrepareForDevice(0, -1, nullptr, record);
    // Elements 0 and 5 are the x and y scale: 2 * 0.5 = 1 and 3 * 1 = 3. Element 12 is the x
    // offset, still 0 from the snapping above.
    EXPECT_EQ(record.matrix.m_Data[0], 1.0f);
    EXPECT_EQ(record.matrix.m_Data[5], 3.0f);
    EXPECT_EQ(record.matrix.m_Data[12], 0.0f);
    EXPECT_FALSE(record.flags & 0x100);

    // Declared as a cube map, given a 2D texture: reported, still bound.
    Tintscript::TexEnv cube(kTexDimCube);
    LogCapture log;
    cube.SetTextureFromObject(&texture, nullptr, -1);
    // Set directly on the environment, without a sheet, the message carries no property name.
    EXPECT_TRUE(log.Contains("Error assigning 2D texture to cubemap texture property: Dimensions must match"));
    EXPECT_EQ(cube.GetTexture(), &texture);
}
