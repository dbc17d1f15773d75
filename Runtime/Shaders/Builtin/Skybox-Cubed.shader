// The skybox from one cube map, looked up along the view direction.
Shader "RenderFX/Skybox Cubed" {
    Properties {
        _Tint ("Tint Color", Color) = (0.5, 0.5, 0.5, 0.5)
        _Tex ("Cubemap", Cube) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Background" "RenderType" = "Background" }
        Cull Off
        ZWrite Off
        Fog { Mode Off }
        Pass {
            Program "vp" {
                SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec3 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesVertex.xyz;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform lowp samplerCube _Tex;
uniform lowp vec4 _Tint;
varying highp vec3 xlv_TEXCOORD0;
void main()
{
    gl_FragData[0] = textureCube(_Tex, xlv_TEXCOORD0) * _Tint * 2.0;
}
#endif
"
                }
                SubProgram "gles3 " {
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesVertex.xyz;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform lowp samplerCube _Tex;
uniform lowp vec4 _Tint;
in highp vec3 xlv_TEXCOORD0;
out mediump vec4 _glesFragColor;
void main()
{
    _glesFragColor = texture(_Tex, xlv_TEXCOORD0) * _Tint * 2.0;
}
#endif
"
                }
            }
            Program "fp" {
                SubProgram "gles " { "!!GLES" }
                SubProgram "gles3 " { "!!GLES3" }
            }
        }
    }
    Fallback Off
}
