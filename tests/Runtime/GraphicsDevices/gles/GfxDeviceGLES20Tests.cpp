// The OpenGL ES 2.0 device on Mesa llvmpipe through a headless EGL context:
// start-up report, programs and fog variants, clears and read-back, render
// surfaces and grabs, state filtering and uniform caches.
#include <sstream>
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <cstdlib>
#include <memory>
#include <vector>
#include "tests/Support/HeadlessGLContext.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/GraphicsDevices/gles/GLESCallCounter.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES20Fixture.h"
#include "tests/Support/LogCapture.h"

namespace
{
// One source holds both stages, each cut out by its VERTEX or FRAGMENT section. The inner #if and
// #ifdef blocks make the split count nesting: a splitter that stopped at the first #endif would
// cut the vertex stage off before main. _Count is multiplied by 0.0, so it never changes the
// colour and a GLSL compiler may drop it; tests that use it must accept a location of -1.
const char kProgram[] =
    "!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "uniform vec4 norva_LightColor0;\n"
    "varying vec4 color;\n"
    "#if 1\n"
    "#ifdef NOT_DEFINED\n"
    "#error nested sections must stay\n"
    "#endif\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = norva_LightColor0; }\n"
    "#endif\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "varying vec4 color;\n"
    "uniform vec4 _Tint;\n"
    "uniform int _Count;\n"
    "#if 1\n"
    "void main() { gl_FragColor = color * _Tint + vec4(float(_Count)) * 0.0; }\n"
    "#endif\n"
    "#endif\n";

}

TEST_F(GLES20Test, StartsAndReportsRendererVendorAndVersion)
{
    EXPECT_NE(report.find("Renderer: llvmpipe"), std::string::npos) << report;
    EXPECT_NE(report.find("Vendor:   "), std::string::npos);
    EXPECT_NE(report.find("Version:  OpenGL ES"), std::string::npos);
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    EXPECT_TRUE(caps.isPowerVR);
    EXPECT_GE(caps.maxVertexAttribs, 8);
    EXPECT_GE(caps.maxTextureUnits, 8);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLES20);
    EXPECT_EQ(device->GetCurrentTargetWidth(), 128);

    // The extension list wraps between names: every name of the driver's list is on a line
    // whole, and no line is longer than the console's.
    std::vector<std::string> lines;
    // Each pass takes the text from the first GL_ of a line up to its newline, so anything printed
    // before the first name is left out. The search resumes at that newline. If the last line has
    // no newline, end becomes npos, substr takes the rest and the next find ends the loop.
    for (size_t start = report.find("GL_"), end; start != std::string::npos; start = report.find("GL_", end))
    {
        end = report.find('\n', start);
        lines.push_back(report.substr(start, end - start));
    }
    // Lines are joined with a space, so a name broken across two lines stays in two pieces and the
    // whole-word search below fails for it.
    std::string joined;
    for (const std::string& line : lines)
    {
        EXPECT_LE(line.size(), 1023u);
        joined += line + " ";
    }
    std::istringstream names(caps.extensions);
    // The spaces on both sides make the match a whole word; without them a name that is only the
    // beginning of a longer one would count as found.
    for (std::string name; names >> name;)
        EXPECT_NE((" " + joined).find(" " + name + " "), std::string::npos) << name;
}

TEST_F(GLES20Test, ClearReadsBackTheColour)
{
    // Expected bytes are the floats times 255, rounded: 0.25 gives 63.75 and so 64, 0.5 gives
    // 127.5 and so 128, 0.75 gives 191.25 and so 191.
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    device->Clear(kGfxClearAll, color, 1.0f, 0);
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, 4, 4);
    // The 4 by 4 block comes back as 16 pixels of four bytes each, hence the step of 4 per pixel.
    for (int i = 0; i < 16; ++i)
        ExpectPixel(&pixels[size_t(i) * 4], 64, 128, 191, 255);
}

TEST_F(GLES20Test, ProgramWithNestedIfsCompilesAndFogVariantIsBuiltOnce)
{
    // Captures what the device logs during compilation, so that the first message can be shown if
    // the program turns out unsupported.
    LogCapture log;
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(kProgram, output));
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported()) << (log.Count() ? log.Entries()[0].message : "");
    GlslGpuProgramGLES& glsl = static_cast<GlslGpuProgramGLES&>(*program);
    // Index 0 is the base program; a fog variant sits at the index of its fog mode, as the calls
    // with 2 below show.
    EXPECT_NE(glsl.GetGLProgram(0), 0u);
    ASSERT_TRUE(output.channelBinding);
    // kProgram declares a single attribute, _glesVertex, and the binding must feed it from the
    // vertex channel.
    EXPECT_EQ(output.channelBinding->GetSourceForTarget(1), kShaderChannelVertex);

    GpuProgramParameters fogParams;
    // The call answers with the mode that can be used. It returns 2 once the variant for mode 2
    // links, and it fills fogParams for that variant, apart from the parameters of the base
    // program.
    EXPECT_EQ(glsl.CreateFogVariant(2, fogParams, *output.channelBinding), 2);
    const unsigned variant = glsl.GetGLProgram(2);
    EXPECT_NE(variant, 0u);
    // The counter is read after the first build, so the second request has to be answered from the
    // stored variant: no GL call, the same program name.
    const uint64_t calls = GetGLESCallCount();
    EXPECT_EQ(glsl.CreateFogVariant(2, fogParams, *output.channelBinding), 2);
    EXPECT_EQ(GetGLESCallCount(), calls);
    EXPECT_EQ(glsl.GetGLProgram(2), variant);
    // Mode 0 needs no variant, so the answer is 0, the index of the base program.
    EXPECT_EQ(glsl.CreateFogVariant(0, fogParams, *output.channelBinding), 0);
}

TEST_F(GLES20Test, BrokenProgramIsUnsupportedAndNeverBound)
{
    LogCapture log;
    CreateGpuProgramOutput output;
    // Only the vertex stage is malformed; the fragment stage is valid GLSL, so the failure must be
    // noticed from one bad stage alone.
    std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(
        "!!GLES\n#ifdef VERTEX\nvoid main() { nope }\n#endif\n#ifdef FRAGMENT\nvoid main(){}\n#endif\n", output));
    // A failed compile still returns an object. Callers have to ask IsSupported, because a null
    // check does not detect the failure.
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_TRUE(log.Contains("GLSL error"));
    GlslGpuProgramGLES& glsl = static_cast<GlslGpuProgramGLES&>(*program);
    GpuProgramParameters params;
    GfxFogParams fog;
    fog.mode = kFogUnknown;
    // Applying an unsupported program answers -1 and must leave GL's current program at 0, which
    // also shows that the failed creation left nothing bound.
    EXPECT_EQ(glsl.ApplyForDraw(params, fog, device->GetBuiltinParamValues()), -1);
    EXPECT_EQ(GetCurrentGLProgram(), 0u);
}

TEST_F(GLES20Test, RepeatedStateSetsIssueNoGLCall)
{
    // Source factor 5 is the one read back below as GL_SRC_ALPHA. Blending must be on for the
    // filter to have real state to compare.
    GfxBlendState alpha;
    alpha.srcBlend = 5;
    alpha.dstBlend = 10;
    const DeviceBlendState* blend = device->CreateBlendState(alpha);
    const DeviceDepthState* depth = device->CreateDepthState(GfxDepthState());
    const DeviceRasterState* raster = device->CreateRasterState(GfxRasterState());
    const DeviceStencilState* stencil = device->CreateStencilState(GfxStencilState());
    // The first round brings GL and the device's cached state into line and may issue any number
    // of calls. The counter is read only after it, so the second, identical round must add none.
    device->SetBlendState(blend, 0.0f);
    device->SetDepthState(depth);
    device->SetRasterState(raster);
    device->SetStencilState(stencil, 1);
    const uint64_t calls = GetGLESCallCount();
    device->SetBlendState(blend, 0.0f);
    device->SetDepthState(depth);
    device->SetRasterState(raster);
    device->SetStencilState(stencil, 1);
    EXPECT_EQ(GetGLESCallCount(), calls);
    // GL itself is asked as well, since a cache that swallowed the first round too would pass the
    // call count check.
    GLint src = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));

    // After invalidation the same state reaches GL again.
    device->InvalidateState();
    const uint64_t afterInvalidate = GetGLESCallCount();
    device->SetBlendState(blend, 0.0f);
    EXPECT_GT(GetGLESCallCount(), afterInvalidate);
}

TEST_F(GLES20Test, RenderSurfaceIsClearedReadBackAndGrabbed)
{
    const TextureID textureID = device->CreateTextureID();
    RenderSurfaceHandle color = device->CreateRenderColorSurface(textureID, 64, 32, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 64, 32, 1, 2, 2, 0);
    device->SetRenderTargets(1, &color, depth, 0, 0);
    // The current size follows the requested targets at once, before ApplyRenderTargets has run.
    EXPECT_EQ(device->GetCurrentTargetWidth(), 64);
    EXPECT_EQ(device->GetCurrentTargetHeight(), 32);
    // The status query looks at whatever framebuffer GL has bound, so the new targets must be
    // applied first; otherwise it would judge the previous one.
    device->ApplyRenderTargets();
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    device->SetViewport(0, 0, 64, 32);
    const float red[4] = {1, 0, 0, 1};
    device->Clear(kGfxClearAll, red, 1.0f, 0);
    // (63, 31) is the corner farthest from the origin, so a clear limited to a smaller area would
    // miss it.
    std::vector<uint8_t> pixels = ReadPixels(63, 31, 1, 1);
    ExpectPixel(pixels.data(), 255, 0, 0, 255);

    // Grab the back buffer's lower-left corner into the surface's texture.
    RenderSurfaceHandle backColor = device->GetBackBufferColorSurface();
    device->SetRenderTargets(1, &backColor, device->GetBackBufferDepthSurface(), 0, 0);
    // Blue differs from the red already in the surface, so the pixels that the grab copied can be
    // told from those it left.
    const float blue[4] = {0, 0, 1, 1};
    device->Clear(kGfxClearColor, blue, 1.0f, 0);
    device->GrabIntoRenderTexture(color, depth, 0, 0, 16, 8);
    // The surface must be the target again before reading, because ReadPixels reads the current
    // target and the back buffer was current for the grab.
    device->SetRenderTargets(1, &color, depth, 0, 0);
    pixels = ReadPixels(0, 0, 64, 32);
    ExpectPixel(&pixels[0], 0, 0, 255, 255);
    // The grab covers 16 by 8 pixels, so its last pixel is x 15, y 7: (7 * 64 + 15) * 4 = byte
    // 1852. The next one diagonally, x 16, y 8, starts at byte 2112 and must still be red.
    ExpectPixel(&pixels[(size_t(7) * 64 + 15) * 4], 0, 0, 255, 255);
    ExpectPixel(&pixels[(size_t(8) * 64 + 16) * 4], 255, 0, 0, 255);
    // The surface was bound twice but has one entry: the second bind reuses the framebuffer, and
    // the back buffer takes no entry.
    EXPECT_EQ(device->GetFramebufferCacheSize(), 1);

    // The colour surface is still the active target here. Destroying it sets the caller's handle
    // to null, drops the framebuffer that used it and puts the back buffer in its place.
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(device->GetFramebufferCacheSize(), 0);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
}

TEST_F(GLES20Test, TransformsLightsMaterialAndFogReachTheUniforms)
{
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(kProgram, output));
    ASSERT_NE(program, nullptr);
    GlslGpuProgramGLES& glsl = static_cast<GlslGpuProgramGLES&>(*program);
    GpuProgramParameters& params = *output.parameters;

    // The three matrices are all different, so a missing factor or a wrong order shows. The x
    // range of -2 to 2 scales by 0.5 and the world by 2, which makes the first element 1.
    Matrix4x4f projection, view, world;
    projection.SetOrtho(-2, 2, -1, 1, 0.1f, 10.0f);
    view.SetTranslate(Vector3f(0, 0, -5));
    world.SetScale(Vector3f(2, 3, 4));
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);
    GfxVertexLight light;
    light.color = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    device->SetLight(0, light);
    // Program and matrices are only handed over here; the uniforms are read after BeforeDrawCall,
    // the point by which they have to be in GL.
    device->SetProgram(&glsl, &params);
    device->BeforeDrawCall();

    const unsigned gl = glsl.GetGLProgram(0);
    EXPECT_EQ(GetCurrentGLProgram(), gl);
    float mvp[16];
    glGetUniformfv(gl, glGetUniformLocation(gl, "glstate_matrix_mvp"), mvp);
    // The product is built as projection, then view, then world, so a vertex meets the world
    // matrix first.
    Matrix4x4f expected = projection;
    expected *= view;
    expected *= world;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(mvp[i], expected[i], 1e-5f);
    float lightColor[4];
    glGetUniformfv(gl, glGetUniformLocation(gl, "norva_LightColor0"), lightColor);
    EXPECT_FLOAT_EQ(lightColor[2], 0.3f);

    // Fog mode 2 with its variant built: colour and density parameters arrive.
    GpuProgramParameters fogParams;
    // The variant is a GL program of its own with its own uniform locations, so it needs its own
    // parameter object. Drawing it below with the base program's parameters would address the
    // wrong locations.
    ASSERT_EQ(glsl.CreateFogVariant(2, fogParams, *output.channelBinding), 2);
    GfxFogParams fog;
    fog.mode = kFogExp;
    fog.color = Vector4f(0.5f, 0.25f, 0.125f, 1.0f);
    fog.density = 0.5f;
    // Enabling kFogExp makes the next draw pick the variant at index 2, while the program handed
    // to SetProgram stays the same object.
    device->EnableFog(fog);
    device->SetProgram(&glsl, &fogParams);
    device->BeforeDrawCall();
    const unsigned fogProgram = glsl.GetGLProgram(2);
    EXPECT_EQ(GetCurrentGLProgram(), fogProgram);
    const GLint paramsLocation = glGetUniformLocation(fogProgram, "_norva_FogParams");
    const GLint colorLocation = glGetUniformLocation(fogProgram, "_norva_FogColor");
    ASSERT_GE(paramsLocation, 0);
    float values[4];
    glGetUniformfv(fogProgram, paramsLocation, values);
    // With a density of 0.5 the two terms are 0.5 * 1.2011224 = 0.6005612 and 0.5 * 1.442695 =
    // 0.7213475.
    EXPECT_NEAR(values[0], 0.5f * 1.2011224f, 1e-6f);
    EXPECT_NEAR(values[1], 0.5f * 1.442695f, 1e-6f);
    // GL reports -1 for a uniform that the linker removed, so the colour is checked only when it
    // survived. The parameters are required by the assertion above.
    if (colorLocation >= 0)
    {
        glGetUniformfv(fogProgram, colorLocation, values);
        EXPECT_FLOAT_EQ(values[1], 0.25f);
    }
    // A fog mode whose variant was never built falls back to the base program.
    fog.mode = kFogLinear;
    device->EnableFog(fog);
    // The base parameters go with the base program, which is the one that the fallback uses.
    device->SetProgram(&glsl, &params);
    device->BeforeDrawCall();
    EXPECT_EQ(GetCurrentGLProgram(), gl);
}

TEST_F(GLES20Test, UniformCacheSkipsUnchangedValuesAndTruncatesInts)
{
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(kProgram, output));
    ASSERT_NE(program, nullptr);
    const unsigned gl = static_cast<GlslGpuProgramGLES&>(*program).GetGLProgram(0);
    // glUniform calls act on the program in use, so it has to be bound before a value is set
    // through the cache.
    BindGLProgram(gl);
    UniformValueCache cache;
    cache.Allocate(*output.parameters, -1, -1);
    const GLint tint = glGetUniformLocation(gl, "_Tint");
    const GLint count = glGetUniformLocation(gl, "_Count");
    ASSERT_GE(tint, 0);
    const float value[4] = {1, 2, 3, 4};
    const uint64_t before = GetGLESCallCount();
    // The first set reaches GL and is remembered, the second finds the same four values and is
    // dropped: one call for two sets.
    SetUniformCached(cache, 4, false, tint, value);
    SetUniformCached(cache, 4, false, tint, value);
    EXPECT_EQ(GetGLESCallCount(), before + 1);
    float readBack[4];
    glGetUniformfv(gl, tint, readBack);
    EXPECT_EQ(readBack[3], 4.0f);
    // The compiler may have removed _Count, since the shader multiplies it by 0.0; its location is
    // then -1 and there is nothing to read back.
    if (count >= 0)
    {
        // 2.9 tells truncation from rounding: the integer uniform must become 2, where rounding
        // would give 3.
        const float twoPointNine = 2.9f;
        SetUniformCached(cache, 1, true, count, &twoPointNine);
        GLint asInt = 0;
        glGetUniformiv(gl, count, &asInt);
        EXPECT_EQ(asInt, 2);
    }
    // The cache was allocated by hand and is released the same way, after its last use.
    cache.Free();
}

TEST_F(GLES20Test, UniformSetterCachesVectorsAndForwardsTextures)
{
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(kProgram, output));
    ASSERT_NE(program, nullptr);
    const unsigned gl = static_cast<GlslGpuProgramGLES&>(*program).GetGLProgram(0);
    BindGLProgram(gl);
    UniformValueCache cache;
    cache.Allocate(*output.parameters, -1, -1);
    // The setter works on this test's device and cache, so both must outlive it, and the cache
    // must not be freed until the last set.
    GLESUniformSetter setter(*device, cache);
    const GLint tint = glGetUniformLocation(gl, "_Tint");
    const float value[4] = {1, 2, 3, 4};
    const uint64_t before = GetGLESCallCount();
    setter.SetVector(false, tint, value, 4);
    setter.SetVector(false, tint, value, 4);
    setter.SetVector(false, tint, value, 5); // not a vector size: ignored
    EXPECT_EQ(GetGLESCallCount(), before + 1);
    float readBack[4] = {};
    glGetUniformfv(gl, tint, readBack);
    EXPECT_FLOAT_EQ(readBack[3], 4.0f);

    const TextureID id = device->CreateTextureID();
    device->SetTextureParams(id, 2, 0, 0, 1, false, 0);
    // The setter only forwards textures to the device. The query below reads the binding of the
    // active texture unit, so it also relies on the set leaving its unit active.
    setter.SetTexture(kShaderFragment, 2, 0, id, 2);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // A TextureID is the device's own number; the GL name that is really bound has to be looked up
    // through the device.
    EXPECT_EQ(GLuint(bound), device->GetGLTextureName(id));
    cache.Free();
    device->DeleteTexture(id);
}

TEST_F(GLES20Test, ViewportWaitsForTheTargetsAndTheFirstBindClearsTheBackBuffer)
{
    // Leave red in the back buffer behind the device's back.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Starting a frame leaves the targets requested but not applied. State that depends on them
    // has to wait until they are.
    device->BeginFrame();
    EXPECT_FALSE(device->AreRenderTargetsApplied());
    const uint64_t before = GetGLESCallCount();
    // The rectangle is only stored: no GL call happens now, and GL still reports its old viewport
    // below.
    device->SetViewport(8, 4, 32, 16);
    EXPECT_EQ(GetGLESCallCount(), before);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_NE(viewport[0], 8);

    // A screenshot reads what is bound, without applying the targets.
    uint8_t raw[4] = {};
    // The red pixel proves that the pending clear has not run yet. Two calls are all the capture
    // may cost; applying the targets would add more.
    device->CaptureScreenshot(0, 0, 1, 1, raw);
    ExpectPixel(raw, 255, 0, 0, 255);
    EXPECT_EQ(GetGLESCallCount(), before + 2);

    // Applying them issues the viewport and runs the pending clear.
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, 4, 4);
    ExpectPixel(pixels.data(), 0, 0, 0, 255);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 8);
    EXPECT_EQ(viewport[1], 4);
    EXPECT_EQ(viewport[2], 32);
    EXPECT_EQ(viewport[3], 16);

    // Once applied, every set reaches GL, also an unchanged one; a clear with no
    // flags still issues its one glClear.
    const uint64_t applied = GetGLESCallCount();
    device->SetViewport(8, 4, 32, 16);
    EXPECT_EQ(GetGLESCallCount(), applied + 1);
    const float black[4] = {0, 0, 0, 1};
    device->Clear(0, black, 1.0f, 0);
    EXPECT_EQ(GetGLESCallCount(), applied + 2);
    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
}

TEST_F(GLES20Test, ClearLeavesDepthOffAndSkipsColourOfADepthTarget)
{
    const float blue[4] = {0, 0, 1, 1};
    // Depth 0.5 and stencil 3 make this a clear of all three buffers, after which the depth and
    // stencil state that it touched is examined.
    device->Clear(kGfxClearAll, blue, 0.5f, 3);
    GLint func = 0;
    GLboolean mask = GL_FALSE;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    // After a clear the depth function is GL_NEVER and both tests are off, while the depth mask
    // stays on. glClear honours the mask: with it off, the depth buffer would not be written.
    EXPECT_EQ(func, GL_NEVER);
    EXPECT_TRUE(mask);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));

    // A depth-format colour target clears depth and stencil only.
    LogCapture log;
    // Compared with the other colour surfaces in these tests only the format argument differs, 1
    // in place of 0, and that selects a depth format.
    RenderSurfaceHandle depthColor = device->CreateRenderColorSurface(device->CreateTextureID(), 16, 16, 1, 1, 2, 1, 0);
    // Creation answers null when the driver cannot render to such a texture. The checks above have
    // already run by then; only the rest is skipped.
    if (depthColor == nullptr)
        GTEST_SKIP() << "driver without depth render textures";
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 16, 16, 1, 2, 1, 0);
    device->SetRenderTargets(1, &depthColor, depth, 0, 0);
    const float red[4] = {1, 0, 0, 1};
    device->Clear(kGfxClearAll, red, 0.25f, 0);
    // GL keeps the last clear values. The colour must still be the blue of the first clear, red 0
    // and blue 1, because the red one was skipped, while the depth of 0.25 shows that the clear
    // did run.
    float clearColor[4] = {}, clearDepth = 0.0f;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    EXPECT_FLOAT_EQ(clearColor[0], 0.0f);
    EXPECT_FLOAT_EQ(clearColor[2], 1.0f);
    EXPECT_FLOAT_EQ(clearDepth, 0.25f);
    device->DestroyRenderSurface(depthColor);
    device->DestroyRenderSurface(depth);
}

TEST_F(GLES20Test, InvalidateStateResetsCachesSoTheNextSetsReachGL)
{
    // With targets applied, a scissor set reaches GL directly, which the call counts below depend
    // on.
    device->ApplyRenderTargets();
    // This first set also enables the scissor test, so the counter is read after it and the repeat
    // can be measured alone.
    device->SetScissorRect(0, 0, 8, 8);
    uint64_t before = GetGLESCallCount();
    device->SetScissorRect(0, 0, 8, 8);
    EXPECT_EQ(GetGLESCallCount(), before + 1); // the rectangle only
    device->InvalidateState();
    before = GetGLESCallCount();
    device->SetScissorRect(0, 0, 8, 8);
    EXPECT_EQ(GetGLESCallCount(), before + 2); // enabled again, then the rectangle
    EXPECT_TRUE(device->IsScissorEnabled());

    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_NEVER);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // The fog cache is reset to an unknown mode and a density of -1, values that ordinary fog
    // settings do not have, so the next real setting counts as a change.
    EXPECT_EQ(device->GetFogParams().mode, kFogUnknown);
    EXPECT_FLOAT_EQ(device->GetFogParams().density, -1.0f);
    // The lookup writes the index through its second argument. The assertions stop the test if a
    // name is unknown, before GetVector could be called with -1.
    int index = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("_glesFFColor", index));
    EXPECT_FLOAT_EQ(device->GetBuiltinParamValues().GetVector(index).x, 1.0f);
    ASSERT_TRUE(FindBuiltinVectorParam("_glesFogParams", index));
    EXPECT_FLOAT_EQ(device->GetBuiltinParamValues().GetVector(index).w, 0.0f);
    GLint frontFace = 0;
    // GL itself starts with counter-clockwise front faces, so reading GL_CW shows that the device
    // set its own winding.
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    EXPECT_EQ(frontFace, GL_CW);
}

namespace
{
// The handlers are plain function pointers without a user argument, so the answer and the call
// count have to live in globals. Tests set them before use.
int g_ReloadAnswer = 0;
int g_ContextCalls = 0;
int QueryReload() { return g_ReloadAnswer; }
void CountContextCall() { ++g_ContextCalls; }
}

TEST_F(GLES20Test, InvalidStateRecoveryReloadsOnlyWhenTheContextWasLost)
{
    device->SetContextHandlers(&CountContextCall, &CountContextCall, &QueryReload);
    const TextureID id = device->CreateTextureID();
    RenderSurfaceHandle color = device->CreateRenderColorSurface(id, 8, 8, 1, 1, 2, 0, 0);
    // The colour surface alone, applied once, puts one framebuffer in the cache. That entry is the
    // witness for whether a reload happened.
    device->SetRenderTargets(1, &color, nullptr, 0, 0);
    device->ApplyRenderTargets();
    ASSERT_EQ(device->GetFramebufferCacheSize(), 1);

    // Three answers are tried in turn. -1 means failure: the result is false and the cache stays.
    // 0 means the context is intact: true, cache kept. 1 means the context was lost: true, and the
    // cached framebuffers are dropped, because their names belonged to the old context.
    g_ReloadAnswer = -1;
    EXPECT_FALSE(device->HandleInvalidState());
    EXPECT_EQ(device->GetFramebufferCacheSize(), 1);
    g_ReloadAnswer = 0;
    EXPECT_TRUE(device->HandleInvalidState());
    EXPECT_EQ(device->GetFramebufferCacheSize(), 1);
    g_ReloadAnswer = 1;
    EXPECT_TRUE(device->HandleInvalidState());
    EXPECT_EQ(device->GetFramebufferCacheSize(), 0);

    g_ContextCalls = 0;
    // Release and acquire each call one handler. Both handlers are the same counter, so the pair
    // must add exactly 2.
    device->ReleaseThreadOwnership();
    device->AcquireThreadOwnership();
    EXPECT_EQ(g_ContextCalls, 2);
    // Unhooks the globals, so nothing after this line reaches the test's functions.
    device->SetContextHandlers(nullptr, nullptr, nullptr);
    device->DestroyRenderSurface(color);
}

TEST(GLES2Capabilities, SettingsFollowExtensionsAndClampedLimits)
{
    struct Case
    {
        const char* extensions;
        int combinedUnits;
        int units, npot;
        bool stencil, depthTexture;
    };
    // The unit count is clamped to 1 through 32: 64 gives 32, 0 gives 1 and 8 stays 8. A negative
    // count ends at 32, not at 1. The last row has a name that only begins with
    // GL_OES_texture_npot, so extensions must be matched as whole words.
    const Case cases[] = {
        {"", 64, 32, 1, false, false},
        {"GL_OES_texture_npot", 0, 1, 2, false, false},
        {"GL_ARB_texture_non_power_of_two GL_OES_packed_depth_stencil", -1, 32, 2, true, false},
        {"GL_GOOGLE_depth_texture GL_OES_texture_npotX", 8, 8, 1, false, true},
    };
    for (const Case& c : cases)
    {
        // Names the row's extension string in every failure message of this pass.
        SCOPED_TRACE(c.extensions);
        GfxCapabilitiesGLES caps;
        caps.extensions = c.extensions;
        GLES2Limits limits;
        limits.combinedTextureImageUnits = c.combinedUnits;
        // Only the extension string and the limits go in; no GL context is needed, which is why
        // this is a plain TEST without the fixture.
        ApplyGLES2CapabilitySettings(caps, limits);
        EXPECT_EQ(caps.maxTextureUnits, c.units);
        EXPECT_EQ(caps.maxTextureImageUnits, c.units);
        EXPECT_EQ(caps.maxTextureCoordSets, c.units);
        EXPECT_EQ(caps.npotSupport, c.npot);
        EXPECT_EQ(caps.npotRenderTextureSupport, c.npot);
        EXPECT_EQ(caps.hasStencil, c.stencil);
        EXPECT_EQ(caps.hasSeparateStencil, c.stencil);
        EXPECT_EQ(caps.hasDepthTexture, c.depthTexture);
        // These three results are the same for every row, whatever extensions or limits it has.
        EXPECT_EQ(caps.shaderLevel, 30);
        EXPECT_TRUE(caps.shadowsUnsupported);
        EXPECT_FALSE(caps.has3DTextures);
    }
}

TEST(GLES2Capabilities, BackBufferColourFormatFromBits)
{
    // The choice follows the bit counts of all channels: 5-6-5 gives 4, 4-4-4-4 gives 5 and
    // 5-5-5-1 gives 6. With eight bits per colour the alpha bits make no difference, and both
    // cases give 0.
    EXPECT_EQ(RenderTextureFormatForColorBits(5, 6, 5, 0), 4);
    EXPECT_EQ(RenderTextureFormatForColorBits(8, 8, 8, 0), 0);
    EXPECT_EQ(RenderTextureFormatForColorBits(8, 8, 8, 8), 0);
    EXPECT_EQ(RenderTextureFormatForColorBits(4, 4, 4, 4), 5);
    EXPECT_EQ(RenderTextureFormatForColorBits(5, 5, 5, 1), 6);
}

namespace
{
struct AlphaFuncCall
{
    GLenum func;
    float ref;
};
// A vendor function Mesa lacks: its capability is turned on and a recording
// function takes the entry slot; both are put back when the scope ends, also
// when an assertion ends the test early.
class ScopedVendorFunction
{
public:
    // The old flag and entry are read in the initialiser list, before the body overwrites them;
    // read any later, the test's own values would be saved. Pointers to members let one class
    // serve any bool capability and any entry slot.
    ScopedVendorFunction(bool GfxCapabilitiesGLES::*flag, void* GLESEntryPoints::*slot, void* function)
        : m_Flag(flag)
        , m_Slot(slot)
        , m_HadFlag(GetGLESCapabilities().*flag)
        , m_OldEntry(GetGLESEntryPoints().*slot)
    {
        GetGLESCapabilities().*flag = true;
        SetGLESEntryPoint(slot, function);
    }
    // Capabilities and entry points are shared by the whole process, so leaving them changed would
    // leak into the tests that run next.
    ~ScopedVendorFunction()
    {
        GetGLESCapabilities().*m_Flag = m_HadFlag;
        SetGLESEntryPoint(m_Slot, m_OldEntry);
    }
    // A copy would put the old values back when it ended, while the first object was still
    // supposed to hold the replacement.
    ScopedVendorFunction(const ScopedVendorFunction&) = delete;
    ScopedVendorFunction& operator=(const ScopedVendorFunction&) = delete;

private:
    bool GfxCapabilitiesGLES::*m_Flag;
    void* GLESEntryPoints::*m_Slot;
    bool m_HadFlag;
    void* m_OldEntry;
};

std::vector<AlphaFuncCall> g_AlphaFuncCalls;
// Has the parameters of the real entry point, because the device calls it through the slot, and
// only records them.
void RecordAlphaFuncQCOM(GLenum func, GLclampf ref) { g_AlphaFuncCalls.push_back({func, ref}); }
}

TEST_F(GLES20Test, VendorAlphaTestIsSetOnlyWhenFunctionOrReferenceChange)
{
    // Mesa has no vendor alpha test: a recording function stands in for it.
    GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    ScopedVendorFunction vendor(&GfxCapabilitiesGLES::hasAlphaTestQCOM, &GLESEntryPoints::glAlphaFuncQCOM,
                                reinterpret_cast<void*>(&RecordAlphaFuncQCOM));
    // The list is a global that outlives a test, so it is emptied before counting.
    g_AlphaFuncCalls.clear();

    GfxBlendState greater;
    // Alpha test function 5 arrives at the driver as GL_GREATER.
    greater.alphaTest = 5;
    const DeviceBlendState* state = device->CreateBlendState(greater);
    device->SetBlendState(state, 0.5f);
    ASSERT_EQ(g_AlphaFuncCalls.size(), 1u);
    EXPECT_EQ(g_AlphaFuncCalls[0].func, GLenum(GL_GREATER));
    EXPECT_FLOAT_EQ(g_AlphaFuncCalls[0].ref, 0.5f);

    uint64_t before = GetGLESCallCount();
    device->SetBlendState(state, 0.5f);
    EXPECT_EQ(GetGLESCallCount(), before);
    device->SetBlendState(state, 0.75f);
    EXPECT_EQ(GetGLESCallCount(), before + 2); // the function and the enable
    ASSERT_EQ(g_AlphaFuncCalls.size(), 2u);
    EXPECT_FLOAT_EQ(g_AlphaFuncCalls[1].ref, 0.75f);

    // "Greater than 0.005" on a tiled GPU is no test: the driver's is disabled.
    before = GetGLESCallCount();
    device->SetBlendState(state, 0.005f);
    EXPECT_EQ(GetGLESCallCount(), before + 1);
    EXPECT_EQ(g_AlphaFuncCalls.size(), 2u);
    // The device's own function becomes 0, so a later set with a higher reference counts as a
    // change and turns the test on again.
    EXPECT_EQ(device->GetAlphaTestFunc(), 0);
    // Mesa does not know the vendor's enable, so the calls above leave errors behind in the real
    // context. They are drained here so that no later check trips over them.
    while (glGetError() != GL_NO_ERROR)
    {
    }

    // Without the vendor test a new reference only reaches the cache.
    caps.hasAlphaTestQCOM = false;
    // This set moves the cached function from 0 back to 5. With that done before the counter is
    // read, only the reference differs in the measured set.
    device->SetBlendState(state, 0.5f);
    before = GetGLESCallCount();
    device->SetBlendState(state, 0.25f);
    EXPECT_EQ(GetGLESCallCount(), before);
    EXPECT_FLOAT_EQ(device->GetAlphaTestReference(), 0.25f);
    EXPECT_EQ(device->GetAlphaTestFunc(), 5);
    EXPECT_EQ(g_AlphaFuncCalls.size(), 2u);
}

namespace
{
std::vector<GLenum> g_Discarded;
// assign replaces the list, so it holds the attachments of the latest call only, and an empty list
// after a clear() means that no discard was issued.
void RecordDiscard(GLenum target, GLsizei count, const GLenum* attachments)
{
    EXPECT_EQ(target, GLenum(GL_FRAMEBUFFER));
    g_Discarded.assign(attachments, attachments + count);
}
}

TEST_F(GLES20Test, EndFrameDiscardsBackBufferDepthOnly)
{
    ScopedVendorFunction vendor(&GfxCapabilitiesGLES::hasDiscardFramebuffer, &GLESEntryPoints::glDiscardFramebuffer,
                                reinterpret_cast<void*>(&RecordDiscard));

    g_Discarded.clear();
    device->BeginFrame();
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    device->EndFrame();
    // Depth and stencil are given up at the end of the frame, but colour is not in the list, since
    // it is still to be shown. The default framebuffer uses these names, not the attachment names
    // of a framebuffer object.
    EXPECT_EQ(g_Discarded, (std::vector<GLenum>{GL_DEPTH_EXT, GL_STENCIL_EXT}));

    // A frame that ends on a render texture keeps its depth.
    g_Discarded.clear();
    device->BeginFrame();
    const TextureID id = device->CreateTextureID();
    RenderSurfaceHandle color = device->CreateRenderColorSurface(id, 8, 8, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 1, 0);
    // The render texture stays the target until EndFrame, so the discard of the back buffer must
    // not be applied to it.
    device->SetRenderTargets(1, &color, depth, 0, 0);
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    device->EndFrame();
    EXPECT_TRUE(g_Discarded.empty());

    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
}

TEST_F(GLES20Test, RenderTargetChangesDiscardAndDestroyLeaveNoStaleTarget)
{
    const TextureID idA = device->CreateTextureID();
    const TextureID idB = device->CreateTextureID();
    RenderSurfaceHandle a = device->CreateRenderColorSurface(idA, 8, 8, 1, 1, 2, 0, 0);
    RenderSurfaceHandle b = device->CreateRenderColorSurface(idB, 8, 8, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 1, 0);
    const float red[4] = {1, 0, 0, 1};
    device->SetRenderTargets(1, &a, depth, 0, 0);
    device->Clear(kGfxClearAll, red, 1.0f, 0);
    // Requesting the targets that are already active is recognised and costs no GL call.
    uint64_t before = GetGLESCallCount();
    device->SetRenderTargets(1, &a, depth, 0, 0);
    EXPECT_EQ(GetGLESCallCount(), before);

    // Given-up contents of a surface that is not bound come back cleared.
    device->SetRenderTargets(1, &b, depth, 0, 0);
    device->Clear(kGfxClearAll, red, 1.0f, 0);
    // a is not bound, so nothing can be cleared now. The request is kept and carried out when a
    // becomes the target again, where black replaces its red.
    device->DiscardContents(a);
    device->SetRenderTargets(1, &a, depth, 0, 0);
    ExpectPixel(ReadPixels(0, 0, 1, 1).data(), 0, 0, 0, 255);
    // b shares the depth surface with a but must keep its red, which shows that the pending clear
    // belonged to a alone.
    device->SetRenderTargets(1, &b, depth, 0, 0);
    ExpectPixel(ReadPixels(0, 0, 1, 1).data(), 255, 0, 0, 255);

    // The discard of a bound surface's colour happens when the targets change.
    {
        ScopedVendorFunction vendor(&GfxCapabilitiesGLES::hasDiscardFramebuffer, &GLESEntryPoints::glDiscardFramebuffer,
                                    reinterpret_cast<void*>(&RecordDiscard));
        g_Discarded.clear();
        // b is the bound target here, so the vendor call waits. It is issued inside
        // SetRenderTargets, while b's framebuffer is still the bound one.
        device->DiscardContents(b);
        EXPECT_TRUE(g_Discarded.empty());
        device->SetRenderTargets(1, &a, depth, 0, 0);
        EXPECT_EQ(g_Discarded, std::vector<GLenum>{GL_COLOR_ATTACHMENT0});
    }

    // b is applied but no longer active; a is active: destroying either leaves
    // the back buffer in their place, warning only for the active one.
    {
        // One log spans both destructions: the count is 0 after b and 1 after a, so the single
        // warning belongs to a.
        LogCapture log;
        device->DestroyRenderSurface(b);
        EXPECT_EQ(log.Count(), 0);
        device->DestroyRenderSurface(a);
        EXPECT_TRUE(log.Contains("RenderTexture warning: Destroying active render texture. Switching to main context."));
        EXPECT_EQ(log.Count(), 1);
    }
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
    // The surfaces were 8 by 8, so pixel (100, 50) exists only in the back buffer. Green there
    // proves that drawing really moved and not just the reported handle.
    const float green[4] = {0, 1, 0, 1};
    device->Clear(kGfxClearColor, green, 1.0f, 0);
    ExpectPixel(ReadPixels(100, 50, 1, 1).data(), 0, 255, 0, 255);
    device->DestroyRenderSurface(depth);
    EXPECT_EQ(device->GetFramebufferCacheSize(), 0);
}

TEST_F(GLES20Test, ResolvingMissingOrNonColourSurfacesWarns)
{
    RenderSurfaceHandle color = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 1, 0);
    LogCapture log;
    // A null destination and a depth surface as source are both refused with a message of their
    // own and without a crash.
    device->ResolveColorSurface(color, nullptr);
    EXPECT_TRUE(log.Contains("RenderTexture: Resolving NULL buffers."));
    device->ResolveColorSurface(depth, color);
    EXPECT_TRUE(log.Contains("RenderTexture: Resolving non-color surfaces."));
    // A texture-backed source has no multisampled buffer to resolve from.
    device->ResolveColorSurface(color, color);
    // Two messages were accounted for above, so a count of 3 means the last resolve added exactly
    // one of its own.
    EXPECT_EQ(log.Count(), 3);
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
}

namespace
{
struct MultisampleAttach
{
    GLuint texture;
    GLint level;
    GLsizei samples;
};
std::vector<MultisampleAttach> g_MultisampleAttaches;
// The parameters follow the order of the vendor entry point. The unnamed ones are not looked at,
// and nothing is attached in the real context.
void RecordTexture2DMultisample(GLenum, GLenum attachment, GLenum, GLuint texture, GLint level, GLsizei samples)
{
    EXPECT_EQ(attachment, GLenum(GL_COLOR_ATTACHMENT0));
    g_MultisampleAttaches.push_back({texture, level, samples});
}
}

TEST_F(GLES20Test, MultisampledTextureTargetsRenderThroughTheDriverResolve)
{
    // Mesa lacks multisampled render-to-texture: a recording function stands in.
    auto vendor = std::make_unique<ScopedVendorFunction>(&GfxCapabilitiesGLES::hasMultisampleRenderToTexture,
                                                         &GLESEntryPoints::glFramebufferTexture2DMultisample,
                                                         reinterpret_cast<void*>(&RecordTexture2DMultisample));
    g_MultisampleAttaches.clear();

    const TextureID single = device->CreateTextureID();
    const TextureID multi = device->CreateTextureID();
    RenderSurfaceHandle a = device->CreateRenderColorSurface(single, 8, 8, 1, 1, 2, 0, 0);
    RenderSurfaceHandle b = device->CreateRenderColorSurface(multi, 8, 8, 1, 1, 2, 0, 0);
    b->samples = 4; // as a driver with four samples would have clamped it
    device->SetRenderTargets(1, &a, nullptr, 0, 0);
    device->ApplyRenderTargets();
    // A surface with one sample must go through the ordinary attach, even though the capability is
    // on.
    EXPECT_TRUE(g_MultisampleAttaches.empty());
    {
        LogCapture log; // the stand-in attaches nothing: the framebuffer is incomplete
        device->SetRenderTargets(1, &b, nullptr, 0, 0);
        device->ApplyRenderTargets();
    }
    ASSERT_EQ(g_MultisampleAttaches.size(), 1u);
    // The attach must name the GL texture of the surface itself, at level 0 and with its four
    // samples; the driver resolves into it, so no separate multisampled buffer appears.
    EXPECT_EQ(g_MultisampleAttaches[0].texture, device->GetGLTextureName(multi));
    EXPECT_EQ(g_MultisampleAttaches[0].level, 0);
    EXPECT_EQ(g_MultisampleAttaches[0].samples, 4);

    // Put back first, so that whatever the destructions below bind goes through the restored state
    // and not into the recorder.
    vendor.reset();
    // Takes in what destroying the active target logs.
    LogCapture log;
    device->DestroyRenderSurface(a);
    device->DestroyRenderSurface(b);
}

TEST_F(GLES20Test, FixedFunctionValuesArePublishedAtDrawTime)
{
    // Looks a built-in vector up by name. For an unknown name it returns -9 in every component,
    // which matches no expected value, so the test fails without reading index -1.
    auto vector = [&](const char* name) {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, index)) << name;
        return index >= 0 ? device->GetBuiltinParamValues().GetVector(index) : Vector4f(-9, -9, -9, -9);
    };
    Matrix4x4f view, world, worldView;
    view.SetTranslate(Vector3f(1, 2, 3));
    world.SetScale(Vector3f(2, 2, 2));
    // World is set before view on purpose: setting the view matrix resets the world matrix, so the
    // scale of 2 is gone and world-view equals the view alone. Callers must set the view first and
    // the world after it.
    device->SetWorldMatrix(world);
    device->SetViewMatrix(view);
    device->GetWorldViewMatrix(worldView);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(worldView[i], view[i]);

    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.5f}, diffuse[4] = {0.4f, 0.5f, 0.6f, 0.7f};
    struct Case
    {
        float shininess, stored;
    };
    // Shininess is clamped to 0 through 1 and then multiplied by 128: 2 becomes 1 and gives 128,
    // -0.5 becomes 0, and 0.25 gives 32.
    for (const Case c : {Case{2.0f, 128.0f}, Case{-0.5f, 0.0f}, Case{0.25f, 32.0f}})
    {
        device->SetFixedFunctionLighting(true, false, 0);
        device->SetFixedFunctionMaterial(ambient, diffuse, ambient, ambient, c.shininess);
        device->BeforeDrawCall();
        EXPECT_FLOAT_EQ(vector("_glesFrontMaterial.shininess").z, c.stored);
    }
    // The ambient colour went in with alpha 0.5 but is published with 1, while the diffuse colour
    // keeps its own alpha of 0.7.
    EXPECT_FLOAT_EQ(vector("_glesFrontMaterial.ambient").w, 1.0f);
    EXPECT_FLOAT_EQ(vector("_glesFrontMaterial.diffuse").w, 0.7f);

    // Linear fog over an empty range has no linear terms.
    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.density = 0.5f;
    // With start equal to end the linear terms would divide by zero, so z and w must be 0. The two
    // density terms do not depend on the range: 0.5 * 1.2011224 = 0.6005612 and 0.5 * 1.442695 =
    // 0.7213475.
    fog.start = fog.end = 4.0f;
    fog.color = Vector4f(0.25f, 0.5f, 0.75f, 1.0f);
    device->EnableFog(fog);
    device->BeforeDrawCall();
    const Vector4f params = vector("_glesFogParams");
    EXPECT_NEAR(params.x, 0.5f * 1.2011224f, 1e-6f);
    EXPECT_NEAR(params.y, 0.5f * 1.442695f, 1e-6f);
    EXPECT_FLOAT_EQ(params.z, 0.0f);
    EXPECT_FLOAT_EQ(params.w, 0.0f);
    EXPECT_FLOAT_EQ(vector("_glesFogColor").y, 0.5f);
    device->DisableFog();
    // Turning off active fog also resets its density to 0; the next case shows that this happens
    // only on the change from on to off.
    EXPECT_FLOAT_EQ(device->GetFogParams().density, 0.0f);
    // Disabling fog that is already off leaves its density.
    GfxFogParams off;
    off.mode = kFogDisabled;
    off.density = 0.75f;
    device->EnableFog(off);
    device->DisableFog();
    EXPECT_FLOAT_EQ(device->GetFogParams().density, 0.75f);

    // Four fixed-function lights: index 5 is ignored; disabling from 0 darkens all four.
    GfxVertexLight light;
    light.color = ColorRGBAf(1, 1, 1, 1);
    // An index past the last light must not raise the light count or write beyond the four slots.
    device->SetLight(5, light);
    EXPECT_EQ(device->GetLightCount(), 0);
    for (int i = 0; i < 4; ++i)
        device->SetLight(i, light);
    EXPECT_EQ(device->GetLightCount(), 4);
    // Disabling takes the first index to turn off. It lowers the count and also zeroes the
    // published colours, so a shader that reads all four lights gets no light from the old values.
    device->DisableLights(0);
    EXPECT_EQ(device->GetLightCount(), 0);
    // The diffuse colours of the four lights lie at consecutive indices, which is why the loop can
    // add i to the first one.
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(device->GetBuiltinParamValues().GetVector(kShaderVecLight0Diffuse + i).x, 0.0f);

    // Fixed function: the constant colour; the alpha reference of the blend state.
    const float color[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    device->SetColor(color);
    // The reference is handed over together with the blend state, even with a default one, and is
    // published in the w component at the next draw.
    device->SetBlendState(device->CreateBlendState(GfxBlendState()), 0.375f);
    device->BeforeDrawCall();
    EXPECT_FLOAT_EQ(vector("_glesFFColor").y, 0.25f);
    EXPECT_FLOAT_EQ(vector("_glesAlphaTestReference").w, 0.375f);
}
