// Shader property IDs: ordinary and builtin classification, aliases, the hash and
// its reverse, names of IDs and the clean-up.
#include <cstring>
#include <gtest/gtest.h>
#include <zlib.h>
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
// One test: ordinary IDs count per process, so the order of first use matters.
TEST(FastPropertyNameTest, OrdinaryIDsCountFromZeroInOrderOfFirstUse)
{
    EXPECT_EQ(FindFastPropertyNameIDByHash(ComputeFastPropertyNameHash("_MainTex")), -1); // no map yet
    EXPECT_EQ(GetFastPropertyNameID("_MainTex"), 0);
    EXPECT_EQ(GetFastPropertyNameID("_MainTex"), 0);
    EXPECT_EQ(GetFastPropertyNameID("_maintex"), 1);           // case matters
    EXPECT_EQ(GetFastPropertyNameID("glstate_matrix_mvp"), 2); // per-object names are ordinary
    EXPECT_EQ(GetFastPropertyNameID("norva_Scale"), 3);

    std::string text = "_Color";
    const int color = GetFastPropertyNameID(text.c_str());
    text = "_Other"; // the map keeps its own copy
    EXPECT_EQ(GetFastPropertyNameID("_Color"), color);
    EXPECT_STREQ(FastPropertyName::GetName(color), "_Color");

    // The counter survives the clean-up: names get new IDs afterwards.
    CleanupFastPropertyNames();
    EXPECT_FALSE(BuiltinShaderParamNames::IsInitialized());
    EXPECT_STREQ(FastPropertyName::GetName(0), "<noninit>");
    // The four names asked for first took IDs 0 to 3, so _Color got 4 and _MainTex comes back as
    // 5, not as its old 0. An ID held across the clean-up therefore no longer stands for its name
    // and has to be asked for again. This same call also sets the builtin names up anew.
    EXPECT_EQ(GetFastPropertyNameID("_MainTex"), color + 1);
    EXPECT_TRUE(BuiltinShaderParamNames::IsInitialized());
}

TEST(FastPropertyNameTest, BuiltinNamesCarryTheirClass)
{
    struct Case
    {
        const char* name;
        uint32_t id;
    };
    // The top two bits give the class: 0x4 for vectors, 0x8 for matrices and 0xC for texture
    // environments; the low bits are the index within it. Names that share an ID are aliases, as
    // norva_LightColor2 and glstate_light2_diffuse both give vector 2.
    const Case cases[] = {
        {"norva_LightColor2", 0x40000002u},
        {"glstate_light2_diffuse", 0x40000002u},
        {"glstate_light1_position", 0x40000009u},
        {"glstate_light3_spotDirection", 0x40000013u},
        {"glstate_light0_attenuation", 0x40000018u},
        {"_Time", 0x4000003Fu},
        {"_glesFogParams", 0x40000075u},
        {"_World2Shadow1", 0x80000006u},
        {"norva_World2Shadow1", 0x80000006u},
        {"norva_World2Shadow", 0x80000005u},
        {"_LightMatrix0", 0x8000000Eu},
        {"bump", 0xC0000007u},
        {"norva_RandomRotation16", 0xC000000Du},
    };
    for (const Case& c : cases)
    {
        const FastPropertyName name(c.name);
        // Compared unsigned, because matrix and texture environment IDs have the top bit set and
        // are negative as an int.
        EXPECT_EQ(uint32_t(name.index), c.id) << c.name;
        EXPECT_TRUE(name.IsBuiltin());
    }
    EXPECT_STREQ(FastPropertyName::GetName(0x40000002), "norva_LightColor2");
    // An ID with several names answers with one of them: norva_World2Shadow also gives 0x80000005,
    // yet the text that comes back is _World2Shadow.
    EXPECT_STREQ(FastPropertyName::GetName(int(0x80000005u)), "_World2Shadow");
    EXPECT_STREQ(FastPropertyName::GetName(int(0x80000000u | 15)), "<noninit>");
    EXPECT_TRUE(FastPropertyName("_Time").IsBuiltinVector());
    EXPECT_TRUE(FastPropertyName("_Projector").IsBuiltinMatrix());
    EXPECT_TRUE(FastPropertyName("white").IsBuiltinTexEnv());

    const FastPropertyName none;
    EXPECT_FALSE(none.IsBuiltin());
    EXPECT_FALSE(none.IsValid());
    EXPECT_STREQ(none.GetName(), "<noninit>");
}

TEST(FastPropertyNameTest, HashIsZlibCrcWithTopBitsCleared)
{
    EXPECT_EQ(ComputeFastPropertyNameHash("_MainTex"), 0x0D6A83C9u);
    for (const char* name : {"", "_Color", "norva_LightColor0", "a much longer property name"})
    {
        // The length leaves out the terminating zero. The mask below keeps the low 28 bits, so a
        // hash never has any of its top four bits set.
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name)));
        EXPECT_EQ(ComputeFastPropertyNameHash(name), uint32_t(crc) & 0x0FFFFFFFu) << name;
    }

    const int id = GetFastPropertyNameID("_BumpMap");
    EXPECT_EQ(FindFastPropertyNameIDByHash(ComputeFastPropertyNameHash("_BumpMap")), id);
    // Computing a hash does not register the name, so one that was never given an ID is not found.
    EXPECT_EQ(FindFastPropertyNameIDByHash(ComputeFastPropertyNameHash("_NeverAsked")), -1);
}

// Offers the two members that FastPropertyName::Transfer calls and keeps a single string in place
// of a stream.
struct FakeTransfer
{
    bool reading;
    std::string stored;
    bool IsReading() const { return reading; }
    void Transfer(std::string& value, const char* name)
    {
        EXPECT_STREQ(name, "name");
        if (reading)
            value = stored;
        else
            stored = value;
    }
};

TEST(FastPropertyNameTest, SerializesAsTheNameText)
{
    FastPropertyName written("_SpecColor");
    FakeTransfer writer{false, ""};
    // The text is stored and not the index, since an ordinary index depends on the order of first
    // use in the running process.
    written.Transfer(writer);
    EXPECT_EQ(writer.stored, "_SpecColor");

    FastPropertyName read;
    FakeTransfer reader{true, "norva_LightColor1"};
    read.Transfer(reader);
    EXPECT_EQ(uint32_t(read.index), 0x40000001u);
}
}
