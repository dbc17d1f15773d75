// Material passes drawn for real on the OpenGL ES 2.0 device (Mesa llvmpipe,
// headless): a pass's program reads the material's colour, and a material
// keyword switches the program variant.
#include <GLES2/gl2.h>
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"
#include "tests/Runtime/Shaders/ShaderTestSupport.h"

namespace
{
const char kPlainVariant[] =
    "!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "void main() { gl_Position = _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "precision mediump float;\n"
    "uniform vec4 _Color;\n"
    "void main() { gl_FragColor = _Color; }\n"
    "#endif\n";

const char kHalfVariant[] =
    "!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "void main() { gl_Position = _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "precision mediump float;\n"
    "uniform vec4 _Color;\n"
    "void main() { gl_FragColor = _Color * 0.5; }\n"
    "#endif\n";

class ShaderGLESTest : public GLES20Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngine()); }
    static void TearDownTestSuite() { CleanupEngine(); }

    void TearDown() override
    {
        for (Object* object : made)
            DestroyObject(object);
        SetActiveColorSpaceOverride(-2);
        GLES20Test::TearDown();
    }

    // A shader of one pass whose program has the plain variant and, for the
    // keyword, the half variant; culling off, the colour property declared.
    Shader* MakeTintShader()
    {
        Tintscript::Program* program = new Tintscript::Program(2, Tintscript::kVertexProgramSlot);
        program->AddSubProgram(new Tintscript::SubProgram(kPlainVariant), 0, 0);
        ShaderKeywordSet half;
        half.Enable(GetShaderKeywordIndex("HALF_TINT"));
        program->AddSubProgram(new Tintscript::SubProgram(kHalfVariant), half.words[0], half.words[1]);
        EXPECT_EQ(program->GetSubProgramCount(), 2);
        Tintscript::RuntimePass* pass = MakePass();
        pass->state.raster[Tintscript::kRasterCull].constant = 0.0f;
        pass->state.AttachProgram(Tintscript::kVertexProgramSlot, program);
        program->Release();
        pass->state.CreateDeviceStates(0, nullptr);
        Tintscript::RuntimeShader* runtime = MakeRuntimeShader({MakeSubShader({pass})});
        runtime->GetPropertyDefaults().MarkColorProperty(PropertyID("_Color"));
        runtime->GetPropertyDefaults().SetVector(PropertyID("_Color"), Vector4f(1, 1, 1, 1));
        Shader* shader = MakeShader(runtime, "Test/Tint");
        made.push_back(shader);
        return shader;
    }

    // A quad over the whole target through the device's streaming buffer.
    void DrawQuad(const ShaderChannelBinding& channels)
    {
        DynamicVBO& vbo = device->GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(vbo.GetChunk(1u << kShaderChannelVertex, 4, 0, kDrawQuadsNoIndices, &vertices, &indices));
        const float quad[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        std::memcpy(vertices, quad, sizeof(quad));
        vbo.ReleaseChunk(4, 0);
        vbo.DrawChunk(channels);
    }

    std::vector<Object*> made;
};
}

TEST_F(ShaderGLESTest, APassDrawsTheColourItsMaterialSetsAndKeywordsPickTheVariant)
{
    SetActiveColorSpaceOverride(0);
    Material* material = Material::CreateMaterial(MakeTintShader(), 0);
    made.push_back(material);
    material->SetColor(PropertyID("_Color"), ColorRGBAf(1.0f, 0.25f, 0.0f, 1.0f));
    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearAll, black, 1.0f, 0);

    const ShaderChannelBinding* channels = material->SetPass(0);
    ASSERT_NE(channels, nullptr);
    EXPECT_TRUE(device->IsShaderActive(kShaderFragment));
    DrawQuad(*channels);
    std::vector<uint8_t> pixels = ReadPixels(64, 32, 1, 1);
    ExpectPixel(pixels.data(), 255, 64, 0, 255);

    // The material's keyword selects the other variant, which halves the colour.
    material->EnableKeyword("HALF_TINT");
    channels = material->SetPass(0);
    ASSERT_NE(channels, nullptr);
    DrawQuad(*channels);
    pixels = ReadPixels(64, 32, 1, 1);
    ExpectPixel(pixels.data(), 128, 32, 0, 128);

    // A new value reaches the next draw.
    material->DisableKeyword("HALF_TINT");
    material->SetColor(PropertyID("_Color"), ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    DrawQuad(*material->SetPass(0));
    pixels = ReadPixels(10, 10, 1, 1);
    ExpectPixel(pixels.data(), 0, 0, 255, 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
