// Uniform blocks on an OpenGL ES 3.0 context (Mesa llvmpipe, headless): blocks
// discovered into constant buffers, buffer values drawn and read back, uploads
// only on change, buffers shared by block name and size.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <cstdlib>
#include <memory>
#include "tests/Support/HeadlessGLContext.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevices/gles/GLESCallCounter.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GLESUniforms.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "tests/Support/LogCapture.h"

namespace
{
const char kVertex[] =
    "#version 300 es\n"
    "in vec2 pos;\n"
    "void main() { gl_Position = vec4(pos, 0.0, 1.0); }\n";
// In std140 each vec4 takes 16 bytes, so _Offset is at 0, _Tint at 16 and the block is 32 bytes
// long. _Loose lies outside the block and starts at 0 after linking, so unless a test sets it the
// drawn colour is _Tint.
const char kFragment[] =
    "#version 300 es\n"
    "precision mediump float;\n"
    "layout(std140) uniform Globals { vec4 _Offset; vec4 _Tint; };\n"
    "uniform vec4 _Loose;\n"
    "out vec4 color;\n"
    "void main() { color = _Tint + _Offset * _Loose.x; }\n";

class GLESUniformBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The last argument, 0, keeps a platform already chosen in the environment.
        setenv("EGL_PLATFORM", "surfaceless", 0);
        context.reset(new HeadlessGLContext(3, 32, 32));
        // Skipping leaves SetUp with program still 0, and TearDown runs all the same, which is why
        // it tests program before deleting.
        if (!context->IsValid())
            GTEST_SKIP() << "no EGL context: " << context->Error();
        LogCapture quiet;
        // Needs the new context to be current, and writes into the shared capabilities. TearDown
        // turns hasUniformBuffers off again so that later tests on an ES 2.0 context don't see it.
        FinishGLES3Capabilities(GetGLESCapabilities());
        program = Link();
    }
    void TearDown() override
    {
        if (program)
            glDeleteProgram(program);
        GetGLESCapabilities().hasUniformBuffers = false;
        context.reset();
    }
    static GLuint Link()
    {
        const GLuint p = glCreateProgram();
        for (const auto& [kind, text] :
             {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, kFragment}})
        {
            const GLuint s = glCreateShader(kind);
            glShaderSource(s, 1, &text, nullptr);
            glCompileShader(s);
            glAttachShader(p, s);
            // An attached shader is just marked here and goes away with the program, so no shader
            // handles have to be kept.
            glDeleteShader(s);
        }
        // Takes effect at the next link, so it must come before glLinkProgram. Draw relies on
        // location 0.
        glBindAttribLocation(p, 0, "pos");
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        EXPECT_TRUE(ok);
        return p;
    }
    std::vector<uint8_t> Draw()
    {
        glUseProgram(program);
        static const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        glEnableVertexAttribArray(0);
        glViewport(0, 0, 32, 32);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        std::vector<uint8_t> pixel(4);
        glReadPixels(16, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    }

    std::unique_ptr<HeadlessGLContext> context;
    GLuint program = 0;
};
}

TEST_F(GLESUniformBufferTest, BlocksAreDiscoveredAsConstantBuffersWithMemberOffsets)
{
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    EXPECT_TRUE(caps.hasUniformBuffers);
    EXPECT_LE(caps.maxVertexAttribs, 11);
    EXPECT_NE(GetGLESEntryPoints().glBindBufferBase, nullptr);

    GpuProgramParameters params;
    DiscoverUniforms(program, params, false);
    params.MakeReady();
    ASSERT_EQ(params.GetConstantBuffers().size(), 1u);
    const GpuProgramParameters::ConstantBuffer& block = params.GetConstantBuffers()[0];
    EXPECT_EQ(block.id, GetFastPropertyNameID("Globals"));
    EXPECT_EQ(block.size, 32);
    EXPECT_EQ(block.bindIndex, 0);
    // Starts at a value that is neither a buffer index nor the -1 for a loose uniform, so a lookup
    // that left it unset would fail the checks.
    int cb = -2;
    const GpuProgramParameters::ValueParameter* tint = params.FindValueParam(GetFastPropertyNameID("_Tint"), &cb);
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(cb, 0);
    EXPECT_EQ(tint->index, 16); // std140 byte offset
    const GpuProgramParameters::ValueParameter* loose = params.FindValueParam(GetFastPropertyNameID("_Loose"), &cb);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(cb, -1);
    // For a uniform outside a block the index is its GL location, while for a block member it is a
    // byte offset. The buffer number tells which one applies.
    EXPECT_EQ(loose->index, glGetUniformLocation(program, "_Loose"));
}

TEST_F(GLESUniformBufferTest, BufferValuesReachTheDrawAndUploadOnlyOnChange)
{
    const int globals = GetFastPropertyNameID("Globals");
    UniformBufferSetGLES buffers;
    const int index = buffers.GetOrCreate(globals, 32);
    EXPECT_EQ(buffers.GetOrCreate(globals, 32), index); // same name and size: shared
    EXPECT_NE(buffers.GetOrCreate(globals, 48), index); // another size: its own buffer
    EXPECT_EQ(buffers.FindIndex(globals, 0, 32), index);
    EXPECT_EQ(buffers.FindIndex(GetFastPropertyNameID("Other"), 0, 32), -1);

    const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Offset 16 is where _Tint starts, so these values become the drawn colour: 64, 128 and 191
    // after scaling to 8 bits.
    buffers.SetData(index, 16, tint, 16);
    buffers.SetData(-1, 0, tint, 16);     // no buffer: nothing
    // 24 + 16 = 40 exceeds the 32 bytes. Had the first 8 bytes been written, blue would become
    // 0.25 and the check for 191 would fail.
    buffers.SetData(index, 24, tint, 16); // past the end: dropped
    buffers.Apply();
    EXPECT_FALSE(buffers.IsDirty(index));
    std::vector<uint8_t> pixel = Draw();
    EXPECT_NEAR(pixel[0], 64, 1);
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_NEAR(pixel[2], 191, 1);

    // Unchanged data: only the slot binding reaches GL.
    buffers.SetData(index, 16, tint, 16);
    // SetData compares with the bytes it holds, so writing equal values doesn't mark the buffer
    // for upload.
    EXPECT_FALSE(buffers.IsDirty(index));
    uint64_t before = GetGLESCallCount();
    buffers.Apply();
    EXPECT_EQ(GetGLESCallCount(), before + 1);

    const float red[4] = {1, 0, 0, 1};
    buffers.SetData(index, 16, red, 16);
    EXPECT_TRUE(buffers.IsDirty(index));
    before = GetGLESCallCount();
    buffers.Apply();
    // One call binds the slot, as before, and the other two carry the changed data.
    EXPECT_EQ(GetGLESCallCount(), before + 3);
    pixel = Draw();
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);

    // Without a slot nothing is bound: the draw keeps whatever slot 0 holds.
    buffers.ResetSlots();
    before = GetGLESCallCount();
    buffers.Apply();
    EXPECT_EQ(GetGLESCallCount(), before);
    // Done while the context is still current, since TearDown destroys it afterwards.
    buffers.Clear();
    EXPECT_EQ(buffers.GetCount(), 0);
}
