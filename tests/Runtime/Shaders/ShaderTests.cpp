// The shader asset in the engine: a text that fails, shadow passes, LOD limits,
// demotion, the stored form; the shader name map and dependency lookups.
#include <gtest/gtest.h>

#include <climits>
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "tests/Runtime/Shaders/ShaderTestSupport.h"

namespace
{
// Runs shader objects, built by hand or from text, through loading, sub-shader choice, demotion,
// storage and name lookup. The fixture adds a script mapper to the recording device and error
// shader of its base and registers it as a manager, so that lookups by name have a map to search.
// Objects handed to Keep live until TearDown. The default shader and the global LOD limit are
// shared between tests, so a test that changes them has to put them back.
class ShaderTest : public ShaderEngineTest
{
protected:
    void SetUp() override
    {
        ShaderEngineTest::SetUp();
        mapper = static_cast<ScriptMapper*>(ProduceObject(kClassScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kScriptMapper, mapper);
    }
    void TearDown() override
    {
        // The manager slot is emptied first, so that it does not point at a destroyed mapper.
        SetManagerInContext(kScriptMapper, nullptr);
        DestroyObject(mapper);
        // Lifts the limit of 300 that the LOD test sets, which would otherwise carry over into
        // later tests.
        Shader::SetGlobalMaximumLOD(INT_MAX);
        ShaderEngineTest::TearDown();
    }
    Shader* Named(Tintscript::RuntimeShader* runtime, const char* name) { return Keep(MakeShader(runtime, name)); }
    ScriptMapper* mapper = nullptr;
};
}

TEST_F(ShaderTest, TextThatFailsDrawsWithTheErrorShader)
{
    Shader* shader = Keep(static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault)));
    shader->Reset();
    LogCapture log;
    EXPECT_FALSE(shader->SetScriptText("Shader \"Broken\" { this is not a shader"));
    EXPECT_FALSE(shader->IsSupported());
    // The same pointer, not a copy: a failed shader borrows the error shader's runtime shader.
    EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetDefault()->GetRuntimeShader());
    const std::vector<std::string> prints = log.Prints();
    // The parse's own error with its line, then the warning and its message.
    const auto warning = std::find(prints.begin(), prints.end(), "WARNING: Shader ");
    // The warning's prefix and its message are separate prints. Both iterators are checked before
    // the second is read, as stepping past the end is undefined.
    ASSERT_NE(warning, prints.end());
    ASSERT_NE(warning + 1, prints.end());
    EXPECT_EQ((warning + 1)->rfind("Unsupported: '", 0), 0u);
    EXPECT_NE((warning + 1)->find("' - Setting to default shader."), std::string::npos);
    EXPECT_NE(log.Console().find("Shader error in '"), std::string::npos);
}

TEST_F(ShaderTest, ShadowPassesAreFoundInAnySubShaderIgnoringCase)
{
    // The active sub-shader has no shadow pass, so both passes must come from the second one,
    // whose tags differ in case from each other.
    Tintscript::RuntimeSubShader* first = MakeSubShader({MakePass("ForwardBase")});
    Tintscript::RuntimeSubShader* second = MakeSubShader({MakePass("ShadowCaster"), MakePass("SHADOWCOLLECTOR")});
    Shader* shader = Named(MakeRuntimeShader({first, second}), "Test/Shadows");
    ASSERT_TRUE(shader->IsSupported());
    EXPECT_EQ(shader->GetRuntimeShader()->GetActiveSubShaderIndex(), 0);
    EXPECT_EQ(shader->GetCachedShadowCasterPass(), &second->GetPass(0));
    EXPECT_EQ(shader->GetShadowCasterPass(0), &second->GetPass(0));
    EXPECT_EQ(shader->GetShadowCasterPass(1), &second->GetPass(0)); // its own
    EXPECT_EQ(shader->GetShadowCollectorPass(0), &second->GetPass(1));
    // Turning casting off on sub-shader 0 also stops it from borrowing the caster of sub-shader 1.
    first->castsShadows = false;
    EXPECT_EQ(shader->GetShadowCasterPass(0), nullptr);
    EXPECT_EQ(shader->GetShaderName(), "Test/Shadows");
    EXPECT_EQ(shader->FindSubShaderWithTag(Tintscript::GetShaderTagID("RenderType"), Tintscript::GetShaderTagID("Opaque")), -1);
    // The tag is added after loading and is still found, so the search reads the live tags. The
    // lower-case "opaque" below matches because tag IDs ignore case.
    SetTag(second->tags, "RenderType", "Opaque");
    EXPECT_EQ(shader->FindSubShaderWithTag(Tintscript::GetShaderTagID("RenderType"), Tintscript::GetShaderTagID("opaque")), 1);
}

TEST_F(ShaderTest, LODLimitsOfAShaderAndOfAll)
{
    Shader* shader = Named(MakeRuntimeShader({MakeSubShader({MakePass()}, 600), MakeSubShader({MakePass()}, 200)}), "Test/LOD");
    EXPECT_EQ(shader->GetMaximumLOD(), -1);
    Shader::SetGlobalMaximumLOD(300);
    // 600 is above the global limit of 300 and 200 is within it, so index 1 is chosen.
    EXPECT_EQ(shader->GetRuntimeShader()->GetActiveSubShaderIndex(), 1);
    // A shader's own limit replaces the global one instead of being combined with it: the smaller
    // of 700 and 300 would still rule out the 600 sub-shader.
    shader->SetMaximumLOD(700);
    EXPECT_EQ(shader->GetRuntimeShader()->GetActiveSubShaderIndex(), 0);
    // A shader on the error shader's runtime shader changes the shared one.
    Shader* failed = Keep(static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault)));
    {
        LogCapture quiet;
        failed->SetScriptText("nothing");
    }
    failed->SetMaximumLOD(150);
    EXPECT_EQ(Shader::GetDefault()->GetMaximumLOD(), 150);
    // The error shader outlives this test, so the limit of 150 set through the failed shader has
    // to be taken off again.
    failed->SetMaximumLOD(-1);
}

TEST_F(ShaderTest, ProgramsThatCannotServeTheKeywordsDemoteTheShader)
{
    // No sub-program is added, so the program has nothing to offer for any set of keywords.
    Tintscript::Program empty(0, 1);
    empty.SetSingleIndex(0);
    Tintscript::RuntimePass* pass = MakePass();
    pass->state.AttachProgram(Tintscript::kVertexProgramSlot, &empty);
    Shader* shader = Named(MakeRuntimeShader({MakeSubShader({pass})}), "Test/Demoted");
    Material* material = Keep(Material::CreateMaterial(shader, 0));
    ASSERT_TRUE(shader->IsSupported());
    // Setting the pass finds the program lacking but just queues the shader;
    // ProcessUnsupportedQueue does the demotion.
    material->SetPass(0);
    EXPECT_TRUE(shader->IsSupported()); // demoted after the camera, not during the draw
    Shader::ProcessUnsupportedQueue();
    EXPECT_FALSE(shader->IsSupported());
    // The error shader's one pass has no light mode tag, so there is no caster to cache.
    EXPECT_EQ(shader->GetCachedShadowCasterPass(), nullptr);
}

TEST_F(ShaderTest, StoredShadersAreAlwaysBaked)
{
    Shader* dependency = Named(MakeRuntimeShader({MakeSubShader({MakePass()})}), "Test/Dependency");
    Shader* shader = Named(MakeRuntimeShader({MakeSubShader({MakePass()})}), "Test/Stored");
    shader->GetDependencies().push_back(PPtr<Shader>(dependency));
    // Set to false on purpose, so that the 1 found in the bytes must come from the storing itself.
    shader->SetBaked(false);
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*shader, bytes, 0);
    // Name, script and path (three empty strings), one dependency, the baked byte.
    ASSERT_EQ(bytes.size(), 4u * 3 + 4 + 8 + 4);
    // The flag takes one byte of a four-byte group: of 28 bytes in all, it is at index 24.
    EXPECT_EQ(bytes[bytes.size() - 4], 1);
    Shader* copy = Keep(static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault)));
    DeserializeObjectFromBytes(*copy, bytes, 0);
    EXPECT_TRUE(copy->IsBaked());
    ASSERT_EQ(copy->GetDependencies().size(), 1u);
    // The dependency is stored as a reference, so the copy resolves to the same live object.
    EXPECT_EQ(copy->GetDependencies()[0].Resolve(), dependency);
}

TEST_F(ShaderTest, DependenciesResolveByNameBakedOrThroughTheMap)
{
    Shader* specular = Named(MakeRuntimeShader({MakeSubShader({MakePass()})}), "Specular");
    mapper->AddShader(specular, "Specular");
    std::vector<PPtr<Shader>> list;
    // Baked with an empty list: the map is not consulted.
    EXPECT_EQ(FindShaderForDependency("Specular", list, true), nullptr);
    // Not baked: found through the map (old names too) and listed once.
    EXPECT_EQ(FindShaderForDependency(" Glossy", list, false), specular);
    // The call before already listed this shader under its old name, so a second entry would show
    // here.
    EXPECT_EQ(FindShaderForDependency("Specular", list, false), specular);
    EXPECT_EQ(list.size(), 1u);
    // Baked: among the list only, by declared name or its old name.
    EXPECT_EQ(FindShaderForDependency(" Glossy", list, true), specular);
    EXPECT_EQ(FindShaderForDependency("Diffuse", list, true), nullptr);
    Tintscript::SetCurrentShaderName("Outer");
    // The current shader name is global, and a lookup made for another shader must leave it as it
    // was.
    FindShaderForDependency("Specular", list, false);
    EXPECT_STREQ(Tintscript::GetCurrentShaderName(), "Outer");
}

TEST_F(ShaderTest, NameMapPrefersShadersThatAreNoHiddenDefaults)
{
    Shader* earlier = Named(MakeRuntimeShader({MakeSubShader({MakePass()})}), "Same");
    Shader* later = Named(MakeRuntimeShader({MakeSubShader({MakePass()})}), "Same");
    mapper->AddShader(earlier, "Same");
    mapper->AddShader(later, "Same");
    later->SetHideFlags(13);
    EXPECT_EQ(mapper->FindShader("Same"), earlier);
    // The flags change sides, so that the result cannot come from the order in which the two were
    // added.
    later->SetHideFlags(0);
    earlier->SetHideFlags(13);
    EXPECT_EQ(mapper->FindShader("Same"), later);
    EXPECT_EQ(mapper->FindShader("Other"), nullptr);

    EXPECT_LT(CompareStrings("ab", "abc"), 0);
    EXPECT_LT(CompareStrings("abc", "abd"), 0);
    // 0xC0 is 192 unsigned, above 'a' at 97; as a signed char it would be -64 and sort first.
    EXPECT_GT(CompareStrings("\xC0", "a"), 0); // bytes compare unsigned
    EXPECT_EQ(CompareStrings("abc", "abc"), 0);
    EXPECT_STREQ(GetLegacyShaderName(" Glossy"), "Specular");
    EXPECT_STREQ(GetLegacyShaderName("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"), "Nature/Terrain/Diffuse");
    // The leading space belongs to the old name, so "Glossy" without it is unknown.
    EXPECT_EQ(GetLegacyShaderName("Glossy"), nullptr);

    // The stored map keeps the first of a shader listed twice.
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*mapper, bytes, 0);
    ScriptMapper* copy =
        Keep(static_cast<ScriptMapper*>(ProduceObject(kClassScriptMapper, 0, kMemBaseObject, kCreateObjectDefault)));
    DeserializeObjectFromBytes(*copy, bytes, 0);
    // Both entries survive although their names are equal: what counts as a duplicate is the
    // shader, not the name.
    EXPECT_EQ(copy->GetObjectToName().size(), 2u);
    // The copy refers to the same live shaders, so the flags still set on the earlier one decide
    // here too.
    EXPECT_EQ(copy->FindShader("Same"), later);
}
