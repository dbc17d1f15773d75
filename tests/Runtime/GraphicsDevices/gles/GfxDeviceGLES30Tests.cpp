// The OpenGL ES 3.0 device core on Mesa llvmpipe: start-up and capabilities,
// clears, scissor, the frame, blend and stencil state, texture units and
// sampling parameters, and draw preparation with builtins in uniform blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GraphicsDevices/gles/FramebuffersGLES30.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "tests/Runtime/GraphicsDevices/gles/GLES30Fixture.h"

namespace
{
// The quad's transform comes from a uniform block; its colour from a plain uniform.
const char kBlockProgram[] =
    "!!GLES3\n"
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 _glesVertex;\n"
    "layout(std140) uniform Transforms { mat4 glstate_matrix_mvp; };\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "out lowp vec4 color;\n"
    "void main() { color = vec4(0.0, 1.0, 0.0, 1.0); }\n"
    "#endif\n";

// Draws the square from (0,0) to (1,1) with positions only, so its colour and place come from the
// state and program set before the call. Tests that look at pixels must choose their matrices for
// that range.
void DrawUnitQuad(GfxDevice& device)
{
    device.ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners)
        device.ImmediateVertex(c[0], c[1], 0.0f);
    device.ImmediateEnd();
}

// Asks GL itself and not the device's cached state, so it shows what really reached the driver.
bool BlendEnabled() { return glIsEnabled(GL_BLEND) == GL_TRUE; }
}

TEST_F(GLES30Test, StartsWithItsReportAndItsOwnCapabilities)
{
    EXPECT_NE(host.report.find("Creating OpenGL ES 3.0 graphics device\n"), std::string::npos) << host.report;
    EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLES30);
    const GfxCapabilitiesGLES& c = GetGLESCapabilities();
    EXPECT_EQ(c.shaderLevel, 30);
    EXPECT_TRUE(c.hasUniformBuffers);
    EXPECT_TRUE(c.has3DTextures);
    EXPECT_TRUE(c.hasTransformFeedbackSkinning);
    EXPECT_TRUE(c.bufferUpdatesByMapping);
    EXPECT_FALSE(c.isMaliEmulator);
    // Values that depend on the driver are checked as bounds, while those the device decides for
    // itself are checked exactly.
    EXPECT_LE(c.maxVertexAttribs, 11);
    EXPECT_GE(c.maxRenderTargets, 1);
    EXPECT_LE(c.maxRenderTargets, 4);
    EXPECT_LE(c.maxTextureUnits, 32);
    EXPECT_GT(c.maxUniformBlockSize, 0);
    EXPECT_GT(c.maxVertexUniformComponents, 0);
    EXPECT_FALSE(c.formatSupported[kTexFormatARGB4444]);
    EXPECT_TRUE(c.formatSupported[kTexFormatETC2_RGBA8]);
}

TEST_F(GLES30Test, CapabilitySettingsFollowTheLimitsAndExtensions)
{
    // Each row gives two raw GL limits and what becomes of them. Texture units end up between 1
    // and 32, and a count of -1 gives 32: 48 becomes 32, 16 stays, 0 becomes 1. Render targets
    // stop at 4, and a count of -1 gives 0: 8 becomes 4, 2 stays.
    const struct
    {
        int units, attachments, expectedUnits, expectedTargets;
    } limits[] = {{-1, -1, 32, 0}, {48, 8, 32, 4}, {16, 2, 16, 2}, {0, 0, 1, 0}};
    for (const auto& l : limits)
    {
        GfxCapabilitiesGLES c;
        GLES3Limits g;
        g.combinedTextureImageUnits = l.units;
        g.maxColorAttachments = l.attachments;
        ApplyGLES3CapabilitySettings(c, g);
        EXPECT_EQ(c.maxTextureUnits, l.expectedUnits) << l.units;
        EXPECT_EQ(c.maxTextureImageUnits, l.expectedUnits);
        EXPECT_EQ(c.maxRenderTargets, l.expectedTargets) << l.attachments;
    }
    // The rest of the test works on hand-written capabilities with default limits, so the outcome
    // rests on the strings and flags given here and not on what Mesa offers. A compressed format
    // counts as supported only if its extension is named: PVRTC is in the string, DXT5 is not.
    GfxCapabilitiesGLES c;
    c.extensions = "GL_IMG_texture_compression_pvrtc GL_EXT_color_buffer_float";
    c.rendererString = "Mali OpenGL ES Emulator";
    // Both flags are inputs, so they must be set before the call. They are tested together with
    // the renderer string, so the expectations below hold for the combination and do not show
    // which input turns which result off.
    c.isAdreno = true;
    c.bufferDataInsteadOfSubData = false;
    ApplyGLES3CapabilitySettings(c, GLES3Limits());
    EXPECT_TRUE(c.formatSupported[kTexFormatPVRTC_RGBA4]);
    EXPECT_FALSE(c.formatSupported[kTexFormatDXT5]);
    // 16-bit texels are claimed only where they can be stored at 16 bits.
    EXPECT_FALSE(c.formatSupported[kTexFormatAlphaLum16]);
    EXPECT_TRUE(c.renderTextureFormatSupported[2]);
    EXPECT_FALSE(c.renderTextureFormatSupported[10]);
    EXPECT_TRUE(c.isMaliEmulator);
    EXPECT_FALSE(c.allowUniformBufferSkinning);
    EXPECT_FALSE(c.bufferUpdatesByMapping);
    // The same object goes in again with another string, so every result has to be worked out
    // afresh. A flag that was only ever switched on would survive the cleared string below and
    // fail there.
    c.extensions = "GL_EXT_texture_norm16";
    ApplyGLES3CapabilitySettings(c, GLES3Limits());
    EXPECT_TRUE(c.hasTextureNorm16);
    EXPECT_TRUE(c.formatSupported[kTexFormatAlphaLum16]);
    c.extensions.clear();
    ApplyGLES3CapabilitySettings(c, GLES3Limits());
    EXPECT_FALSE(c.hasTextureNorm16);
    // Render texture format 2 was accepted with GL_EXT_color_buffer_float and is refused without
    // it, while format 16 needs no extension at all.
    EXPECT_FALSE(c.renderTextureFormatSupported[2]);
    EXPECT_TRUE(c.renderTextureFormatSupported[16]);
}

TEST_F(GLES30Test, ADepthClearLeavesTheDepthCacheTrue)
{
    const float black[4] = {0, 0, 0, 1};
    // glClear obeys the depth mask, so the device has to have depth writes on for this call. The
    // queries that follow check that the mask really is on in GL and that the clear did not switch
    // the depth test on along the way.
    device->Clear(kGfxClearDepth, black, 1.0f, 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_TRUE(mask);
    GfxDepthState test;
    test.depthWrite = 1;
    test.depthFunc = 4;
    // The state differs from what the clear left, so it must get through to GL. Had the clear
    // changed GL without recording it, the cache could take this state as already set and skip the
    // calls.
    device->SetDepthState(device->CreateDepthState(test));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
}

TEST_F(GLES30Test, DisableScissorAfterInvalidationReachesGLOnce)
{
    // Invalidation makes the device forget what it knows about GL. The first disable therefore has
    // to be sent even if scissoring is off already, at a cost of exactly one call, and the second
    // is answered from the cache.
    device->InvalidateState();
    uint64_t calls = GetGLESCallCount();
    device->DisableScissor();
    EXPECT_EQ(GetGLESCallCount(), calls + 1);
    calls = GetGLESCallCount();
    device->DisableScissor();
    EXPECT_EQ(GetGLESCallCount(), calls);
    EXPECT_FALSE(device->IsScissorEnabled());
}

TEST_F(GLES30Test, BeginFrameClearsTheWholeDefaultFramebufferAndKeepsViewportAndScissor)
{
    const TextureID texture = device->CreateTextureID();
    RenderSurfaceHandle color = device->CreateRenderColorSurface(texture, 16, 16, 1, 1, 2, 0, 0);
    device->SetRenderTargets(1, &color, nullptr, 0, -1);
    ASSERT_NE(device->GetActiveFramebuffer(), nullptr);
    device->SetViewport(10, 5, 20, 30);
    device->SetScissorRect(12, 6, 8, 8);
    // The default framebuffer is painted red with direct GL calls, so that a later black pixel can
    // only come from BeginFrame. Scissoring is off meanwhile because glClear obeys it. The binding
    // and the scissor test are then put back, since the device's cache knows nothing of these
    // calls and must still match GL.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, device->GetActiveFramebuffer()->GetName());
    glEnable(GL_SCISSOR_TEST);

    // A scissor rectangle and a render target are both active here. BeginFrame has to leave the
    // target, clear without the rectangle and then bring the rectangle back into force.
    device->BeginFrame();
    EXPECT_TRUE(device->IsInsideFrame());
    EXPECT_EQ(device->GetActiveFramebuffer(), nullptr);
    GLint bound = -1, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    // The viewport is still the one set for the render target: a change of framebuffer alone does
    // not reset it.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 10);
    EXPECT_EQ(viewport[3], 30);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kWidth, kHeight);
    // The first and last pixels are opposite corners of the framebuffer. Both lie outside the 8 by
    // 8 scissor rectangle at (12,6), so they would still be red if the clear had been limited to
    // it.
    ExpectPixel(&pixels[0], 0, 0, 0, 255);
    ExpectPixel(&pixels[pixels.size() - 4], 0, 0, 0, 255);
    device->DestroyRenderSurface(color);
}

TEST_F(GLES30Test, EndFrameDropsTheDefaultDepthAndAdvancesThePool)
{
    const uint32_t frame = Pool().GetFrame();
    device->BeginFrame();
    // Emptying the record after BeginFrame leaves only the calls of EndFrame to be counted.
    ClearRecentGLESCalls();
    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
    EXPECT_EQ(Pool().GetFrame(), frame + 1);
    std::vector<GLESCallRecord> invalidations = RecordedCalls("glInvalidateFramebuffer");
    ASSERT_EQ(invalidations.size(), 1u);
    // Argument 1 of glInvalidateFramebuffer is the number of attachments, so a single one is
    // dropped. The default framebuffer takes names such as GL_DEPTH, where a framebuffer object
    // takes GL_DEPTH_ATTACHMENT. The wrong kind would raise an error, which the next check would
    // catch.
    EXPECT_EQ(invalidations[0].arguments[1], 1);
    EXPECT_EQ(TakeGLError(), GLenum(GL_NO_ERROR));

    // With a framebuffer of the engine active nothing is invalidated.
    const TextureID texture = device->CreateTextureID();
    RenderSurfaceHandle color = device->CreateRenderColorSurface(texture, 16, 16, 1, 1, 2, 0, 0);
    device->SetRenderTargets(1, &color, nullptr, 0, -1);
    ClearRecentGLESCalls();
    // No BeginFrame goes before this EndFrame. One placed after SetRenderTargets would have
    // switched back to the default framebuffer and taken away the case under test.
    device->EndFrame();
    EXPECT_TRUE(RecordedCalls("glInvalidateFramebuffer").empty());
    device->DestroyRenderSurface(color);
}

TEST_F(GLES30Test, BlendObjectsSurviveInvalidationAndFollowTheTarget)
{
    GfxBlendState alpha;
    alpha.srcBlend = 5;
    alpha.dstBlend = 10;
    const DeviceBlendState* blend = device->CreateBlendState(alpha);
    device->SetBlendState(blend, 0.0f);
    EXPECT_TRUE(BlendEnabled());
    device->InvalidateState();
    // Applied again by the invalidation: GL agrees, and the same set is free.
    EXPECT_TRUE(BlendEnabled());
    const uint64_t calls = GetGLESCallCount();
    // The count must not move at all: invalidation has already sent this state again, so the cache
    // may treat it as current.
    device->SetBlendState(blend, 0.0f);
    EXPECT_EQ(GetGLESCallCount(), calls);

    // One/zero factors turn blending off whatever the operation.
    GfxBlendState subtract;
    // Only the operations are set, and the factors keep their defaults. With source times one plus
    // or minus destination times zero there is nothing to mix, so blending can stay off.
    subtract.blendOp = 1;
    subtract.blendOpAlpha = 2;
    device->SetBlendState(device->CreateBlendState(subtract), 0.0f);
    EXPECT_FALSE(BlendEnabled());

    // A framebuffer of depth alone takes no colour writes.
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 16, 16, 1, 2, 2, 0);
    // One colour slot is passed, but its handle is null, which leaves a framebuffer with depth
    // alone.
    RenderSurfaceHandle noColor = nullptr;
    device->SetRenderTargets(1, &noColor, depth, 0, -1);
    ClearRecentGLESCalls();
    // This is the same blend object as before, yet the colour mask now has to be four zeros. The
    // mask depends on the active target as well as on the state, so comparing state objects alone
    // would not be enough to skip the work.
    device->SetBlendState(blend, 0.25f);
    const std::vector<GLESCallRecord> masks = RecordedCalls("glColorMask");
    ASSERT_EQ(masks.size(), 1u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(masks[0].arguments[i], 0);
    // A colour clear there clears nothing and leaves the colour state alone.
    ClearRecentGLESCalls();
    const float red[4] = {1, 0, 0, 1};
    device->Clear(kGfxClearColor, red, 1.0f, 0);
    const std::vector<GLESCallRecord> clears = RecordedCalls("glClear");
    ASSERT_EQ(clears.size(), 1u);
    // The call is still made, but the colour bit has been taken out of its mask, which leaves 0.
    EXPECT_EQ(clears[0].arguments[0], 0);
    // glClear obeys the colour mask, so a clear meant to write colour would have to open it first.
    // The absence of any glColorMask call shows that the zeros set above stay in force.
    EXPECT_TRUE(RecordedCalls("glColorMask").empty());
    device->DestroyRenderSurface(depth);
}

TEST_F(GLES30Test, StencilAndAlphaTestTranslateByThisDevicesTable)
{
    // Compare function 0 is "never" here: an enabled stencil test with it draws nothing.
    UseUntransformedVertexColors();
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    GfxStencilState never;
    never.stencilEnable = 1;
    // Both faces get the function, so the result does not depend on which way round the quad is
    // wound. The query below reads the front face only.
    never.stencilFuncFront = never.stencilFuncBack = 0;
    device->SetStencilState(device->CreateStencilState(never), 1);
    GLint func = 0;
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    EXPECT_EQ(func, GL_NEVER);
    device->ImmediateColor(1, 1, 1, 1);
    device->ImmediateBegin(kPrimitiveQuads);
    // The corners run from -1 to 1 on both axes, so without a transform the white quad covers the
    // whole target. Any pixel it was allowed to write would stop being black.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners)
        device->ImmediateVertex(c[0], c[1], 0.0f);
    device->ImmediateEnd();
    ExpectPixel(ReadPixels(64, 32, 1, 1).data(), 0, 0, 0, 255);

    // A "greater" alpha test against almost nothing is kept as given.
    GfxBlendState greater;
    greater.alphaTest = 5;
    device->SetBlendState(device->CreateBlendState(greater), 0.005f);
    EXPECT_EQ(device->GetAlphaTestFunc(), 5);
    // OpenGL ES 3.0 has no alpha test of its own, so the function must also reach the state from
    // which the fixed-function shaders are built. The comparison is done there.
    EXPECT_EQ(BuildFixedFunctionStateGLES(device->GetFixedFunctionDeviceState(), 0).alphaTestFunc, 5);
}

TEST_F(GLES30Test, MaterialLightsAndTransformsAreRecordedForTheDraw)
{
    const float one[4] = {1, 1, 1, 1};
    // Shininess is limited to the range 0 to 1 and then multiplied by 128: 2 is cut to 1 and
    // stored as 128, -0.5 becomes 0, and 0.25 gives 32.
    const struct
    {
        float shininess, stored;
    } cases[] = {{2.0f, 128.0f}, {-0.5f, 0.0f}, {0.25f, 32.0f}};
    device->SetFixedFunctionLighting(true, false, 0);
    static const int kShininess = GetBuiltinVectorIndexGLES("_glesFrontMaterial.shininess");
    for (const auto& c : cases)
    {
        device->SetFixedFunctionMaterial(one, one, one, one, c.shininess);
        // The value is read after draw preparation, so the check covers what a draw would find.
        device->BeforeDrawCall();
        EXPECT_EQ(device->GetBuiltinParamValues().GetVector(kShininess).x, c.stored) << c.shininess;
    }
    // The light count stops at 4. Disabling from 6 upwards gives 4, and setting a light at index
    // 4, one past the last usable index, does not raise it.
    device->DisableLights(6);
    EXPECT_EQ(device->GetLightCount(), 4);
    GfxVertexLight light;
    device->SetLight(4, light);
    EXPECT_EQ(device->GetLightCount(), 4);

    Matrix4x4f projection, view;
    projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
    view.SetTranslate(Vector3f(0, 0, -2));
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view);
    // This is a copy, not a reference, so the comparison below is with the old product and not
    // with itself.
    const Matrix4x4f viewProjection = device->GetBuiltinParamValues().GetMatrix(kShaderMatViewProj);
    Matrix4x4f other;
    other.SetScale(Vector3f(2, 2, 2));
    // Setting a projection alone leaves the recorded view-projection as it was, down to its 64
    // bytes (16 floats). Code that wants both changes in the product has to set the projection
    // first and the view after it, as above.
    device->SetProjectionMatrix(other);
    EXPECT_EQ(std::memcmp(device->GetBuiltinParamValues().GetMatrix(kShaderMatViewProj).GetPtr(), viewProjection.GetPtr(), 64),
              0);
}

TEST_F(GLES30Test, TextureUnitsBindOnlyWhatTheyDoNotHold)
{
    const TextureID a = device->CreateTextureID();
    const uint8_t texel[4] = {1, 2, 3, 4};
    device->UploadTexture2D(a, 2, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    // An empty combiner set is applied first, so the units counted below come from the SetTexture
    // calls and not from earlier stages.
    TextureCombiners* none = device->CreateTextureCombiners(0, nullptr, nullptr);
    device->SetTextureCombinersThreadable(none, nullptr, nullptr);
    device->DeleteTextureCombiners(none);
    ClearRecentGLESCalls();
    device->SetTexture(kShaderFragment, 2, 0, a, 2, 0.5f);
    // The count is the highest unit in use plus one: unit 2 alone gives 3.
    EXPECT_EQ(device->GetTextureUnitsInUse(), 3);
    EXPECT_EQ(device->GetTextureUnit(2).cachedFloat, 0.5f);
    // Infinity in the last argument means "keep the stored value", so 0.5 remains. The texture is
    // the one the unit already holds, so the number of binds stays at 1 as well.
    device->SetTexture(kShaderFragment, 2, 0, a, 2, std::numeric_limits<float>::infinity());
    EXPECT_EQ(RecordedCalls("glBindTexture").size(), 1u);
    EXPECT_EQ(device->GetTextureUnit(2).cachedFloat, 0.5f);
    // "Any" dimension and unknown IDs bind nothing.
    device->SetTexture(kShaderFragment, 4, 0, a, 1, 0.0f);
    // A new ID has no GL texture behind it until something is uploaded or its parameters are set,
    // so there is nothing to bind.
    device->SetTexture(kShaderFragment, 4, 0, device->CreateTextureID(), 2, 0.0f);
    EXPECT_EQ(RecordedCalls("glBindTexture").size(), 1u);

    // Deleting the texture makes the unit forget it: the next bind reaches GL.
    device->DeleteTexture(a);
    // -1 equals no texture name, so the next comparison with this unit is bound to fail. GL may
    // hand the freed name to the next texture, and a unit that still remembered it would skip a
    // bind it needs.
    EXPECT_EQ(device->GetTextureUnit(2).bound, -1);
    const TextureID b = device->CreateTextureID();
    device->UploadTexture2D(b, 2, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    // Uploading has to bind the texture too, so the record is emptied after it to count the bind
    // of SetTexture alone.
    ClearRecentGLESCalls();
    device->SetTexture(kShaderFragment, 2, 0, b, 2, 0.0f);
    EXPECT_EQ(RecordedCalls("glBindTexture").size(), 1u);
    device->DeleteTexture(b);
}

TEST_F(GLES30Test, SamplingParametersLeaveTheTextureOnUnit0)
{
    const TextureID texture = device->CreateTextureID();
    EXPECT_EQ(device->GetGLTextureName(texture), 0u);
    // The GL texture is made on first use: the name was 0 before this call and is not afterwards.
    device->SetTextureParams(texture, 2, 2, 1, 1, false, 0);
    const unsigned name = device->GetGLTextureName(texture);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(device->GetActiveTextureUnit(), 0);
    GLint bound = 0, active = 0, min = 0, mag = 0, wrap = 0;
    // glGetTexParameteriv reads whatever is bound to the active unit. These two queries prove that
    // it is this texture on unit 0, which the filter and wrap checks below rely on.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(unsigned(bound), name);
    // Trilinear without mip maps is bilinear.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    EXPECT_EQ(min, GL_LINEAR);
    EXPECT_EQ(mag, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    // With mip maps the same filter setting reaches its full form. The texture is still bound to
    // the active unit, so it can be queried at once.
    device->SetTextureParams(texture, 2, 2, 0, 1, true, 0);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    EXPECT_EQ(min, GL_LINEAR_MIPMAP_LINEAR);
    device->DeleteTexture(texture);
}

TEST_F(GLES30Test, TexGenNeedsAndCombinerLimits)
{
    // A texture matrix is projective when its bottom row differs from 0 0 0 1. With 0 0 1 1 the
    // fourth coordinate becomes z + 1, which varies from vertex to vertex and calls for a
    // division.
    const struct
    {
        float bottomRow[4];
        bool projective;
    } rows[] = {{{0, 0, 0, 1}, false}, {{0, 0, 1, 1}, true}};
    for (const auto& r : rows)
    {
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The matrix is stored column by column, so the bottom row is spread over elements 3, 7,
        // 11 and 15.
        m[3] = r.bottomRow[0];
        m[7] = r.bottomRow[1];
        m[11] = r.bottomRow[2];
        m[15] = r.bottomRow[3];
        // This scale keeps the matrix from being the identity in the first case too, so that its
        // answer rests on the bottom row alone.
        m[0] = 2.0f;
        device->SetTextureTransform(0, 2, 3, false, m);
        EXPECT_EQ(device->GetTextureUnit(0).projected, r.projective);
    }
    TextureCombiners* none = device->CreateTextureCombiners(0, nullptr, nullptr);
    device->SetTextureCombinersThreadable(none, nullptr, nullptr);
    device->DeleteTextureCombiners(none);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device->SetTextureTransform(0, 2, 2, true, identity);
    EXPECT_TRUE(device->GetTextureUnit(0).needsPosition);

    // While a program is bound texgen needs nothing.
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(kBlockProgram, output));
    ASSERT_NE(program, nullptr);
    device->SetProgram(static_cast<GlslGpuProgramGLES*>(program.get()), output.parameters.get());
    // Unit 0 still has its needsPosition flag from above. The device answers no all the same,
    // because a bound program computes its own texture coordinates.
    EXPECT_FALSE(device->IsPositionRequiredForTexGen());
    // The device was given plain pointers to the program and its parameters. Both are owned by
    // locals of this test, so they are unbound before those go away.
    device->SetProgram(nullptr, nullptr);

    // The attribute limit is set here so that the boundary does not move with the driver. With 11
    // attributes seven stages fit and eight do not, which leaves four for the other vertex data. A
    // refused set is null, so there is nothing to delete.
    ScopedCapability attributes(&GfxCapabilitiesGLES::maxVertexAttribs, 11);
    std::vector<TextureCombinerStage> stages(8);
    EXPECT_EQ(device->CreateTextureCombiners(8, stages.data(), nullptr), nullptr);
    TextureCombiners* seven = device->CreateTextureCombiners(7, stages.data(), nullptr);
    EXPECT_NE(seven, nullptr);
    device->DeleteTextureCombiners(seven);
}

TEST_F(GLES30Test, FixedFunctionShadersAreGeneratedOncePerPartOfTheKey)
{
    UseUntransformedVertexColors();
    FixedFunctionProgramCache& cache = device->GetFixedFunctionCache();
    ClearRecentGLESCalls();
    DrawUnitQuad(*device);
    DrawUnitQuad(*device);
    // Two compilations serve both draws: one vertex and one fragment shader for the first, none
    // for the second.
    EXPECT_EQ(RecordedCalls("glCompileShader").size(), 2u);
    EXPECT_EQ(cache.GetProgramCount(), 1);
    // Only the alpha function differs: the vertex shader is shared.
    GfxBlendState test;
    test.alphaTest = 5;
    device->SetBlendState(device->CreateBlendState(test), 0.5f);
    ClearRecentGLESCalls();
    DrawUnitQuad(*device);
    // The new key shares its vertex part with the old one, so only a fragment shader is compiled.
    // Each pairing still needs a linked program of its own, hence one vertex shader, two fragment
    // shaders and two programs.
    EXPECT_EQ(RecordedCalls("glCompileShader").size(), 1u);
    EXPECT_EQ(cache.GetVertexShaderCount(), 1);
    EXPECT_EQ(cache.GetFragmentShaderCount(), 2);
    EXPECT_EQ(cache.GetProgramCount(), 2);
}

TEST_F(GLES30Test, ABuiltinInAUniformBlockIsWrittenToItsBufferOnlyWhenItChanges)
{
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(kBlockProgram, output));
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    GlslGpuProgramGLES& glsl = static_cast<GlslGpuProgramGLES&>(*program);
    const InstanceMatrixSlot& mvp = output.parameters->GetInstanceParams().matrices[0];
    // An index of zero or more says that the matrix lives in a uniform block. Everything below
    // depends on that, so the test stops here if it does not.
    ASSERT_GE(mvp.constantBuffer, 0);

    UseUntransformedVertexColors();
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearColor, black, 1.0f, 0);
    // The unit quad fills the left half of the target.
    Matrix4x4f projection;
    // The projection maps x from 0 to 2 and y from 0 to 1 onto the target. The quad's x range of 0
    // to 1 thus becomes -1 to 0 in clip space, and its height fills the target.
    projection.SetOrtho(0.0f, 2.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device->SetProjectionMatrix(projection);
    device->SetProgram(&glsl, output.parameters.get());
    // glBufferData may serve vertex data as well, so only calls whose target is GL_UNIFORM_BUFFER
    // are counted.
    auto uniformBufferUploads = [] {
        int count = 0;
        for (const GLESCallRecord& call : RecordedCalls("glBufferData"))
            count += call.arguments[0] == GL_UNIFORM_BUFFER ? 1 : 0;
        return count;
    };
    ClearRecentGLESCalls();
    DrawUnitQuad(*device);
    // The matrix must travel through the buffer alone; a plain uniform call would mean it was
    // treated as if it stood outside the block.
    EXPECT_TRUE(RecordedCalls("glUniformMatrix4fv").empty());
    EXPECT_EQ(uniformBufferUploads(), 1);
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kWidth, kHeight);
    // Pixels are four bytes each in rows of kWidth, so row 32, column 20 starts at byte (32 *
    // kWidth + 20) * 4. Column 20 lies under the quad, and column 100 still shows the clear
    // colour.
    ExpectPixel(&pixels[(32 * kWidth + 20) * 4], 0, 255, 0, 255);
    ExpectPixel(&pixels[(32 * kWidth + 100) * 4], 0, 0, 0, 255);

    ClearRecentGLESCalls();
    DrawUnitQuad(*device);
    EXPECT_EQ(uniformBufferUploads(), 0);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1.0f, 0.0f, 0.0f));
    // Moving the world changes the combined matrix, so the next draw has to upload. The record was
    // last emptied before the unchanged draw, so the count of 1 covers both draws.
    device->SetWorldMatrix(world);
    DrawUnitQuad(*device);
    EXPECT_EQ(uniformBufferUploads(), 1);
    device->SetProgram(nullptr, nullptr);
}

TEST_F(GLES30Test, ThePendingPropertyBlockIsEmptiedWithoutAProgram)
{
    GfxMaterialProperties properties;
    GfxMaterialProperties::Entry entry;
    // No program is bound, so nothing can use this entry. Draw preparation must still empty the
    // block, or its values would wait and be applied to a later draw that does have a program.
    entry.nameID = 12345;
    properties.entries.push_back(entry);
    properties.values.assign(4, 0u);
    device->SetMaterialProperties(properties);
    UseUntransformedVertexColors();
    device->BeforeDrawCall();
    EXPECT_TRUE(device->GetPendingMaterialProperties().entries.empty());
    EXPECT_TRUE(device->GetPendingMaterialProperties().values.empty());
}
