// Material passes drawn for real on the OpenGL ES 2.0 device (Mesa llvmpipe,
// headless): a pass's program reads the material's colour, and a material
// keyword switches the program variant; a warm pass reads changed values and
// lists that grew after it warmed.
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

const char kScaledColor[] =
    "!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "void main() { gl_Position = _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "precision mediump float;\n"
    "uniform vec4 _Color;\n"
    "uniform float _Scale;\n"
    "void main() { gl_FragColor = _Color * _Scale; }\n"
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
        return MakeShaderOf(program);
    }

    // A shader of one pass drawing the program, culling off, the colour declared.
    Shader* MakeShaderOf(Tintscript::Program* program)
    {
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

TEST_F(ShaderGLESTest, AWarmPassReadsChangedValuesAndListsThatGrew)
{
    SetActiveColorSpaceOverride(0);
    Tintscript::Program* program = new Tintscript::Program(1, Tintscript::kVertexProgramSlot);
    Tintscript::SubProgram* sub = new Tintscript::SubProgram(kScaledColor);
    program->AddSubProgram(sub, 0, 0);
    Material* material = Material::CreateMaterial(MakeShaderOf(program), 0);
    made.push_back(material);
    const int color = PropertyID("_Color"), scale = PropertyID("_Scale");
    material->SetColor(color, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    material->SetFloat(scale, 1.0f);
    const float black[4] = {0, 0, 0, 0};
    struct Step
    {
        const char* name;
        ColorRGBAf color;
        float scale;
        int r, g, b, a;
    };
    // A float among the values: the list is resolved in full at every draw.
    const Step steps[] = {
        {"first draw", ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 255, 128, 0, 255},
        {"scale changed", ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 0.5f, 128, 64, 0, 128},
        {"colour changed", ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 0.5f, 0, 0, 128, 128},
    };
    for (const Step& step : steps)
    {
        material->SetColor(color, step.color);
        material->SetFloat(scale, step.scale);
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        const ShaderChannelBinding* channels = material->SetPass(0);
        ASSERT_NE(channels, nullptr) << step.name;
        DrawQuad(*channels);
        std::vector<uint8_t> pixels = ReadPixels(32, 16, 1, 1);
        ExpectPixel(pixels.data(), step.r, step.g, step.b, step.a);
    }

    // The warm list gains values past the room it had: they are all sent.
    GpuProgramParameters& params = sub->GetParameters(0);
    const int before = params.GetValuesSize();
    for (int i = 0; i < 40; ++i)
        params.AddVectorParam(("_Unused" + std::to_string(i)).c_str(), 0, -1, 4, -1, nullptr);
    EXPECT_GT(params.GetValuesSize(), before);
    material->SetColor(color, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    material->SetFloat(scale, 1.0f);
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    DrawQuad(*material->SetPass(0));
    std::vector<uint8_t> pixels = ReadPixels(32, 16, 1, 1);
    ExpectPixel(pixels.data(), 0, 255, 0, 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
