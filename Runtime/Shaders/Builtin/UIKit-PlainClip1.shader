// UI kit widgets under one soft-clipping panel: alpha fades over each region's soft border.
Shader "Hidden/UIKit/Plain 1" {
    Properties {
        _MainTex ("Base (RGB), Alpha (A)", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Cull Off
        Lighting Off
        ZWrite Off
        Fog { Mode Off }
        Blend SrcAlpha OneMinusSrcAlpha
        Pass {
            Program "vp" {
                SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _ClipRange0;
uniform highp vec4 _ClipArgs0;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_TEXCOORD1;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    highp vec2 p0 = vec2(_glesVertex.x * _ClipArgs0.w - _glesVertex.y * _ClipArgs0.z, _glesVertex.x * _ClipArgs0.z + _glesVertex.y * _ClipArgs0.w);
    xlv_TEXCOORD1 = p0 * _ClipRange0.zw + _ClipRange0.xy;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform highp vec4 _ClipArgs0;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_TEXCOORD1;
void main()
{
    lowp vec4 c = texture2D(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
    highp vec2 e0 = (vec2(1.0) - abs(xlv_TEXCOORD1)) * _ClipArgs0.xy;
    c.a *= clamp(min(e0.x, e0.y), 0.0, 1.0);
    gl_FragData[0] = c;
}
#endif
"
                }
                SubProgram "gles3 " {
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _ClipRange0;
uniform highp vec4 _ClipArgs0;
out lowp vec4 xlv_COLOR;
out mediump vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    highp vec2 p0 = vec2(_glesVertex.x * _ClipArgs0.w - _glesVertex.y * _ClipArgs0.z, _glesVertex.x * _ClipArgs0.z + _glesVertex.y * _ClipArgs0.w);
    xlv_TEXCOORD1 = p0 * _ClipRange0.zw + _ClipRange0.xy;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform highp vec4 _ClipArgs0;
in lowp vec4 xlv_COLOR;
in mediump vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
out mediump vec4 _glesFragColor;
void main()
{
    lowp vec4 c = texture(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
    highp vec2 e0 = (vec2(1.0) - abs(xlv_TEXCOORD1)) * _ClipArgs0.xy;
    c.a *= clamp(min(e0.x, e0.y), 0.0, 1.0);
    _glesFragColor = c;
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
