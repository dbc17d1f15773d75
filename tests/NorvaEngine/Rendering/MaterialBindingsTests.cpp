// The managed Shader, Material and MaterialPropertyBlock calls on the recording
// device: the scenarios' tables (some in both colour spaces), the global sheet
// the shader statics write, the keyword limit and the entries of a block.
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/CurrentShaderName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
// A shader of one plain pass, built by hand (no device objects of its own).
Shader* MakeOnePassShader(const char* name)
{
    // Subshader and pass are linked by hand, and validPassCount is set to 1 to match the one pass
    // pushed; a second pass added here would need the count raised with it.
    Tintscript::RuntimeShader* runtime = new Tintscript::RuntimeShader();
    Tintscript::RuntimeSubShader* subShader = new Tintscript::RuntimeSubShader();
    subShader->passes.push_back(new Tintscript::RuntimePass(Tintscript::kPassNormal));
    subShader->validPassCount = 1;
    runtime->subShaders.push_back(subShader);
    Shader* shader = static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    // PostLoad takes no name, so the name is set as the current one first; the two calls must keep
    // this order.
    SetCurrentShaderName(name);
    shader->PostLoad(runtime);
    return shader;
}

class MaterialBindings : public RenderBindingsTest
{
protected:
    // What a material without a shader reports: a default shader of the test's own.
    void SetUp() override
    {
        // The base puts the recording device in place, which has to happen before the shader is
        // made.
        RenderBindingsTest::SetUp();
        // The default shader is static state that outlives the test, so the one found here is kept
        // for TearDown.
        previousDefault = Shader::GetDefault();
        defaultShader = MakeOnePassShader("Test/Default");
        Shader::SetDefault(defaultShader);
    }
    void TearDown() override
    {
        // The old default goes back first, so that GetDefault at no time returns the destroyed
        // shader.
        Shader::SetDefault(previousDefault);
        DestroyObject(defaultShader);
        // The override is undone here and not at the end of the tests, because a failed ASSERT
        // leaves the test body early while TearDown still runs.
        SetActiveColorSpaceOverride(-2);
        RenderBindingsLog().ReinstallScriptCallback();
        RenderBindingsTest::TearDown();
    }

    Shader* previousDefault = nullptr;
    Shader* defaultShader = nullptr;
};

TEST_F(MaterialBindings, ScenarioTables)
{
    for (const char* scenario :
         {"PropertyIDs", "IntegersAreFloats", "MissingPropertiesAnswerNeutrally", "MainPropertiesAddressTheMainNames",
          "TagsAndQueues", "CreationForms", "PassesFromScripts", "LerpBetweenMaterials", "MaterialKeywords",
          "NewBlockAnswersNeutrally", "BlockTextures", "ReleasedBlockRaises"})
        EXPECT_EQ(Run("MaterialBindingScenarios", scenario), "") << scenario;
}

TEST_F(MaterialBindings, ColourSpaceScenarios)
{
    for (const int space : {0, 1})
    {
        SetActiveColorSpaceOverride(space);
        EXPECT_EQ(Run("MaterialBindingScenarios", "VectorsAndColorsShareOneValue"), "") << "colour space " << space;
        EXPECT_EQ(Run("MaterialBindingScenarios", "BlockColorsFollowTheColorSpace"), "") << "colour space " << space;
    }
}

TEST_F(MaterialBindings, ShaderStaticsWriteTheGlobalSheet)
{
    ASSERT_EQ(Run("MaterialBindingScenarios", "GlobalValues"), "");
    Tintscript::PropertySheet& sheet = Tintscript::GetGlobalPropertySheet();
    EXPECT_EQ(sheet.GetFloat(GetFastPropertyNameID("_GlobalFloat")), 1.5f);
    // The integer is read through GetFloat: the sheet holds 4 as 4.0f.
    EXPECT_EQ(sheet.GetFloat(GetFastPropertyNameID("_GlobalInt")), 4.0f);
    EXPECT_EQ(sheet.GetVector(GetFastPropertyNameID("_GlobalVector")), Vector4f(1, 2, 3, 4));
    // Global colours are kept as given, in either colour space.
    EXPECT_EQ(sheet.GetVector(GetFastPropertyNameID("_GlobalColor")), Vector4f(0.5f, 0.5f, 0.5f, 1.0f));
    Tintscript::TexEnv* env = sheet.GetTexEnv(GetFastPropertyNameID("_GlobalTexture"));
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetMatrixProperty(), GetFastPropertyNameID("_GlobalMatrix"));
    EXPECT_FALSE(env->IsIdentity());
}

// Once 64 names have indices, a new name sets and clears no bit.
TEST_F(MaterialBindings, KeywordPastTheLimitSetsNoBit)
{
    CleanupShaderKeywords();
    // The condition looks at the count and not at i, so the loop stops at a full table however
    // many names it started with: from 60 of 64, FILLER_0 to FILLER_3 fill it.
    for (int i = 0; GetShaderKeywordCount() < kMaxShaderKeywords; ++i)
        GetShaderKeywordIndex(("FILLER_" + std::to_string(i)).c_str());
    ShaderKeywordSet& global = GetGlobalShaderKeywords();
    // The name global refers to the live set, while before is a copy of it, so the set can be
    // compared and put back.
    const ShaderKeywordSet before = global;
    // The result is only kept for now: asserting here would return early on failure and leave a
    // full keyword table to the tests that follow.
    const std::string result = Run("MaterialBindingScenarios", "KeywordPastTheLimit");
    const ShaderKeywordSet after = global;
    global = before;
    CleanupShaderKeywords();
    ASSERT_EQ(result, "");
    EXPECT_TRUE(after == before);
}

TEST_F(MaterialBindings, SetKeepsOneEntryAddAppends)
{
    ASSERT_EQ(Run("MaterialBindingScenarios", "SetReplacesAddAppends"), "");
    MonoClass* klass = ScenarioClass("MaterialBindingScenarios");
    MonoObject* block = nullptr;
    // The block is taken from the scenario class's static field, so its native entries can be
    // counted after the script has returned.
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), mono_class_get_field_from_name(klass, "Block"),
                                &block);
    const auto* native = static_cast<const MaterialPropertyBlock*>(GetWrapperNativePointer(block));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetPropertyCount(), 3u);
}
}
