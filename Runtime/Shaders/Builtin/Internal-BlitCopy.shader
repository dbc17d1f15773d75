// A plain copy of _MainTex over the drawn rectangle.
Shader "Hidden/BlitCopy" {
    Properties {
        _MainTex ("", 2D) = "white" {}
    }
    SubShader {
        Pass {
            ZTest Always
            Cull Off
            ZWrite Off
            Program "vp" {
                SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_UV;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
varying highp vec2 xlv_UV;
void main()
{
    gl_FragData[0] = texture2D(_MainTex, xlv_UV);
}
#endif
"
                }
                SubProgram "gles3 " {
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_UV;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
in highp vec2 xlv_UV;
out mediump vec4 _glesFragColor;
void main()
{
    _glesFragColor = texture(_MainTex, xlv_UV);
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
