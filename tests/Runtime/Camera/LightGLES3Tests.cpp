// Shadows of the builtin "Diffuse" shader drawn for real on the OpenGL ES 3.0
// device (Mesa llvmpipe, headless), where soft shadows are allowed: a soft
// light's receivers average four taps half a texel around the point. Expected
// pixels come from the map texels each tap reads (see LightGLESScene.h).
#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "tests/Runtime/Camera/CameraGLESSuite.h"
#include "tests/Runtime/Camera/LightGLESScene.h"

namespace
{
class LightGLES3Test : public CameraGLESSuite<LightGLES3Test, kSize, 3, LightScene>
{
protected:
    void SetUp() override
    {
        CameraGLESSuite::SetUp();
        if (IsSkipped())
            return;
        saved = GetGraphicsCaps();
        MakeSceneObjects();
    }
    void TearDown() override
    {
        LightScene::TearDown();
        if (device != nullptr)
            GetGraphicsCaps() = saved;
    }

    // The stepped shadow at low resolution (a cube covers a few texels each way,
    // each several pixels wide), with soft shadows allowed.
    Light& MakeSoftSunScene()
    {
        renderSettings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        Light& sun = MakeSteppedShadowScene();
        quality->SetShadows(2);
        sun.GetShadowSettingsForEdit().m_Resolution = 1;
        EXPECT_TRUE(GetSoftShadowsEnabled());
        return sun;
    }

    // Maps hold depth, compared by the shader, instead of native comparison.
    static void UseDepthMaps()
    {
        GetGraphicsCaps().hasNativeShadowMap = false;
        GetGraphicsCaps().hasNativeShadowMaps = false;
    }

    GraphicsCaps saved;
};
}

// A depth map is point filtered: around the step a hard light shows two values;
// a soft light's four taps read the 2 x 2 texels around the point, giving 1/2
// along the edges, 3/4 at the outer corner, 1/4 at the inner one, 0 and 1.
TEST_F(LightGLES3Test, ASoftSunShadowAveragesFourDepthTaps)
{
    UseDepthMaps();
    Light& sun = MakeSoftSunScene();
    sun.SetShadows(kShadowHard);
    const std::map<int, int> hard = ExpectShadowCornerTerms(ShadowTaps::kOneNearest);
    EXPECT_EQ(hard.size(), 2u);
    EXPECT_GT(hard.count(0), 0u);
    EXPECT_GT(hard.count(100), 0u);

    sun.SetShadows(kShadowSoft);
    const std::map<int, int> soft = ExpectShadowCornerTerms(ShadowTaps::kFourNearest);
    EXPECT_EQ(soft.size(), 5u);
    for (int term : {0, 25, 50, 75, 100})
        EXPECT_GT(soft.count(term), 0u) << term;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// With native comparison a soft light's map is filtered: each of the four taps
// blends the comparisons of the four texels around it. A hard light's map is
// not, and its corner keeps two values.
TEST_F(LightGLES3Test, ASoftSunShadowAveragesFourFilteredNativeTaps)
{
    ASSERT_TRUE(GetGraphicsCaps().hasNativeShadowMap);
    Light& sun = MakeSoftSunScene();
    sun.SetShadows(kShadowHard);
    const std::map<int, int> hard = ExpectShadowCornerTerms(ShadowTaps::kOneNearest);
    EXPECT_EQ(hard.size(), 2u);

    sun.SetShadows(kShadowSoft);
    const std::map<int, int> soft = ExpectShadowCornerTerms(ShadowTaps::kFourBilinear);
    // A ramp: many terms besides 0 and 1.
    EXPECT_GT(soft.size(), 10u);
    EXPECT_GT(soft.count(0), 0u);
    EXPECT_GT(soft.count(100), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The lamps' soft variants: a spot light's filtered native taps and a point
// light's four taps around the direction into its cube leave pixels between
// shadowed and lit along the shadow's edge; hard ones leave none. Without
// shadows the lamp lights the shadowed point by the attenuation curve.
TEST_F(LightGLES3Test, ASoftSpotLightsShadowEdgeIsARamp) { EXPECT_GT(ExpectLampShadow(kLightTypeSpot, kShadowSoft), 0); }

TEST_F(LightGLES3Test, ASoftPointLightsShadowEdgeIsARamp) { EXPECT_GT(ExpectLampShadow(kLightTypePoint, kShadowSoft), 0); }

TEST_F(LightGLES3Test, ASpotLightsHardShadowEdgeHasNothingBetween) { EXPECT_EQ(ExpectLampShadow(kLightTypeSpot), 0); }

TEST_F(LightGLES3Test, APointLightsHardShadowEdgeHasNothingBetween) { EXPECT_EQ(ExpectLampShadow(kLightTypePoint), 0); }

namespace
{
GLuint CompileStage(GLenum kind, const char* text)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok);
    return shader;
}

// Alpha of the 2D texture `name` at u (v 0.5) for each u, as the lit shader
// samples it, each written as three base-255 digits so 16-bit values show whole.
std::vector<double> SampleAlpha(GLuint name, const std::vector<float>& us)
{
    const char* vertex = "#version 300 es\nin vec2 p;\nvoid main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
    const char* fragment =
        "#version 300 es\nprecision highp float;\nuniform sampler2D t;\nuniform float u[8];\nout vec4 c;\n"
        "void main() { float a = texture(t, vec2(u[int(gl_FragCoord.x)], 0.5)).a * 255.0;\n"
        "  float f = fract(a) * 255.0;\n"
        "  c = vec4(floor(a), floor(f), fract(f) * 255.0, 0.0) / 255.0; }\n";
    const GLuint program = glCreateProgram();
    const GLuint stages[2] = {CompileStage(GL_VERTEX_SHADER, vertex), CompileStage(GL_FRAGMENT_SHADER, fragment)};
    glAttachShader(program, stages[0]);
    glAttachShader(program, stages[1]);
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    GLuint target = 0, framebuffer = 0, buffer = 0;
    glGenRenderbuffers(1, &target);
    glBindRenderbuffer(GL_RENDERBUFFER, target);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 8, 1);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target);
    glViewport(0, 0, 8, 1);
    for (GLenum state : {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_STENCIL_TEST, GL_SCISSOR_TEST})
        glDisable(state);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    glUniform1i(glGetUniformLocation(program, "t"), 0);
    std::vector<float> padded(us);
    padded.resize(8, 0.0f);
    glUniform1fv(glGetUniformLocation(program, "u"), 8, padded.data());
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glBindVertexArray(0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    uint8_t pixels[32] = {};
    glReadPixels(0, 0, 8, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glDisableVertexAttribArray(0);
    glDeleteBuffers(1, &buffer);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &target);
    glDeleteProgram(program);
    glDeleteShader(stages[0]);
    glDeleteShader(stages[1]);
    std::vector<double> alphas;
    for (size_t i = 0; i < us.size(); ++i)
        alphas.push_back((pixels[4 * i] + pixels[4 * i + 1] / 255.0 + pixels[4 * i + 2] / 65025.0) / 255.0);
    return alphas;
}
}

// The builtin attenuation texture keeps its 16-bit texels on this device: the
// curve read back at texel centres (texel i holds t = i / 1024) is within a
// sixteenth of an 8-bit step of the formula, where the high byte alone would
// miss by up to a whole step. Done-when points: 1 at 0, 1/17 at 0.64, 0 at 1.
TEST_F(LightGLES3Test, TheAttenuationTextureHoldsTheCurveAtSixteenBits)
{
    Texture2D* attenuation = GetAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    if (!GetGraphicsCaps().textureFormatSupported[kTexFormatAlphaLum16])
        GTEST_SKIP() << "driver without 16-bit textures: the attenuation has 8-bit texels";
    ASSERT_EQ(attenuation->GetTextureFormat(), int(kTexFormatAlphaLum16));
    const GLuint name = GLuint(uintptr_t(GetGfxDevice().GetNativeTextureID(attenuation->GetTextureID())));
    // Texel 655 is the first past 0.64 (655.36 / 1024); the high bytes of 39 and 228 read 0.4 of a step high and 0.8 low.
    const int texels[] = {0, 39, 228, 655, 1023};
    std::vector<float> us;
    for (int i : texels)
        us.push_back((float(i) + 0.5f) / 1024.0f);
    us.push_back(1.0f);
    const std::vector<double> alphas = SampleAlpha(name, us);
    for (size_t k = 0; k < std::size(texels); ++k)
        EXPECT_NEAR(alphas[k], LightAttenuateNormalized(float(texels[k]) / 1024.0f), 1.0 / (16.0 * 255.0))
            << "texel " << texels[k];
    EXPECT_NEAR(alphas[0], 1.0, 1e-4);
    EXPECT_NEAR(LightAttenuateNormalized(0.64f), 1.0f / 17.0f, 1e-6f);
    EXPECT_NEAR(alphas[3], 1.0 / 17.0, 0.001);
    EXPECT_NEAR(alphas.back(), 0.0, 1e-3);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
