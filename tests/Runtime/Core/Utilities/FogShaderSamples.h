// Sample GLSL ES 1.00 and 3.00 shader pairs for the fog patch tests, shaped like
// the translated programs the device patches.
#pragma once

// Holds a table of complete vertex and fragment sources that tests loop over, each entry named for
// use in failure messages. Within a pair the version directives agree and the varyings match in
// name and type, so an unpatched pair can link by itself. The texts are constant literals, so a
// test has to copy them into its own strings before patching.
struct FogShaderSample
{
    const char* name;
    const char* vertex;
    const char* fragment;
};

// The entries differ in what a patch has to find. gl_Position is written first in some vertex
// shaders and last in es300-textured. Two vertex shaders have a #define after #version, which new
// declarations must follow. The fragment output is gl_FragColor, gl_FragData[0], a named output or
// an output array. es300-textured writes its output twice, the second time only .a, so replacing
// just the first use would leave a stray write. es300-data-output has main on a single line. Being
// static, the table is a separate copy in each source file that includes it.
static const FogShaderSample kFogShaderSamples[] = {
    {"es100-vertex-colour",
     "#version 100\n"
     "attribute highp vec4 _glesVertex;\n"
     "attribute lowp vec4 _glesColor;\n"
     "uniform highp mat4 glstate_matrix_mvp;\n"
     "varying lowp vec4 xlv_COLOR;\n"
     "void main() {\n"
     "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
     "  xlv_COLOR = _glesColor;\n"
     "}\n",
     "#version 100\n"
     "precision mediump float;\n"
     "varying lowp vec4 xlv_COLOR;\n"
     "void main() {\n"
     "  gl_FragColor = xlv_COLOR;\n"
     "}\n"},
    // A helper whose name contains "main", gl_FragData, and a closing brace right after a ';'.
    {"es100-textured-helpers",
     "#version 100\n"
     "#define SCALE 2.0\n"
     "precision highp float;\n"
     "attribute vec4 _glesVertex;\n"
     "attribute vec4 _glesMultiTexCoord0;\n"
     "uniform mat4 glstate_matrix_mvp;\n"
     "varying mediump vec2 xlv_TEXCOORD0;\n"
     "vec4 offsetPosition(vec4 p) { return p * vec4(SCALE, SCALE, 1.0, 1.0); }\n"
     "void main ()\n"
     "{\n"
     "  highp vec4 tmpvar_1;\n"
     "  tmpvar_1 = offsetPosition(_glesVertex);\n"
     "  gl_Position = (glstate_matrix_mvp * tmpvar_1);\n"
     "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n"
     "}\n",
     "#version 100\n"
     "precision mediump float;\n"
     "uniform sampler2D _MainTex;\n"
     "varying mediump vec2 xlv_TEXCOORD0;\n"
     "lowp vec4 domainTint(lowp vec4 c) { return c * vec4(0.5, 0.5, 0.5, 1.0); }\n"
     "void main ()\n"
     "{\n"
     "  lowp vec4 c = texture2D(_MainTex, xlv_TEXCOORD0);\n"
     "  gl_FragData[0] = domainTint(c);}"},
    {"es300-textured",
     "#version 300 es\n"
     "in highp vec4 _glesVertex;\n"
     "in mediump vec4 _glesMultiTexCoord0;\n"
     "uniform highp mat4 glstate_matrix_mvp;\n"
     "out mediump vec2 xlv_TEXCOORD0;\n"
     "void main() {\n"
     "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n"
     "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
     "}\n",
     "#version 300 es\n"
     "precision mediump float;\n"
     "uniform lowp sampler2D _MainTex;\n"
     "in mediump vec2 xlv_TEXCOORD0;\n"
     "out lowp vec4 _glesFragColor;\n"
     "void main() {\n"
     "  _glesFragColor = texture(_MainTex, xlv_TEXCOORD0);\n"
     "  _glesFragColor.a = 1.0;\n"
     "}\n"},
    {"es300-data-output",
     "#version 300 es\n"
     "#define USE_COLOR 1\n"
     "in highp vec4 _glesVertex;\n"
     "in lowp vec4 _glesColor;\n"
     "uniform highp mat4 glstate_matrix_mvp;\n"
     "out lowp vec4 xlv_COLOR;\n"
     "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }\n",
     "#version 300 es\n"
     "precision mediump float;\n"
     "in lowp vec4 xlv_COLOR;\n"
     "layout(location = 0) out lowp vec4 _glesFragData[1];\n"
     "void main() { _glesFragData[0] = xlv_COLOR; }\n"},
};
