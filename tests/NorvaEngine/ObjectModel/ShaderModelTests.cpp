// The managed Shader, Material and MaterialPropertyBlock inside the engine on the
// recording device: a shader built in the engine and entered in the shader name
// map, found and used by scripts.
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Wraps a runtime shader in an engine object. The object is reset first and then takes the runtime
// in PostLoad; shadow passes are cached last, when there are passes to look at. It does not enter
// the shader in the name map, which the fixture does separately.
Shader* MakeShaderObject(Tintscript::RuntimeShader* runtime, const char* name)
{
    Shader* shader = static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    // PostLoad has no name parameter; the name travels through this shared setting and so has to
    // be set before the call.
    Tintscript::SetCurrentShaderName(name);
    shader->PostLoad(runtime);
    shader->CacheShadowPasses();
    return shader;
}

// Builds the smallest usable shader by hand: one sub shader holding one normal pass. The caller
// hands the result to MakeShaderObject.
Tintscript::RuntimeShader* OnePassShader()
{
    Tintscript::RuntimeShader* runtime = new Tintscript::RuntimeShader();
    Tintscript::RuntimeSubShader* subShader = new Tintscript::RuntimeSubShader();
    subShader->passes.push_back(new Tintscript::RuntimePass(Tintscript::kPassNormal));
    // The pass is pushed directly, so the count is set by hand to match. With 1 here, pass 0 is
    // the only valid index, which the SetPass test relies on.
    subShader->validPassCount = 1;
    runtime->subShaders.push_back(subShader);
    return runtime;
}

class ManagedShader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        ObjectModelLog().Clear();
        // The default shader is made only when none is set and TearDown leaves it in place, so
        // later tests in the same process share it.
        if (Shader::GetDefault() == nullptr)
            Shader::SetDefault(MakeShaderObject(OnePassShader(), "Hidden/Error"));
        mapper = GetScriptMapperPtr();
        // An existing mapper is used as it is. Only one made here is remembered in ownMapper, so
        // TearDown never destroys a mapper that belongs to someone else.
        if (mapper == nullptr)
        {
            ownMapper = static_cast<ScriptMapper*>(ProduceObject(kClassScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
            SetManagerInContext(kScriptMapper, ownMapper);
            mapper = ownMapper;
        }
        Tintscript::RuntimeShader* runtime = OnePassShader();
        Tintscript::PropertySheet& defaults = runtime->GetPropertyDefaults();
        // Only _Color is marked as a colour. _Offsets is also a four-part vector but stays
        // unmarked, and the colour space test depends on that difference.
        defaults.MarkColorProperty(GetFastPropertyNameID("_Color"));
        defaults.SetVector(GetFastPropertyNameID("_Color"), Vector4f(1, 1, 1, 1));
        defaults.SetVector(GetFastPropertyNameID("_Offsets"), Vector4f(0, 0, 0, 0));
        defaults.SetFloat(GetFastPropertyNameID("_Glossiness"), 0.5f);
        defaults.AddTexEnv(GetFastPropertyNameID("_MainTex"), new Tintscript::TexEnv());
        colored = MakeShaderObject(runtime, "Test/Colored");
        mapper->AddShader(colored, "Test/Colored");
    }
    void TearDown() override
    {
        if (ownMapper != nullptr)
        {
            // The context lets go of the mapper before it is destroyed, so it is not left holding
            // a dead pointer.
            SetManagerInContext(kScriptMapper, nullptr);
            DestroyObject(ownMapper);
        }
        // Done here and not at the end of the colour test, because a failed ASSERT leaves that
        // test early and its override would carry over to the next one.
        SetActiveColorSpaceOverride(-2);
        // The device is a member of the fixture and dies with it, so the global pointer must be
        // cleared first.
        SetGfxDevice(nullptr);
    }

    // The material the last scenario made.
    Material* MadeMaterial()
    {
        // Reads the static managed field Made straight from the class, so it has to be called
        // after a scenario that fills the field. The managed reference is then turned into the
        // native material.
        MonoClass* scenarios = ScenarioClass("ShaderScenarios");
        MonoObject* value = nullptr;
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), scenarios),
                                    mono_class_get_field_from_name(scenarios, "Made"), &value);
        return static_cast<Material*>(ScriptingWrapperToObject(value));
    }

    RecordingGfxDevice device;
    ScriptMapper* mapper = nullptr;
    ScriptMapper* ownMapper = nullptr;
    Shader* colored = nullptr;
};

TEST_F(ManagedShader, ColoursInGammaAndLinearSpace)
{
    for (const int space : {0, 1})
    {
        // Set before the scenario runs, so that the colours the script sets are stored under this
        // colour space.
        SetActiveColorSpaceOverride(space);
        ASSERT_EQ(RunScenario("ShaderScenarios", "ColorsReadBackAsSet"), "") << space;
        Material* material = MadeMaterial();
        ASSERT_NE(material, nullptr);
        const Vector4f color = material->GetPropertySheet()->GetVector(GetFastPropertyNameID("_Color"));
        // In linear space the sheet holds the converted value: ((0.5 + 0.055) / 1.055) ^ 2.4 is
        // about 0.2140. In gamma space 0.5 is stored unchanged.
        EXPECT_NEAR(color.x, space == 1 ? 0.2140f : 0.5f, 1e-4f) << space;
        // Alpha is not a colour channel and is the same in both spaces.
        EXPECT_EQ(color.w, 0.5f);
        // Not marked as a colour in SetUp, so the same 0.5 values stay unconverted even in linear
        // space.
        EXPECT_EQ(material->GetPropertySheet()->GetVector(GetFastPropertyNameID("_Offsets")), Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
        // The saved properties keep the value as the script set it in both spaces; the conversion
        // shows only in the property sheet.
        EXPECT_EQ(material->GetSavedProperties().m_Colors.at(GetFastPropertyNameID("_Color")).r, 0.5f);
    }
}

TEST_F(ManagedShader, SetPassRefusesANegativePassWithTheMessage)
{
    // The one valid pass has index 0, so -1 lies just below the range and 1 just above it. Both
    // refusals are logged with the number asked for.
    ASSERT_EQ(RunScenario("ShaderScenarios", "SetPassRefusesPassesOutsideSubShaderZero"), "");
    EXPECT_TRUE(ObjectModelLog().Contains(
        "Trying to access pass -1, but material 'Test/Colored' subshader (0) has only 1 valid passes."));
    EXPECT_TRUE(
        ObjectModelLog().Contains("Trying to access pass 1, but material 'Test/Colored' subshader (0) has only 1 valid passes."));
}

TEST_F(ManagedShader, PropertyBlocksKeepTheirShapes)
{
    ASSERT_EQ(RunScenario("ShaderScenarios", "PropertyBlocksKeepTheirShapes"), "");
    EXPECT_TRUE(ObjectModelLog().Contains("The material property is different from already stored property."));
}

TEST_F(ManagedShader, ShaderTextWithASyntaxErrorNamesItsLine)
{
    ASSERT_EQ(RunScenario("ShaderScenarios", "ShaderTextFromAScript"), "");
    const std::string console = ObjectModelLog().Console();
    EXPECT_NE(console.find("Shader error in 'Script/Broken': Parse error: syntax error at line 3\n"), std::string::npos)
        << console;
    EXPECT_NE(console.find("Unsupported: 'Script/Broken' - Setting to default shader."), std::string::npos) << console;
    Material* broken = MadeMaterial();
    ASSERT_NE(broken, nullptr);
    // Compares runtime shaders and not Shader objects, so it holds whether the material has the
    // default object itself or another one sharing its runtime.
    EXPECT_EQ(broken->GetShader()->GetRuntimeShader(), Shader::GetDefault()->GetRuntimeShader());
}
}
