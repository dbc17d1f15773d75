// Procedural material inputs: normalisation, change marks and the script
// operations' defaults for unknown names.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "Runtime/Images/Procedural/ProceduralPreset.h"
#include "tests/Runtime/Images/Procedural/ProceduralTestSupport.h"

namespace
{
// The flags are cleared because a new SubstanceInput starts with 8. Tests can then set the clamp
// flag alone and see the change mark appear from nothing.
SubstanceInput MakeInput(const char* name, int internalType, int type = 1)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.type = type;
    input.flags = 0;
    return input;
}

// Sets the first component only; the others keep what a new SubstanceValue holds.
SubstanceValue Scalar(float v)
{
    SubstanceValue value;
    value.scalar[0] = v;
    return value;
}

class ProceduralMaterialTest : public ProceduralTest
{
protected:
    // The inputs are moved straight into the material and bypass the setters, so their values are
    // neither rounded nor clamped and no change is marked. What a test sees afterwards comes from
    // its own calls.
    ProceduralMaterial* MakeMaterial(std::vector<SubstanceInput> inputs, int behavior = 1)
    {
        ProceduralMaterial* material = Make<ProceduralMaterial>();
        material->GetInputs() = std::move(inputs);
        material->SetLoadingBehavior(behavior);
        return material;
    }
};
}

TEST_F(ProceduralMaterialTest, DefaultsAreThoseOfANewMaterial)
{
    ProceduralMaterial* material = Make<ProceduralMaterial>();
    EXPECT_EQ(material->GetClassID(), 185);
    EXPECT_EQ(material->GetWidth(), 9);
    EXPECT_EQ(material->GetHeight(), 9);
    EXPECT_EQ(material->GetAnimationUpdateRate(), 42);
    EXPECT_EQ(material->GetLoadingBehavior(), 1);
    EXPECT_EQ(material->GetIdleCacheSize(), 4);
    EXPECT_EQ(material->GetCacheSize(), 0);
    SubstanceInput input;
    EXPECT_EQ(input.type, 1);
    EXPECT_EQ(input.flags, 8u);
    uint32_t minimumBits = 0;
    uint32_t maximumBits = 0;
    // The range is compared bit by bit: 0xFF7FFFFF is the lowest finite float and 0x7F7FFFFF the
    // highest, so a fresh input's range excludes no finite value. Copying the bytes avoids reading
    // a float through an integer pointer.
    std::memcpy(&minimumBits, &input.minimum, 4);
    std::memcpy(&maximumBits, &input.maximum, 4);
    EXPECT_EQ(minimumBits, 0xFF7FFFFFu);
    EXPECT_EQ(maximumBits, 0x7F7FFFFFu);
}

TEST_F(ProceduralMaterialTest, UnknownNamesReadDefaultsAndSettersIgnoreThem)
{
    ProceduralMaterial* material = MakeMaterial({MakeInput("a", 0)});
    // The nines show that the getter really writes zeros for an unknown name and does not just
    // leave the array alone.
    float v[4] = {9, 9, 9, 9};
    material->GetProceduralVector("nope", v);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[3], 0.0f);
    EXPECT_FALSE(material->HasProceduralProperty("nope"));
    EXPECT_FALSE(material->GetProceduralBoolean("nope"));
    EXPECT_EQ(material->GetProceduralFloat("nope"), 0.0f);
    // An unknown enumeration reads as -1, not 0, because 0 is the valid index of the first item.
    EXPECT_EQ(material->GetProceduralEnum("nope"), -1);
    EXPECT_EQ(material->GetProceduralTexture("nope"), nullptr);
    EXPECT_FALSE(material->IsProceduralPropertyCached("nope"));
    // Setting an unknown name must neither fail nor spill over into the one input that exists,
    // which the next line reads.
    material->SetProceduralFloat("nope", 3);
    EXPECT_EQ(material->GetProceduralFloat("a"), 0.0f);
    EXPECT_TRUE(material->HasProceduralProperty("a"));
}

TEST_F(ProceduralMaterialTest, IntegerInputsRoundAndClamp)
{
    struct Case
    {
        bool clamp;
        float given;
        float stored;
    };
    // Without the clamp flag the range 0 to 2 is ignored: 2.6 rounds to 3 and 2.4 to 2. With it
    // 2.6 ends at the maximum 2 and -4 at the minimum 0.
    const Case cases[] = {{false, 2.6f, 3.0f}, {false, 2.4f, 2.0f}, {true, 2.6f, 2.0f}, {true, -4.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SubstanceInput input = MakeInput("i", 4);
        input.minimum = 0;
        input.maximum = 2;
        if (c.clamp)
            input.flags |= kSubstanceInputClamp;
        // Each case gets its own material, so the stored value can only come from this one call.
        ProceduralMaterial* material = MakeMaterial({input});
        material->SetProceduralFloat("i", c.given);
        EXPECT_EQ(material->GetProceduralFloat("i"), c.stored) << c.given << " clamp " << c.clamp;
    }
}

TEST_F(ProceduralMaterialTest, FloatInputsClampOnlyTheirComponents)
{
    SubstanceInput input = MakeInput("f2", 1);
    input.flags = kSubstanceInputClamp;
    input.minimum = 0;
    input.maximum = 1;
    ProceduralMaterial* material = MakeMaterial({input});
    const float given[4] = {-1, 5, 7, 8};
    // Of the four values given only two are taken: -1 is raised to 0 and 5 lowered to 1, while 7
    // and 8 are dropped.
    material->SetProceduralVector("f2", given);
    float v[4];
    material->GetProceduralVector("f2", v);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], 1.0f);
    // A float2 stores two components; the others keep their value.
    EXPECT_EQ(v[2], 0.0f);
    EXPECT_EQ(v[3], 0.0f);
}

TEST_F(ProceduralMaterialTest, EnumerationsTakeTheFirstItemForUnknownValues)
{
    SubstanceInput input = MakeInput("e", 4, kSubstancePropertyEnum);
    // Each item pairs a stored value with its label. The enum getter and setter work with the
    // position in this list, the float ones with the value, so index 1 and value 7 mean the same
    // item.
    input.enumValues = {{5, "five"}, {7, "seven"}};
    ProceduralMaterial* material = MakeMaterial({input});
    EXPECT_EQ(material->GetProceduralEnum("e"), -1); // 0 matches no item
    // No item has the value 3, so the first item's value 5 is stored instead of the number given.
    material->SetProceduralFloat("e", 3);
    EXPECT_EQ(material->GetProceduralFloat("e"), 5.0f);
    material->SetProceduralEnum("e", 1);
    EXPECT_EQ(material->GetProceduralEnum("e"), 1);
    material->SetProceduralEnum("e", 2); // out of range: nothing
    EXPECT_EQ(material->GetProceduralFloat("e"), 7.0f);
}

TEST_F(ProceduralMaterialTest, OnlyRealChangesMarkAFloatInput)
{
    ProceduralMaterial* material = MakeMaterial({MakeInput("f", 0)}, 4);
    // The input already holds 0, so applying 0 again must set neither mark. The 0.25 below is a
    // real change and sets both, the one on the input and the one on the material.
    material->ApplyInputValue("f", Scalar(0));
    EXPECT_EQ(material->FindInput("f")->flags & kSubstanceInputChanged, 0u);
    EXPECT_EQ(material->GetFlags() & kProceduralInputChangedSinceLoad, 0u);
    material->ApplyInputValue("f", Scalar(0.25f));
    EXPECT_NE(material->FindInput("f")->flags & kSubstanceInputChanged, 0u);
    EXPECT_NE(material->GetFlags() & kProceduralInputChangedSinceLoad, 0u);
}

TEST_F(ProceduralMaterialTest, ATextureInputIsMarkedEvenWhenUnchanged)
{
    ProceduralMaterial* material = MakeMaterial({MakeInput("t", kSubstanceKitImage, kSubstancePropertyTexture)}, 5);
    // An empty value equals what the input already holds, yet both marks appear. Unlike a float, a
    // texture input is not compared with its old value first.
    material->ApplyInputValue("t", SubstanceValue());
    EXPECT_NE(material->FindInput("t")->flags & kSubstanceInputChanged, 0u);
    EXPECT_NE(material->GetFlags() & kProceduralInputChangedSinceLoad, 0u);
}

TEST_F(ProceduralMaterialTest, SettingsReadBackAsScriptsSeeThem)
{
    ProceduralMaterial* material = Make<ProceduralMaterial>();
    // The value read back is not the one set: 0 to 5 come back as 1, 2, 3, 3, 0, 0. Scripts that
    // save the size and set it again therefore do not get the same setting.
    const int computeIndex[] = {1, 2, 3, 3, 0, 0};
    for (int size = 0; size < 6; ++size)
    {
        material->SetCacheSize(size);
        EXPECT_EQ(material->GetCacheSize(), computeIndex[size]) << size;
    }
    material->SetLoadTimeGenerated(true);
    EXPECT_EQ(material->GetLoadingBehavior(), 1);
    material->SetLoadTimeGenerated(false);
    EXPECT_EQ(material->GetLoadingBehavior(), 0);
    EXPECT_FALSE(material->IsLoadTimeGenerated());
    // The loading behavior is still 0 from the call before, so the animated flag alone is enough
    // to make the material count as generated at load time.
    material->SetFlags(kProceduralAnimated);
    EXPECT_TRUE(material->IsLoadTimeGenerated());
    // With the flag gone the answer depends on the loading behavior again, and 5 does not count as
    // generated at load time.
    material->SetLoadingBehavior(5);
    material->SetFlags(0);
    EXPECT_FALSE(material->IsLoadTimeGenerated());
}

TEST_F(ProceduralMaterialTest, AMissingTextureBreaksTheMaterialAfterTheFirstIsLinked)
{
    ProceduralMaterial* material = Make<ProceduralMaterial>();
    ProceduralTexture* first = Make<ProceduralTexture>();
    material->SetLoadingBehavior(3); // no package needed to resolve textures
    material->GetTextureReferences() = {PPtr<ProceduralTexture>(first), PPtr<ProceduralTexture>()};
    // The list is worked through in order: the first texture is linked to the material before the
    // empty reference marks it broken, and that link is not taken back.
    material->SyncTextureReferences();
    EXPECT_TRUE(material->IsBroken());
    EXPECT_EQ(first->GetSubstanceMaterial(), material);
    // A broken material takes no input change any more.
    material->GetInputs() = {MakeInput("f", 0)};
    // The call is dropped silently, so the input keeps its 0 although its name and type are valid.
    material->SetProceduralFloat("f", 1);
    EXPECT_EQ(material->GetProceduralFloat("f"), 0.0f);
}

TEST_F(ProceduralMaterialTest, PresetsWriteEveryInputAndReadBackTheirValues)
{
    SubstanceInput size = MakeInput("$outputsize", 8);
    size.internalIdentifier = 31;
    size.value.scalar[0] = 3;
    size.value.scalar[1] = 3;
    SubstanceInput pair = MakeInput("pair", 1);
    // The identifier is unsigned here but the preset prints it as a signed number: 0x80000001 -
    // 2^32 = -2147483647.
    pair.internalIdentifier = 0x80000001u;
    pair.value.scalar[0] = 0.5f;
    pair.value.scalar[1] = 1.0f;
    SubstanceInput count = MakeInput("count", 4);
    // Written straight into the input, 3.9 escapes the rounding of the setters. The preset cuts it
    // to 3, where SetProceduralFloat would have stored 4.
    count.value.scalar[0] = 3.9f;
    // The name holds all five characters that XML reserves, and each must come out as its entity
    // in the attribute.
    SubstanceInput odd = MakeInput("a\"<&>'b", 0);
    SubstanceInput image = MakeInput("photo", kSubstanceKitImage, kSubstancePropertyTexture);
    ProceduralMaterial* material = MakeMaterial({size, pair, count, odd, image});
    const std::string preset = GetPreset(*material);
    EXPECT_EQ(preset,
              "<sbspresets formatversion=\"1.0\" count=\"1\">\n"
              " <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n"
              " <presetinput identifier=\"$outputsize\" uid=\"31\" type=\"8\" value=\"3,3\"/>\n"
              " <presetinput identifier=\"pair\" uid=\"-2147483647\" type=\"1\" value=\"0.500000,1.000000\"/>\n"
              " <presetinput identifier=\"count\" uid=\"0\" type=\"4\" value=\"3\"/>\n"
              " <presetinput identifier=\"a&quot;&lt;&amp;&gt;&apos;b\" uid=\"0\" type=\"0\" value=\"0.000000\"/>\n"
              " <presetinput identifier=\"photo\" uid=\"0\" type=\"5\" value=\"\"/>\n"
              " </sbspreset>\n"
              "</sbspresets>\n");
    // A well-formed XML text, whatever the names hold.
    const std::string path = std::string(NORVA_TEST_OUTPUT) + "/preset-" + std::to_string(getpid()) + ".xml";
    // The process id in the name keeps test runs that share the output folder from overwriting
    // each other's file.
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(preset.data(), 1, preset.size(), file);
    std::fclose(file);
    // The exit code is 0 only for a well-formed text. The test needs xmllint on the search path,
    // and the file must be closed before it runs.
    EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0);
    std::remove(path.c_str());

    // Applied to a material with other values, the preset gives the values back; the size stays.
    ProceduralMaterial* other =
        MakeMaterial({MakeInput("$outputsize", 8), MakeInput("pair", 1), MakeInput("count", 4), MakeInput("a\"<&>'b", 0)});
    // This material has no "photo" input, so the call must also succeed when the preset holds a
    // line that finds no match.
    ASSERT_TRUE(SetPreset(*other, preset));
    float v[4];
    other->GetProceduralVector("pair", v);
    EXPECT_EQ(v[0], 0.5f);
    EXPECT_EQ(v[1], 1.0f);
    // The count comes back as the 3 written in the text, not as the 3.9 of the first material.
    EXPECT_EQ(other->GetProceduralFloat("count"), 3.0f);
    EXPECT_EQ(other->GetProceduralFloat("$outputsize"), 0.0f);
}

TEST_F(ProceduralMaterialTest, PresetLinesThatDoNotFitAreSkipped)
{
    ProceduralMaterial* material = MakeMaterial({MakeInput("f", 0), MakeInput("mytype", 0), MakeInput("g", 0)});
    const std::string head = "<sbspresets formatversion=\"1.0\" count=\"1\">\n <sbspreset>\n";
    struct Case
    {
        const char* line;
        const char* input;
        float stored;
    };
    // The lines differ from the valid first one in a single respect each. The last two guard the
    // attribute search: "type" must be found neither inside the value "mytype" nor inside the name
    // xtype.
    const Case cases[] = {
        {" <presetinput identifier=\"f\" type=\"0\" value=\"0.25\"/>\n", "f", 0.25f},
        {" <presetinput identifier=\"f\" type=\"4\" value=\"2\"/>\n", "f", 0.0f},               // type differs
        {" <presetinput identifier=\"f\" type=\"0\" value=\"1,2\"/>\n", "f", 0.0f},             // too many values
        {" <presetinput identifier=\"nope\" type=\"0\" value=\"1\"/>\n", "f", 0.0f},            // unknown input
        {" <presetinput identifier=\"mytype\" type=\"0\" value=\"0.75\"/>\n", "mytype", 0.75f}, // whole names only
        {" <presetinput identifier=\"g\" xtype=\"0\" value=\"0.5\"/>\n", "g", 0.0f},            // no type attribute
    };
    for (const Case& c : cases)
    {
        // A new material for each line keeps the 0.25 of the first case from showing up in the
        // later ones, which expect "f" to be 0.
        ProceduralMaterial* fresh = MakeMaterial({MakeInput("f", 0), MakeInput("mytype", 0), MakeInput("g", 0)});
        // The call returns true even when its only input line is skipped: the result speaks for
        // the preset as a whole, not for each line.
        ASSERT_TRUE(SetPreset(*fresh, head + c.line + " </sbspreset>\n</sbspresets>\n")) << c.line;
        EXPECT_EQ(fresh->GetProceduralFloat(c.input), c.stored) << c.line;
    }
    // Without the version on the first line nothing is applied.
    EXPECT_FALSE(SetPreset(*material, "<sbspresets>\n <presetinput identifier=\"f\" type=\"0\" value=\"1\"/>\n"));
    EXPECT_EQ(material->GetProceduralFloat("f"), 0.0f);
    std::vector<std::string> items;
    // The return value counts the parts between the commas, and an empty part counts too: "1,,2"
    // gives three. Dropping it would move the 2 into the second component.
    EXPECT_EQ(ParsePresetAttribute(items, "value", " <p value=\"1,,2\"/>"), 3);
    EXPECT_EQ(items[1], "");
}
