// The screen-space shadow blur with its eight disc taps turned by an angle
// that changes from pixel to pixel, which trades banding for noise.
Shader "Hidden/Shadow-ScreenBlurRotated" {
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
precision highp float;
uniform sampler2D _MainTex;
uniform highp vec4 norva_ShadowBlurParams;
uniform highp vec4 _BlurOffsets0;
uniform highp vec4 _BlurOffsets1;
uniform highp vec4 _BlurOffsets2;
uniform highp vec4 _BlurOffsets3;
uniform highp vec4 _BlurOffsets4;
uniform highp vec4 _BlurOffsets5;
uniform highp vec4 _BlurOffsets6;
uniform highp vec4 _BlurOffsets7;
varying highp vec2 xlv_UV;
void main()
{
    highp vec4 center = texture2D(_MainTex, xlv_UV);
    highp float angle = 6.2831853 * fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
    highp mat2 turn = mat2(cos(angle), sin(angle), -sin(angle), cos(angle));
    highp float sum = center.r;
    highp float weight = 1.0;
    {
        highp vec4 tap = texture2D(_MainTex, xlv_UV + turn * _BlurOffsets0.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture2D(_MainTex, xlv_UV + turn * _BlurOffsets1.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture2D(_MainTex, xlv_UV + turn * _BlurOffsets2.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture2D(_MainTex, xlv_UV + turn * _BlurOffsets3.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture2D(_MainTex, xlv_UV + turn * _BlurOffsets4.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture2D(_MainTex, xlv_UV + turn * _BlurOffsets5.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture2D(_MainTex, xlv_UV + turn * _BlurOffsets6.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture2D(_MainTex, xlv_UV + turn * _BlurOffsets7.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    gl_FragData[0] = vec4(sum / weight, center.gba);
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
precision highp float;
uniform sampler2D _MainTex;
uniform highp vec4 norva_ShadowBlurParams;
uniform highp vec4 _BlurOffsets0;
uniform highp vec4 _BlurOffsets1;
uniform highp vec4 _BlurOffsets2;
uniform highp vec4 _BlurOffsets3;
uniform highp vec4 _BlurOffsets4;
uniform highp vec4 _BlurOffsets5;
uniform highp vec4 _BlurOffsets6;
uniform highp vec4 _BlurOffsets7;
in highp vec2 xlv_UV;
out mediump vec4 _glesFragColor;
void main()
{
    highp vec4 center = texture(_MainTex, xlv_UV);
    highp float angle = 6.2831853 * fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
    highp mat2 turn = mat2(cos(angle), sin(angle), -sin(angle), cos(angle));
    highp float sum = center.r;
    highp float weight = 1.0;
    {
        highp vec4 tap = texture(_MainTex, xlv_UV + turn * _BlurOffsets0.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture(_MainTex, xlv_UV + turn * _BlurOffsets1.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture(_MainTex, xlv_UV + turn * _BlurOffsets2.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture(_MainTex, xlv_UV + turn * _BlurOffsets3.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture(_MainTex, xlv_UV + turn * _BlurOffsets4.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture(_MainTex, xlv_UV + turn * _BlurOffsets5.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture(_MainTex, xlv_UV + turn * _BlurOffsets6.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture(_MainTex, xlv_UV + turn * _BlurOffsets7.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    _glesFragColor = vec4(sum / weight, center.gba);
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
