// A GLES program for the mesh tests on Mesa: each vertex in its own colour.
#pragma once

inline constexpr char kVertexColorProgram[] =
    "!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "attribute vec4 _glesColor;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "varying lowp vec4 color;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "varying lowp vec4 color;\n"
    "void main() { gl_FragColor = color; }\n"
    "#endif\n";
