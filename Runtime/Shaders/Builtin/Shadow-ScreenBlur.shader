// The screen-space shadow blur: eight disc taps around each pixel of the
// collected shadows (red) averaged with it, each tap counted only when its
// depth (green) lies within norva_ShadowBlurParams.y of the pixel's.
Shader "Hidden/Shadow-ScreenBlur" {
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
    highp float sum = center.r;
    highp float weight = 1.0;
    {
        highp vec4 tap = texture2D(_MainTex, xlv_UV + _BlurOffsets0.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture2D(_MainTex, xlv_UV + _BlurOffsets1.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture2D(_MainTex, xlv_UV + _BlurOffsets2.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture2D(_MainTex, xlv_UV + _BlurOffsets3.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture2D(_MainTex, xlv_UV + _BlurOffsets4.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture2D(_MainTex, xlv_UV + _BlurOffsets5.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture2D(_MainTex, xlv_UV + _BlurOffsets6.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture2D(_MainTex, xlv_UV + _BlurOffsets7.xy);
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
    highp float sum = center.r;
    highp float weight = 1.0;
    {
        highp vec4 tap = texture(_MainTex, xlv_UV + _BlurOffsets0.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture(_MainTex, xlv_UV + _BlurOffsets1.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture(_MainTex, xlv_UV + _BlurOffsets2.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture(_MainTex, xlv_UV + _BlurOffsets3.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture(_MainTex, xlv_UV + _BlurOffsets4.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture(_MainTex, xlv_UV + _BlurOffsets5.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture(_MainTex, xlv_UV + _BlurOffsets6.xy);
        highp float near = abs(tap.g - center.g) <= norva_ShadowBlurParams.y ? 1.0 : 0.0;
        sum += tap.r * near;
        weight += near;
    }
    {
        highp vec4 tap = texture(_MainTex, xlv_UV + _BlurOffsets7.xy);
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
