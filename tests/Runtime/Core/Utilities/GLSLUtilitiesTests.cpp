// Fog patching and the GLSL source helpers: exact inserted texts, the failure
// shapes, output-name choice and version handling.
#include <gtest/gtest.h>
#include "Runtime/GraphicsDevices/gles/GLSLUtilities.h"

namespace
{
// Checks the fog patcher and its text helpers purely as string operations; no GL context is needed
// and the sources are never compiled. Two tiny shaders serve as common input, and each test copies
// them into fresh strings because PatchShaderForFog edits its arguments in place. Two tests pin
// the entire output of the two variants, while the others search for the fragment that matters.
// The call to foo() after gl_Position shows that the fog code goes directly behind that statement
// and not at the end of main.
const char kVertex100[] =
    "#version 100\n"
    "attribute vec4 v;\n"
    "void main() {\n"
    "  gl_Position = v;\n"
    "  foo();\n"
    "}\n";
const char kFragment100[] =
    "#version 100\n"
    "void main() {\n"
    "  gl_FragColor = vec4(1.0);\n"
    "}\n";

TEST(GLSLUtilitiesTest, FragmentMixVariantExactText)
{
    std::string vertex = kVertex100, fragment = kFragment100;
    // With false, one float factor travels to the fragment shader. If _norva_FogParams.z is -0.1
    // and .w is 1.5, a gl_Position.z of 10 gives -1 + 1.5 = 0.5, an even mix. Factor 1 keeps the
    // shader's own colour, 0 gives pure fog colour.
    ASSERT_TRUE(PatchShaderForFog(vertex, fragment, kGLSLFogLinear, false));
    EXPECT_EQ(vertex,
              "#version 100\n"
              "uniform highp vec4 _norva_FogParams;\nvarying lowp float _norva_FogVar;\n"
              "attribute vec4 v;\n"
              "void main() {\n"
              "  gl_Position = v;\n"
              "  _norva_FogVar = clamp (_norva_FogParams.z * gl_Position.z + _norva_FogParams.w, 0.0, 1.0);\n"
              "  foo();\n"
              "}\n");
    // Writes to gl_FragColor are redirected to a local variable, which is blended and stored once
    // at the end of main. Only .rgb is mixed, so the shader's alpha survives.
    EXPECT_EQ(
        fragment,
        "#version 100\n"
        "uniform lowp vec4 _norva_FogColor;\nvarying lowp float _norva_FogVar;\n"
        "void main() {\n"
        "lowp vec4 _patchFragColor;\n"
        "\n"
        "  _patchFragColor = vec4(1.0);\n"
        "\n"
        "  _patchFragColor.rgb = mix (_norva_FogColor.rgb, _patchFragColor.rgb, _norva_FogVar); gl_FragColor = _patchFragColor;\n"
        "}\n");
}

TEST(GLSLUtilitiesTest, VertexColourVariantExactText)
{
    std::string vertex = kVertex100, fragment = kFragment100;
    ASSERT_TRUE(PatchShaderForFog(vertex, fragment, kGLSLFogExp2, true));
    // The Exp2 factor is exp2(-(x * z)^2): with _norva_FogParams.x at 0.5 and a depth of 2, the
    // product is 1 and the factor 0.5. Setting the factor's alpha to 1 makes the alpha of
    // _norva_FogColorPreMul 0, so the fragment's alpha passes through unchanged.
    EXPECT_EQ(vertex,
              "#version 100\n"
              "uniform highp vec4 _norva_FogParams;\nuniform lowp vec4 _norva_FogColor;\n"
              "varying lowp vec4 _norva_FogColorPreMul;\nvarying lowp vec4 _norva_FogVar;\n"
              "attribute vec4 v;\n"
              "void main() {\n"
              "  gl_Position = v;\n"
              "  float _patchFog = _norva_FogParams.x * gl_Position.z;\n"
              "  _patchFog = _patchFog * _patchFog;\n"
              "  _norva_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _norva_FogVar.a = 1.0;\n"
              "  _norva_FogColorPreMul = _norva_FogColor * (vec4(1.0)-_norva_FogVar);\n"
              "  foo();\n"
              "}\n");
    // The same blend reduced to one multiply and one add, for example colour * 0.5 + fog * 0.5.
    // The fog colour arrives already weighted, so the fragment shader needs no uniform.
    EXPECT_EQ(fragment,
              "#version 100\n"
              "varying lowp vec4 _norva_FogColorPreMul;\nvarying lowp vec4 _norva_FogVar;\n"
              "void main() {\n"
              "lowp vec4 _patchFragColor;\n"
              "\n"
              "  _patchFragColor = vec4(1.0);\n"
              "\n"
              "  gl_FragColor = _patchFragColor * _norva_FogVar + _norva_FogColorPreMul;\n"
              "}\n");
}

TEST(GLSLUtilitiesTest, FogModesSelectTheComputation)
{
    struct Case
    {
        int mode;
        const char* expected; // nullptr: no fog-factor statement at all
    };
    // Mode 3 is recognised by its squaring line, which the linear and mode 2 forms lack. Modes 0
    // and 7 both patch successfully without computing a factor, so an unknown mode is not an
    // error.
    const Case cases[] = {
        {1, "_norva_FogParams.z * gl_Position.z + _norva_FogParams.w"},
        {2, "float _patchFog = _norva_FogParams.y * gl_Position.z;"},
        {3, "_patchFog = _patchFog * _patchFog;"},
        {0, nullptr},
        {7, nullptr},
    };
    for (const Case& c : cases)
    {
        std::string vertex = kVertex100, fragment = kFragment100;
        ASSERT_TRUE(PatchShaderForFog(vertex, fragment, c.mode, false)) << c.mode;
        // The search text includes " =", so it matches an assignment to the varying and not its
        // declaration, which is present in every mode.
        if (c.expected != nullptr)
            EXPECT_NE(vertex.find(c.expected), std::string::npos) << c.mode;
        else
            EXPECT_EQ(vertex.find("_norva_FogVar ="), std::string::npos) << c.mode;
        // Declarations and the blend are there in every mode.
        EXPECT_NE(vertex.find("varying lowp float _norva_FogVar;"), std::string::npos);
        EXPECT_NE(fragment.find("mix (_norva_FogColor.rgb"), std::string::npos);
    }
}

TEST(GLSLUtilitiesTest, VersionChoosesInOutOrVarying)
{
    const char vertex300[] = "#version 300 es\nin vec4 v;\nvoid main() { gl_Position = v; }\n";
    const char fragment300[] = "#version 300 es\nout lowp vec4 _glesFragColor;\nvoid main() { _glesFragColor = vec4(1.0); }\n";
    std::string vertex = vertex300, fragment = fragment300;
    ASSERT_TRUE(PatchShaderForFog(vertex, fragment, 1, true));
    // GLSL ES 3.00 has no varying keyword: the vertex stage must say out and the fragment stage
    // in.
    EXPECT_NE(vertex.find("out lowp vec4 _norva_FogVar;"), std::string::npos);
    EXPECT_NE(fragment.find("in lowp vec4 _norva_FogColorPreMul;"), std::string::npos);

    // The first call changed both strings, so they are reset before the other variant is tried.
    vertex = vertex300;
    fragment = fragment300;
    ASSERT_TRUE(PatchShaderForFog(vertex, fragment, 1, false));
    EXPECT_NE(vertex.find("out lowp float _norva_FogVar;"), std::string::npos);
    EXPECT_NE(fragment.find("in lowp float _norva_FogVar;"), std::string::npos);

    // No version directive: varying.
    vertex = "attribute vec4 v;\nvoid main() { gl_Position = v; }\n";
    fragment = "void main() { gl_FragColor = vec4(1.0); }\n";
    ASSERT_TRUE(PatchShaderForFog(vertex, fragment, 1, false));
    // Position 0 means the declarations go to the very start when no directive comes before them.
    EXPECT_EQ(vertex.find("uniform highp vec4 _norva_FogParams;\nvarying lowp float _norva_FogVar;\n"), 0u);
}

TEST(GLSLUtilitiesTest, ShapesThatCannotBePatched)
{
    struct Case
    {
        const char* vertex;
        const char* fragment;
    };
    // One half of each pair is a shader that patches fine elsewhere, so the other half alone
    // causes the failure. The last fragment does write gl_FragColor, but only in a helper, which
    // does not replace main.
    const Case cases[] = {
        {"void main() { vec4 p = vec4(1.0); }\n", kFragment100},       // no gl_Position
        {"void main() { gl_Position = vec4(1.0) }", kFragment100},     // no ';' after it
        {"void main() { gl_Position = vec4(1.0);", kFragment100},      // ';' ends the text
        {kVertex100, "void main() { discard; }\n"},                    // no output name
        {kVertex100, "void helper() { gl_FragColor = vec4(0.0); }\n"}, // no main
    };
    for (const Case& c : cases)
    {
        std::string vertex = c.vertex, fragment = c.fragment;
        EXPECT_FALSE(PatchShaderForFog(vertex, fragment, 1, false)) << c.vertex << " / " << c.fragment;
    }
}

TEST(GLSLUtilitiesTest, OutputNameOrderAndWholeStatements)
{
    std::string vertex = kVertex100;
    // Both output names occur, and _glesFragColor comes first in the text, yet gl_FragColor must
    // win. The uniform then stays an ordinary input on the right-hand side.
    std::string fragment = "uniform lowp vec4 _glesFragColor;\nvoid main() { gl_FragColor = _glesFragColor; }\n";
    ASSERT_TRUE(PatchShaderForFog(vertex, fragment, 1, true));
    EXPECT_NE(fragment.find("gl_FragColor = _patchFragColor * _norva_FogVar"), std::string::npos);
    EXPECT_NE(fragment.find("_patchFragColor = _glesFragColor;"), std::string::npos);

    vertex = kVertex100;
    // With gl_FragColor absent, _glesFragColor is taken as the output.
    fragment = "void main() { _glesFragColor = vec4(1.0); }\n";
    ASSERT_TRUE(PatchShaderForFog(vertex, fragment, 1, true));
    EXPECT_NE(fragment.find("_glesFragColor = _patchFragColor * _norva_FogVar"), std::string::npos);

    // "main" inside another identifier is not main, and a '}' right after ';' keeps the ';'.
    vertex = kVertex100;
    // "remainder" contains "main", so a plain substring search would put the local variable into
    // the helper.
    fragment = "vec4 remainder() { return vec4(0.5); }\nvoid main(){gl_FragColor = remainder();}";
    ASSERT_TRUE(PatchShaderForFog(vertex, fragment, 1, false));
    EXPECT_EQ(fragment,
              "uniform lowp vec4 _norva_FogColor;\nvarying lowp float _norva_FogVar;\n"
              "vec4 remainder() { return vec4(0.5); }\n"
              "void main(){\nlowp vec4 _patchFragColor;\n_patchFragColor = remainder();"
              "\n  _patchFragColor.rgb = mix (_norva_FogColor.rgb, _patchFragColor.rgb, _norva_FogVar); gl_FragColor = "
              "_patchFragColor;\n}");
}

TEST(GLSLUtilitiesTest, SourceHelpers)
{
    // Whitespace before the directive and around its # is accepted. Anything else in front of it,
    // even a comment, gives 0, the same result as for no directive.
    EXPECT_EQ(GetGLSLVersion("#version 300 es\n"), 300);
    EXPECT_EQ(GetGLSLVersion("  \n#  version   150\n"), 150);
    EXPECT_EQ(GetGLSLVersion("// comment\n#version 300 es\n"), 0);
    EXPECT_EQ(GetGLSLVersion("#define X\n"), 0);
    EXPECT_EQ(GetGLSLVersion(""), 0);

    const std::string directives = "#version 100\n#define A 1\n  \n#extension X : enable\nvoid main(){}";
    // The insert point lies behind the last leading directive, blank lines included, because GLSL
    // requires #extension to precede ordinary declarations.
    EXPECT_EQ(FindDeclarationInsertPoint(directives), directives.find("void"));
    EXPECT_EQ(FindDeclarationInsertPoint("void main(){}"), 0u);
    // Without a newline the directive runs to the end of the text, so the result is its length,
    // 12.
    EXPECT_EQ(FindDeclarationInsertPoint("#version 100"), 12u);

    size_t pos = 0;
    // The ';' is at index 5 and the line breaks at 6 to 8, so the position lands on 'c' at 9. If
    // nothing but whitespace follows the ';', or there is none, the result is false.
    EXPECT_TRUE(SkipPastStatementEnd("a = b;\r\n\nc;", pos));
    EXPECT_EQ(pos, 9u);
    pos = 0;
    EXPECT_FALSE(SkipPastStatementEnd("a = b;\n", pos));
    pos = 0;
    EXPECT_FALSE(SkipPastStatementEnd("a = b", pos));

    std::string text = "xx ab ab xab";
    // The first "ab" starts at 3, before the start offset 4, and stays. The search resumes behind
    // each inserted text; otherwise "abab" would match itself again without end. Matches inside
    // words count, as in "xab".
    ReplaceAllFrom(text, "ab", "abab", 4);
    EXPECT_EQ(text, "xx ab abab xabab");
}

TEST(GLSLUtilitiesTest, VaryingRoomAndArrayUniformNames)
{
    const std::string source = "varying vec4 a;\nvarying vec4 b;\nattribute vec4 varying_not;\n";
    // Two varyings are declared and fog needs two more, so 4 just fits and 3 does not. Counting
    // varying_not as a declaration would make it five and fail the first check.
    EXPECT_TRUE(CanAddFogVaryings(source, 4));
    EXPECT_FALSE(CanAddFogVaryings(source, 3));
    SetMaxVaryingVectors(8);
    EXPECT_EQ(GetMaxVaryingVectors(), 8);
    // Without a limit argument the value stored by SetMaxVaryingVectors applies: 2 + 2 is within
    // 8.
    EXPECT_TRUE(CanAddFogVaryings(source));

    bool endsWithZero = false;
    // Either a "[0]" suffix or a third argument above 1 makes the name an array. The flag reports
    // only the suffix.
    EXPECT_TRUE(IsArrayUniformName("_Colors[0]", 10, 1, &endsWithZero));
    EXPECT_TRUE(endsWithZero);
    // A bare suffix with no name before it is refused, and the flag left true by the previous call
    // is cleared.
    EXPECT_FALSE(IsArrayUniformName("[0]", 3, 1, &endsWithZero));
    EXPECT_FALSE(endsWithZero);
    EXPECT_TRUE(IsArrayUniformName("_Colors", 7, 4, &endsWithZero));
    EXPECT_FALSE(endsWithZero);
    EXPECT_FALSE(IsArrayUniformName("_Color", 6, 1, &endsWithZero));
}
}
