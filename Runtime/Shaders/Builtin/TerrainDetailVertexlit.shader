// Detail meshes lit per vertex by the main light and the ambient light; they
// do not wave. The texture's clear texels are cut out.
Shader "Hidden/TerrainEngine/Details/Vertexlit" {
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
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _CameraPosition;
uniform highp vec4 _WaveAndDistance;
uniform lowp vec4 _WavingTint;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp mat4 _Object2World;
varying mediump vec2 xlv_TEXCOORD0;
varying lowp vec4 xlv_COLOR;
void main()
{
    highp vec4 position = _glesVertex;
    highp vec3 away = position.xyz - _CameraPosition.xyz;
    // Past the detail distance the instance collapses to nothing.
    highp float shown = dot(away, away) > _WaveAndDistance.w ? 0.0 : 1.0;
    gl_Position = glstate_matrix_mvp * vec4(mix(_glesVertex.xyz, position.xyz, shown), 1.0) * shown;
    highp vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - (_Object2World * _glesVertex).xyz * _WorldSpaceLightPos0.w);
    highp float diffuse = max(0.0, dot(normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz), toLight));
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_COLOR = vec4(_glesColor.rgb * (glstate_lightmodel_ambient.rgb + _LightColor0.rgb * diffuse), 1.0);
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
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _CameraPosition;
uniform highp vec4 _WaveAndDistance;
uniform lowp vec4 _WavingTint;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp mat4 _Object2World;
out mediump vec2 xlv_TEXCOORD0;
out lowp vec4 xlv_COLOR;
void main()
{
    highp vec4 position = _glesVertex;
    highp vec3 away = position.xyz - _CameraPosition.xyz;
    // Past the detail distance the instance collapses to nothing.
    highp float shown = dot(away, away) > _WaveAndDistance.w ? 0.0 : 1.0;
    gl_Position = glstate_matrix_mvp * vec4(mix(_glesVertex.xyz, position.xyz, shown), 1.0) * shown;
    highp vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - (_Object2World * _glesVertex).xyz * _WorldSpaceLightPos0.w);
    highp float diffuse = max(0.0, dot(normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz), toLight));
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_COLOR = vec4(_glesColor.rgb * (glstate_lightmodel_ambient.rgb + _LightColor0.rgb * diffuse), 1.0);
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
