// Grass and small meshes placed on the terrain by the patch: the tops wave,
// the texture's clear texels are cut out, the colour is the patch's tint.
Shader "Hidden/TerrainEngine/Details/WavingDoublePass" {
    Properties {
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
        _Cutoff ("Alpha cutoff", Range(0, 1)) = 0.375
    }
    SubShader {
        Tags { "Queue" = "Geometry+200" "IgnoreProjector" = "True" "RenderType" = "Grass" }
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _CameraPosition;
uniform highp vec4 _WaveAndDistance;
uniform lowp vec4 _WavingTint;
varying mediump vec2 xlv_TEXCOORD0;
varying lowp vec4 xlv_COLOR;
void main()
{
    highp vec4 position = _glesVertex;
    // The tops sway (the feet are clear in alpha): one slow wave across the terrain.
    highp float phase = _WaveAndDistance.x * 6.2831855 + dot(position.xz, vec2(0.05, 0.07)) * _WaveAndDistance.y;
    position.xz += vec2(sin(phase), cos(phase)) * _WaveAndDistance.z * 0.01 * _glesColor.a;
    highp vec3 away = position.xyz - _CameraPosition.xyz;
    // Past the detail distance the instance collapses to nothing.
    highp float shown = dot(away, away) > _WaveAndDistance.w ? 0.0 : 1.0;
    gl_Position = glstate_matrix_mvp * vec4(mix(_glesVertex.xyz, position.xyz, shown), 1.0) * shown;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_COLOR = vec4(_glesColor.rgb * mix(vec3(1.0), _WavingTint.rgb * 2.0, _glesColor.a * _WavingTint.a), 1.0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform mediump float _Cutoff;
varying mediump vec2 xlv_TEXCOORD0;
varying lowp vec4 xlv_COLOR;
void main()
{
    lowp vec4 texel = texture2D(_MainTex, xlv_TEXCOORD0);
    if (texel.a < _Cutoff)
        discard;
    gl_FragData[0] = vec4(texel.rgb * xlv_COLOR.rgb, 1.0);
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
uniform highp vec4 _CameraPosition;
uniform highp vec4 _WaveAndDistance;
uniform lowp vec4 _WavingTint;
out mediump vec2 xlv_TEXCOORD0;
out lowp vec4 xlv_COLOR;
void main()
{
    highp vec4 position = _glesVertex;
    // The tops sway (the feet are clear in alpha): one slow wave across the terrain.
    highp float phase = _WaveAndDistance.x * 6.2831855 + dot(position.xz, vec2(0.05, 0.07)) * _WaveAndDistance.y;
    position.xz += vec2(sin(phase), cos(phase)) * _WaveAndDistance.z * 0.01 * _glesColor.a;
    highp vec3 away = position.xyz - _CameraPosition.xyz;
    // Past the detail distance the instance collapses to nothing.
    highp float shown = dot(away, away) > _WaveAndDistance.w ? 0.0 : 1.0;
    gl_Position = glstate_matrix_mvp * vec4(mix(_glesVertex.xyz, position.xyz, shown), 1.0) * shown;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_COLOR = vec4(_glesColor.rgb * mix(vec3(1.0), _WavingTint.rgb * 2.0, _glesColor.a * _WavingTint.a), 1.0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform mediump float _Cutoff;
in mediump vec2 xlv_TEXCOORD0;
in lowp vec4 xlv_COLOR;
out mediump vec4 _glesFragColor;
void main()
{
    lowp vec4 texel = texture(_MainTex, xlv_TEXCOORD0);
    if (texel.a < _Cutoff)
        discard;
    _glesFragColor = vec4(texel.rgb * xlv_COLOR.rgb, 1.0);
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
}
