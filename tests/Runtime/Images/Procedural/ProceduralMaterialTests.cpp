// Procedural material inputs: normalisation, change marks and the script
// operations' defaults for unknown names.
#include "tests/Runtime/Images/Procedural/ProceduralTestSupport.h"

namespace
{
SubstanceInput MakeInput(const char* name, int internalType, int type = 1)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.type = type;
    input.flags = 0;
    return input;
}

SubstanceValue Scalar(float v)
{
    SubstanceValue value;
    value.scalar[0] = v;
    return value;
}

class ProceduralMaterialTest : public ProceduralTest
{
protected:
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
    std::memcpy(&minimumBits, &input.minimum, 4);
    std::memcpy(&maximumBits, &input.maximum, 4);
    EXPECT_EQ(minimumBits, 0xFF7FFFFFu);
    EXPECT_EQ(maximumBits, 0x7F7FFFFFu);
}

TEST_F(ProceduralMaterialTest, UnknownNamesReadDefaultsAndSettersIgnoreThem)
{
    ProceduralMaterial* material = MakeMaterial({MakeInput("a", 0)});
    float v[4] = {9, 9, 9, 9};
    material->GetProceduralVector("nope", v);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[3], 0.0f);
    EXPECT_FALSE(material->HasProceduralProperty("nope"));
    EXPECT_FALSE(material->GetProceduralBoolean("nope"));
    EXPECT_EQ(material->GetProceduralFloat("nope"), 0.0f);
    EXPECT_EQ(material->GetProceduralEnum("nope"), -1);
    EXPECT_EQ(material->GetProceduralTexture("nope"), nullptr);
    EXPECT_FALSE(material->IsProceduralPropertyCached("nope"));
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
    const Case cases[] = {{false, 2.6f, 3.0f}, {false, 2.4f, 2.0f}, {true, 2.6f, 2.0f}, {true, -4.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SubstanceInput input = MakeInput("i", 4);
        input.minimum = 0;
        input.maximum = 2;
        if (c.clamp)
            input.flags |= kSubstanceInputClamp;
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
    input.enumValues = {{5, "five"}, {7, "seven"}};
    ProceduralMaterial* material = MakeMaterial({input});
    EXPECT_EQ(material->GetProceduralEnum("e"), -1); // 0 matches no item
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
    material->ApplyInputValue("t", SubstanceValue());
    EXPECT_NE(material->FindInput("t")->flags & kSubstanceInputChanged, 0u);
    EXPECT_NE(material->GetFlags() & kProceduralInputChangedSinceLoad, 0u);
}

TEST_F(ProceduralMaterialTest, SettingsReadBackAsScriptsSeeThem)
{
    ProceduralMaterial* material = Make<ProceduralMaterial>();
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
    material->SetFlags(kProceduralAnimated);
    EXPECT_TRUE(material->IsLoadTimeGenerated());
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
    material->SyncTextureReferences();
    EXPECT_TRUE(material->IsBroken());
    EXPECT_EQ(first->GetSubstanceMaterial(), material);
    // A broken material takes no input change any more.
    material->GetInputs() = {MakeInput("f", 0)};
    material->SetProceduralFloat("f", 1);
    EXPECT_EQ(material->GetProceduralFloat("f"), 0.0f);
}
