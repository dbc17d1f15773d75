// GLSL text handling and version parsing that need no GL context.
#include <gtest/gtest.h>

#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"

// The body runs from just after the section name to just before its own #endif, so it keeps the
// leading newline and the nested #if block. The remainder loses the #endif line too.
TEST(GLESText, IfdefSectionsKeepNestedIfsAndSharedLines)
{
    const std::string text =
        "uniform vec4 shared;\n"
        "#ifdef VERTEX\nvoid v(){}\n#if A\nint a;\n#else\nint b;\n#endif\nint c;\n#endif\n"
        "varying vec2 uv;\n"
        "#ifdef FRAGMENT\nvoid f(){}\n#endif\n";
    std::string rest = text;
    const std::string vertex = ExtractIfdefSection("VERTEX", text, rest);
    EXPECT_EQ(vertex, "\nvoid v(){}\n#if A\nint a;\n#else\nint b;\n#endif\nint c;\n");
    // The same string is input and remainder here, so the function must cope with writing over the
    // text it reads.
    const std::string fragment = ExtractIfdefSection("FRAGMENT", rest, rest);
    EXPECT_EQ(fragment, "\nvoid f(){}\n");
    EXPECT_EQ(rest, "uniform vec4 shared;\nvarying vec2 uv;\n");

    std::string untouched = "abc";
    EXPECT_EQ(ExtractIfdefSection("FRAGMENT", untouched, untouched), "");
    EXPECT_EQ(untouched, "abc");
    // A section that is never closed yields an empty body, like a missing one.
    std::string unclosed = "#ifdef VERTEX\nint a;\n";
    EXPECT_EQ(ExtractIfdefSection("VERTEX", unclosed, unclosed), "");
}

// GLSL wants #version first and #extension lines before other code, so the precision line follows
// them. The flag chooses highp over mediump.
TEST(GLESText, DefaultPrecisionGoesAfterLeadingDirectives)
{
    EXPECT_EQ(InsertDefaultPrecision("#version 100\n#extension GL_OES_x : enable\nvoid main(){}", false),
              "#version 100\n#extension GL_OES_x : enable\nprecision mediump float;\nvoid main(){}");
    EXPECT_EQ(InsertDefaultPrecision("void main(){}", true), "precision highp float;\nvoid main(){}");
    EXPECT_EQ(InsertDefaultPrecision("#define A 1", false), "#define A 1precision mediump float;\n");
}

TEST(GLESText, DriverVersionAndVideoMemory)
{
    // What follows the version number is returned whole, spaces included. Nothing after it,
    // another prefix or a non-numeric version gives "n/a".
    EXPECT_EQ(ParseGLESDriverVersion("OpenGL ES 2.0 build 1.2 (rev 3)"), "build 1.2 (rev 3)");
    EXPECT_EQ(ParseGLESDriverVersion("OpenGL ES 2.0 Mesa"), "Mesa");
    EXPECT_EQ(ParseGLESDriverVersion("OpenGL ES 2.0"), "n/a");
    EXPECT_EQ(ParseGLESDriverVersion("WebGL ES 2.0 x"), "n/a");
    EXPECT_EQ(ParseGLESDriverVersion("OpenGL ES x.0 y"), "n/a");
    EXPECT_FLOAT_EQ(VideoMemoryForPhysicalMB(1000), 256.0f);
    EXPECT_TRUE(HasGLExtension("GL_A GL_EXT_blend_minmax GL_B", "GL_EXT_blend_minmax"));
    // Extension names match as whole words, so a longer name with the same beginning does not
    // count.
    EXPECT_FALSE(HasGLExtension("GL_EXT_blend_minmax_more", "GL_EXT_blend_minmax"));
}
