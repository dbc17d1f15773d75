// Materials in the engine: the sheet built from the shader's defaults and the
// saved values, colour spaces, matrices and placements, keywords, instances and
// copies, the stored form and the pass a material applies.
#include <gtest/gtest.h>

#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include <cmath>
#include "tests/Runtime/Shaders/ShaderTestSupport.h"

namespace
{
// Builds materials over a small declared shader. Both helpers pass what they make through Keep, so
// the tests do not delete it themselves.
class MaterialTest : public ShaderEngineTest
{
protected:
    // A shader declaring a colour, a vector, a float and a texture.
    Shader* MakeDeclaringShader(const char* name, bool withColor = true)
    {
        Tintscript::RuntimeShader* runtime = MakeRuntimeShader({MakeSubShader({MakePass()})});
        Tintscript::PropertySheet& defaults = runtime->GetPropertyDefaults();
        // Leaving the colour out gives a shader under which a saved _Color is undeclared, which
        // the test of surviving saved values needs.
        if (withColor)
        {
            // _Color and _Offsets are both stored as vectors; this mark is what tells them apart.
            // Without it _Color would be kept as given in linear space too.
            defaults.MarkColorProperty(PropertyID("_Color"));
            defaults.SetVector(PropertyID("_Color"), Vector4f(1, 1, 1, 1));
        }
        defaults.SetVector(PropertyID("_Offsets"), Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
        defaults.SetFloat(PropertyID("_Glossiness"), 0.25f);
        Tintscript::TextureDefault texture;
        texture.dimension = kTexDim2D;
        defaults.AddTexEnv(PropertyID("_MainTex"), new Tintscript::TexEnv(texture));
        return Keep(MakeShader(runtime, name));
    }
    Material* MakeMaterial(Shader* shader) { return Keep(Material::CreateMaterial(shader, 0)); }
};

// Alpha has a tighter tolerance than the other channels because it does not go through the colour
// conversion and back, which costs some precision.
void ExpectColorNear(const ColorRGBAf& actual, float r, float g, float b, float a)
{
    EXPECT_NEAR(actual.r, r, 1e-4f);
    EXPECT_NEAR(actual.g, g, 1e-4f);
    EXPECT_NEAR(actual.b, b, 1e-4f);
    EXPECT_NEAR(actual.a, a, 1e-6f);
}
}

TEST_F(MaterialTest, SheetStartsFromDefaultsAndSavedValues)
{
    Material* material = MakeMaterial(MakeDeclaringShader("Test/Declaring"));
    EXPECT_EQ(std::string(material->GetName()), "Test/Declaring");
    const NorvaPropertySheet& saved = material->GetSavedProperties();
    EXPECT_EQ(saved.m_Floats.at(PropertyID("_Glossiness")), 0.25f);
    EXPECT_EQ(saved.m_Colors.count(PropertyID("_Color")), 1u);
    // The saved values have no separate map for vectors: _Offsets is a plain vector and is saved
    // among the colours.
    EXPECT_EQ(saved.m_Colors.count(PropertyID("_Offsets")), 1u);
    // The texture's companion vector is no saved colour.
    EXPECT_EQ(saved.m_Colors.count(PropertyID("_MainTex_ST")), 0u);
    EXPECT_EQ(saved.m_TexEnvs.at(PropertyID("_MainTex")).m_Scale, Vector2f(1, 1));
    EXPECT_EQ(material->GetFloat(PropertyID("_Glossiness")), 0.25f);

    // A float the saved values lack changes the sheet only: a rebuild forgets it.
    material->SetFloat(PropertyID("_NotDeclared"), 3.0f);
    EXPECT_EQ(material->GetFloat(PropertyID("_NotDeclared")), 3.0f);
    material->SetFloat(PropertyID("_Glossiness"), 0.75f);
    // Rebuilds the sheet from the shader's defaults with the saved values on top. _Glossiness had
    // a saved entry, so its 0.75 went there as well and comes back in place of the default 0.25;
    // _NotDeclared had none and reads 0.
    material->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(material->GetFloat(PropertyID("_NotDeclared")), 0.0f);
    EXPECT_EQ(material->GetFloat(PropertyID("_Glossiness")), 0.75f);
}

TEST_F(MaterialTest, ColoursConvertOnlyForColourPropertiesInLinearSpace)
{
    // 0 keeps colours as given and 1 is linear space. Each round makes its own material, because a
    // sheet holds values already converted for the space in force when they were set.
    for (const int space : {0, 1})
    {
        SetActiveColorSpaceOverride(space);
        Material* material = MakeMaterial(MakeDeclaringShader("Test/Colours"));
        material->SetColor(PropertyID("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        material->SetColor(PropertyID("_Offsets"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        // The saved value stays as the caller gave it in both spaces. Conversion happens on the
        // way into the sheet, and GetColor reverses it on the way out.
        const ColorRGBAf saved = material->GetSavedProperties().m_Colors.at(PropertyID("_Color"));
        ExpectColorNear(saved, 0.5f, 0.5f, 0.5f, 0.5f);
        const Vector4f inSheet = material->GetPropertySheet()->GetVector(PropertyID("_Color"));
        const float expected = space == 1 ? 0.2140f : 0.5f;
        EXPECT_NEAR(inSheet.x, expected, 1e-4f) << space;
        EXPECT_EQ(inSheet.w, 0.5f);
        ExpectColorNear(material->GetColor(PropertyID("_Color")), 0.5f, 0.5f, 0.5f, 0.5f);
        // A vector property is stored as given.
        EXPECT_EQ(material->GetPropertySheet()->GetVector(PropertyID("_Offsets")), Vector4f(0.5f, 0.5f, 0.5f, 0.5f));

        material->SetColor(PropertyID("_Color"), ColorRGBAf(2.0f, 0.0f, 0.02f, 1.0f));
        const Vector4f bright = material->GetPropertySheet()->GetVector(PropertyID("_Color"));
        // The conversion has three ranges. Above 1 it is a plain power, so 2.0 gives 2 ^ 2.4,
        // about 5.28, where the usual curve with its 0.055 offset would give about 4.95. Close to
        // black it is a straight line, so 0.02 gives 0.02 / 12.92, about 0.0015.
        EXPECT_FLOAT_EQ(bright.x, space == 1 ? std::pow(2.0f, 2.4f) : 2.0f);
        EXPECT_FLOAT_EQ(bright.z, space == 1 ? 0.02f / 12.92f : 0.02f);
        // An animated channel converts whatever component it is, alpha too.
        material->SetColorIndexed(PropertyID("_Color"), 3, 0.5f);
        EXPECT_NEAR(material->GetPropertySheet()->GetVector(PropertyID("_Color")).w, space == 1 ? 0.2140f : 0.5f, 1e-4f);
    }
}

TEST_F(MaterialTest, MatricesAndPlacementsReadBackWithDefaults)
{
    Material* material = MakeMaterial(MakeDeclaringShader("Test/Placement"));
    // A name that holds a float and a name that is not there at all both read as the identity, so
    // the caller cannot tell these cases apart from the result.
    EXPECT_TRUE(material->GetMatrix(PropertyID("_Glossiness")).IsIdentity(1e-6f));
    EXPECT_TRUE(material->GetMatrix(PropertyID("_Absent")).IsIdentity(1e-6f));
    Matrix4x4f m;
    m.m_Data[12] = 3.0f;
    material->SetMatrix(PropertyID("_Projection"), m);
    EXPECT_EQ(material->GetMatrix(PropertyID("_Projection")).m_Data[12], 3.0f);
    // A matrix lives in the sheet and leaves no entry among the saved floats.
    EXPECT_FALSE(material->GetSavedProperties().m_Floats.count(PropertyID("_Projection")));

    // An unknown texture name reads as the placement that changes nothing: scale 1 and offset 0.
    EXPECT_EQ(material->GetTextureScale(PropertyID("_Nothing")), Vector2f(1, 1));
    EXPECT_EQ(material->GetTextureOffset(PropertyID("_Nothing")), Vector2f(0, 0));
    material->SetTextureScale(PropertyID("_MainTex"), Vector2f(2, 3));
    material->SetTextureOffset(PropertyID("_MainTex"), Vector2f(0.25f, 0.5f));
    EXPECT_EQ(material->GetTextureScale(PropertyID("_MainTex")), Vector2f(2, 3));
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.at(PropertyID("_MainTex")).m_Offset, Vector2f(0.25f, 0.5f));
    // The companion vector packs the scale into x and y and the offset into z and w. Setting
    // either one has to keep the other half, as the scale was set first and is still 2 and 3 here.
    EXPECT_EQ(material->GetPropertySheet()->GetVector(PropertyID("_MainTex_ST")), Vector4f(2, 3, 0.25f, 0.5f));
    // Components count through the packed vector, so 3 is the vertical offset: it goes from 0.5 to
    // 0.75 and the horizontal 0.25 stays.
    material->SetTexturePlacementComponent(PropertyID("_MainTex"), 3, 0.75f);
    EXPECT_EQ(material->GetTextureOffset(PropertyID("_MainTex")), Vector2f(0.25f, 0.75f));
    EXPECT_TRUE(material->HasProperty(PropertyID("_MainTex")));
    EXPECT_FALSE(material->HasProperty(PropertyID("_Nothing")));
}

TEST_F(MaterialTest, KeywordsKeepTheirListAndSet)
{
    Material* material = MakeMaterial(MakeDeclaringShader("Test/Keywords"));
    material->EnableKeyword("MY_KEY");
    // Enabling a keyword that is already listed adds nothing, so the list still has one entry.
    material->EnableKeyword("MY_KEY");
    EXPECT_EQ(material->GetShaderKeywords().size(), 1u);
    // A list given whole is kept as it is, duplicates included. The list then has three entries,
    // while the keyword set, which holds each keyword once, has two.
    material->SetShaderKeywords({"DUP_KEY", "DUP_KEY", "SHADOWS_SCREEN"});
    EXPECT_EQ(material->GetShaderKeywords().size(), 3u);
    ShaderKeywordSet expected;
    expected.Enable(GetShaderKeywordIndex("DUP_KEY"));
    expected.Enable(kKeywordShadowsScreen);
    EXPECT_EQ(material->GetKeywordSet(), expected);
    // Removes one entry for the name and not all of them, so a duplicate needs a second call
    // before it is gone from the list.
    material->DisableKeyword("DUP_KEY");
    EXPECT_EQ(material->GetShaderKeywords(), (std::vector<std::string>{"DUP_KEY", "SHADOWS_SCREEN"}));
    material->DisableKeyword("NEVER_LISTED");
    EXPECT_EQ(material->GetShaderKeywords().size(), 2u);
}

TEST_F(MaterialTest, InstancesCopiesAndCopiedProperties)
{
    Material* shared = MakeMaterial(MakeDeclaringShader("Test/Shared"));
    shared->EnableKeyword("INSTANCED_KEY");
    shared->SetCustomRenderQueue(3100);
    shared->SetFloat(PropertyID("_Glossiness"), 0.5f);
    Object* renderer = Keep(Material::NewMaterial()); // any object stands in for the renderer
    Material* instance = Keep(Material::GetInstantiatedMaterial(shared, renderer, true));
    EXPECT_EQ(std::string(instance->GetName()), "Test/Shared (Instance)");
    // A material that already belongs to this renderer is returned unchanged. Without that,
    // repeated calls would make a new instance each time and lengthen the name.
    EXPECT_EQ(Material::GetInstantiatedMaterial(instance, renderer, true), instance);
    EXPECT_EQ(instance->GetFloat(PropertyID("_Glossiness")), 0.5f);
    EXPECT_EQ(instance->GetShaderKeywords(), shared->GetShaderKeywords());
    EXPECT_EQ(instance->GetCustomRenderQueue(), 3100);
    Object* other = Keep(Material::NewMaterial());
    // The owner decides, not the fact of being an instance: for another object a further instance
    // is made, and the suffix is added to the name it already had.
    Material* twice = Keep(Material::GetInstantiatedMaterial(instance, other, true));
    EXPECT_EQ(std::string(twice->GetName()), "Test/Shared (Instance) (Instance)");
    // The instance's sheet is its own.
    instance->SetFloat(PropertyID("_Glossiness"), 0.125f);
    EXPECT_EQ(shared->GetFloat(PropertyID("_Glossiness")), 0.5f);

    // Unlike an instance, a copy takes the property values but not the keywords or the custom
    // queue, which reads -1 and not 3100.
    Material* copy = Keep(Material::CreateCopy(*shared, 0));
    EXPECT_TRUE(copy->GetShaderKeywords().empty());
    EXPECT_EQ(copy->GetCustomRenderQueue(), -1);
    EXPECT_EQ(copy->GetFloat(PropertyID("_Glossiness")), 0.5f);

    Material* target = MakeMaterial(MakeDeclaringShader("Test/Target"));
    // Moves the values across and leaves the target on its own shader.
    target->CopyPropertiesFromMaterial(*instance);
    EXPECT_EQ(target->GetFloat(PropertyID("_Glossiness")), 0.125f);
    EXPECT_EQ(target->GetShader()->GetShaderName(), "Test/Target");
}

TEST_F(MaterialTest, TheShaderReferenceFollowsReplacementAndDestruction)
{
    // Not passed through Keep like the other shaders, because the test destroys it itself further
    // down.
    Shader* first = MakeShader(MakeRuntimeShader({MakeSubShader({MakePass()})}), "Test/First");
    Material* material = MakeMaterial(first);
    EXPECT_EQ(material->GetShader(), first);
    EXPECT_NE(material->SetPass(0), nullptr);
    Shader* second = MakeDeclaringShader("Test/Second");
    material->SetShader(second);
    EXPECT_EQ(material->GetShader(), second);
    // A cleared reference draws with the error shader.
    material->SetShader(nullptr);
    EXPECT_EQ(material->GetShader(), Shader::GetDefault());
    material->SetShader(first);
    EXPECT_EQ(material->GetShader(), first);
    // A destroyed shader leaves the material on the error shader.
    DestroyObject(first);
    EXPECT_EQ(material->GetShader(), Shader::GetDefault());
    // The reference is not zero even now, so a non-zero value does not prove that the shader
    // assigned last is still alive. GetShader is the call that gives a usable shader in each of
    // these cases.
    EXPECT_NE(material->GetShaderReference(), 0);
    EXPECT_NE(material->SetPass(0), nullptr);
}

namespace
{
// Written by the cloner, so the test can tell whether it ran and for which material. It is a
// global because the slot is filled with a plain function, which has nowhere else to keep it.
Material* s_ClonedFrom = nullptr;

// Stands in for the procedural materials' module: a new object of their class.
Material* CloneProcedural(Material& shared)
{
    s_ClonedFrom = &shared;
    Material* clone = Material::NewMaterial();
    // Nothing but the class is set here. Name, shader, owner, values and keywords are left to
    // GetInstantiatedMaterial, which fills them in on the object returned.
    clone->SetClassIDBits(kClassProceduralMaterial);
    return clone;
}
}

TEST_F(MaterialTest, ProceduralMaterialsAreInstancedByTheirOwnClone)
{
    // The slot outlasts this test, so it is cleared again at the end. The plain material is
    // instanced while the slot is filled, to show that the class decides and not the presence of a
    // cloner.
    ProceduralMaterialClonerSlot().Fill(&CloneProcedural);
    s_ClonedFrom = nullptr;
    Material* plain = MakeMaterial(MakeDeclaringShader("Test/Plain"));
    Object* renderer = Keep(Material::NewMaterial());
    Material* plainInstance = Keep(Material::GetInstantiatedMaterial(plain, renderer, true));
    EXPECT_EQ(s_ClonedFrom, nullptr);
    EXPECT_EQ(plainInstance->GetClassID(), kClassMaterial);

    Material* procedural = MakeMaterial(MakeDeclaringShader("Test/Procedural"));
    procedural->SetClassIDBits(kClassProceduralMaterial);
    procedural->SetFloat(PropertyID("_Glossiness"), 0.75f);
    procedural->EnableKeyword("PROCEDURAL_KEY");
    Material* instance = Keep(Material::GetInstantiatedMaterial(procedural, renderer, true));
    // The object was made as a plain material and had to pass as a procedural one just for the
    // call above, so its class is put back. The instance gets the same treatment once its class
    // has been compared.
    procedural->SetClassIDBits(kClassMaterial);
    EXPECT_EQ(s_ClonedFrom, procedural);
    EXPECT_EQ(instance->GetClassID(), kClassProceduralMaterial);
    instance->SetClassIDBits(kClassMaterial);
    // The rest is the material's own instancing.
    EXPECT_EQ(std::string(instance->GetName()), "Test/Procedural (Instance)");
    EXPECT_EQ(instance->GetShader(), procedural->GetShader());
    EXPECT_EQ(instance->GetOwnerRenderer(), renderer->GetInstanceID());
    EXPECT_EQ(instance->GetFloat(PropertyID("_Glossiness")), 0.75f);
    EXPECT_EQ(instance->GetShaderKeywords(), procedural->GetShaderKeywords());
    ProceduralMaterialClonerSlot().Clear();
}

TEST_F(MaterialTest, SavedValuesOfUndeclaredPropertiesSurviveWrites)
{
    Material* material = MakeMaterial(MakeDeclaringShader("Test/Old"));
    material->SetColor(PropertyID("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    // The new shader has no _Color, so the rebuilt sheet loses it, while the saved value stays and
    // is written out below.
    material->SetShader(MakeDeclaringShader("Test/New", false));
    EXPECT_FALSE(material->GetPropertySheet()->FindVector(PropertyID("_Color")));
    std::vector<uint8_t> first, second;
    SerializeObjectToBytes(*material, first, 0);
    Material* loaded = Keep(static_cast<Material*>(ProduceObject(kClassMaterial, 0, kMemBaseObject, kCreateObjectDefault)));
    DeserializeObjectFromBytes(*loaded, first, 0);
    loaded->AwakeFromLoad(kDidLoadFromDisk);
    ExpectColorNear(loaded->GetSavedProperties().m_Colors.at(PropertyID("_Color")), 0.1f, 0.2f, 0.3f, 0.4f);
    // Writing the loaded material again has to give the same bytes, so loading may neither drop
    // the undeclared colour nor add or reorder entries.
    SerializeObjectToBytes(*loaded, second, 0);
    EXPECT_EQ(first, second);

    // Writing a material without saved values gives three counts of 0.
    Material* empty = Keep(static_cast<Material*>(ProduceObject(kClassMaterial, 0, kMemBaseObject, kCreateObjectDefault)));
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*empty, bytes, 0);
    // The saved values come last in the stored form, as three counts of four bytes each. The check
    // stops the test before end() - 12 could point in front of the buffer.
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 12, bytes.end()), std::vector<uint8_t>(12, 0));
}

TEST_F(MaterialTest, SetPassAppliesWithTheMaterialsKeywordsAndRestoresTheGlobalSet)
{
    Material* material = MakeMaterial(MakeDeclaringShader("Test/Pass"));
    material->EnableKeyword("PASS_KEY");
    // Switched on beforehand to show that SetPass restores the set it found: this keyword is still
    // on afterwards, and PASS_KEY, added for the call, is gone again.
    GetGlobalShaderKeywords().Enable(kKeywordSpot);
    // Making the material may already have reached the device, so the record is emptied to count
    // what SetPass does.
    device->calls.clear();
    EXPECT_NE(material->SetPass(0), nullptr);
    EXPECT_GT(device->Count("SetBlendState"), 0);
    EXPECT_TRUE(GetGlobalShaderKeywords().IsEnabled(kKeywordSpot));
    EXPECT_FALSE(GetGlobalShaderKeywords().IsEnabled(GetShaderKeywordIndex("PASS_KEY")));
    // The shader has one pass, so 0 is the sole valid index. An index past the end or below zero
    // gives null and needs no check by the caller.
    EXPECT_EQ(material->SetPass(1), nullptr);
    EXPECT_EQ(material->SetPass(-1), nullptr);
    EXPECT_EQ(material->GetPassCount(), 1);
    EXPECT_EQ(material->GetActualRenderQueue(), 2000);
    // A custom queue replaces the 2000 reported without one.
    material->SetCustomRenderQueue(2450);
    EXPECT_EQ(material->GetActualRenderQueue(), 2450);

    // A material without a shader draws and reports with the error shader.
    Material* bare = Keep(Material::NewMaterial());
    EXPECT_EQ(bare->GetShader(), Shader::GetDefault());
    EXPECT_EQ(bare->GetStateHash(), 0u);
    material->SetShader(nullptr);
    EXPECT_TRUE(material->HasPropertySheet()); // the sheet stays until a rebuild
}
