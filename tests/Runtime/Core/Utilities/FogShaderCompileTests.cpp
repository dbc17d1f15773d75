// Every sample shader pair, patched in every fog mode and both variants, must
// still compile and link: with glslangValidator (NORVA_GLSLANG_VALIDATOR) or with
// Mesa through a headless EGL context (NORVA_FOG_TEST_MESA).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/GraphicsDevices/gles/GLSLUtilities.h"
#include "tests/Runtime/Core/Utilities/FogShaderSamples.h"
#include "tests/Support/GlslangValidator.h"

#if defined(NORVA_FOG_TEST_MESA)
#include <GLES3/gl3.h>
#include "tests/Support/HeadlessGLContext.h"
#endif

namespace
{
// Builds a list of shader pairs and hands it to two tests, each compiled in only when its macro is
// defined. PatchAllSamples copies each sample's sources into strings, patches them in place and
// labels the result, so both backends see the same texts. Each test then compiles and links pair
// by pair, printing label, log and both sources on failure. The glslang test works through files
// in a temporary directory, the Mesa test through GL objects in a live context.
struct PatchedPair
{
    std::string label;
    int mode; // -1: not patched
    std::string vertex;
    std::string fragment;
};

std::vector<PatchedPair> PatchAllSamples()
{
    // Each sample gives nine entries: one unpatched, then modes 0 to 3 with two variants each.
    std::vector<PatchedPair> pairs;
    for (const FogShaderSample& sample : kFogShaderSamples)
    {
        // The unpatched pair first: a failure there is the sample's, not the patch's.
        pairs.push_back({std::string(sample.name) + " unpatched", -1, sample.vertex, sample.fragment});
        for (int mode = 0; mode <= 3; ++mode)
        {
            for (bool roomForTwoVaryings : {false, true})
            {
                PatchedPair pair{std::string(sample.name) + " mode " + std::to_string(mode) +
                                     (roomForTwoVaryings ? " vertex-colour" : " fragment-mix"),
                                 mode, sample.vertex, sample.fragment};
                // EXPECT rather than ASSERT, because gtest's fatal assertions need a function
                // returning void. A pair that fails to patch is therefore still listed and goes on
                // to the compiler.
                EXPECT_TRUE(PatchShaderForFog(pair.vertex, pair.fragment, mode, roomForTwoVaryings)) << pair.label;
                pairs.push_back(pair);
            }
        }
    }
    return pairs;
}

#if defined(NORVA_GLSLANG_VALIDATOR)
TEST(FogShaderGlslangTest, PatchedSamplesCompileAndLink)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char directory[] = "/tmp/norva-fog-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    // glslangValidator picks the shader stage from the file extension, so .vert and .frag matter
    // here. Both files are overwritten for each pair.
    const std::string vertexPath = std::string(directory) + "/patched.vert";
    const std::string fragmentPath = std::string(directory) + "/patched.frag";

    for (const PatchedPair& pair : PatchAllSamples())
    {
        ASSERT_TRUE(WriteTextFile(vertexPath, pair.vertex));
        ASSERT_TRUE(WriteTextFile(fragmentPath, pair.fragment));
        std::string output;
        // -l links the two stages as one program, so mismatched varyings between them are reported
        // too, not only errors within one shader.
        EXPECT_EQ(RunGlslangValidator(NORVA_GLSLANG_VALIDATOR, {"-l", vertexPath, fragmentPath}, output), 0)
            << pair.label << "\n"
            << output << "\n--- vertex ---\n"
            << pair.vertex << "\n--- fragment ---\n"
            << pair.fragment;
    }
    // rmdir removes only an empty directory, so both files have to go first.
    std::remove(vertexPath.c_str());
    std::remove(fragmentPath.c_str());
    rmdir(directory);
}
#endif

#if defined(NORVA_FOG_TEST_MESA)
// Returns 0 on failure, which GL never uses for a real shader. The info log is appended, so one
// string can collect messages from both stages and the link.
GLuint CompileShader(GLenum type, const std::string& source, std::string& log)
{
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE)
    {
        char buffer[2048] = {};
        glGetShaderInfoLog(shader, sizeof(buffer), nullptr, buffer);
        log += buffer;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

TEST(FogShaderMesaTest, PatchedSamplesCompileAndLink)
{
    // GL calls need a current context, so this object has to outlive the whole loop.
    HeadlessGLContext context(3, 16, 16);
    ASSERT_TRUE(context.IsValid()) << context.Error();

    for (const PatchedPair& pair : PatchAllSamples())
    {
        std::string log;
        const GLuint vertex = CompileShader(GL_VERTEX_SHADER, pair.vertex, log);
        const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, pair.fragment, log);
        // Stays GL_FALSE when either stage failed to compile, so the check at the end of the loop
        // reports compile and link failures alike.
        GLint linked = GL_FALSE;
        if (vertex != 0 && fragment != 0)
        {
            const GLuint program = glCreateProgram();
            glAttachShader(program, vertex);
            glAttachShader(program, fragment);
            glLinkProgram(program);
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
            if (linked != GL_TRUE)
            {
                char buffer[2048] = {};
                glGetProgramInfoLog(program, sizeof(buffer), nullptr, buffer);
                log += buffer;
            }
            else
            {
                // The device looks these up in the fog variant and feeds them; without a
                // fog-factor computation the compiler may drop the parameters.
                if (pair.mode >= 1)
                {
                    // GL returns -1 for a uniform that is not active in the linked program. Modes
                    // -1 and 0 are left out because no fog factor is computed there.
                    EXPECT_NE(glGetUniformLocation(program, "_norva_FogParams"), -1) << pair.label;
                    EXPECT_NE(glGetUniformLocation(program, "_norva_FogColor"), -1) << pair.label;
                }
            }
            // Deleting the program detaches its shaders, so the glDeleteShader calls below free
            // them at once.
            glDeleteProgram(program);
        }
        if (vertex != 0)
            glDeleteShader(vertex);
        if (fragment != 0)
            glDeleteShader(fragment);
        EXPECT_EQ(linked, GL_TRUE) << pair.label << "\n"
                                   << log << "\n--- vertex ---\n"
                                   << pair.vertex << "\n--- fragment ---\n"
                                   << pair.fragment;
    }
}
#endif
}
