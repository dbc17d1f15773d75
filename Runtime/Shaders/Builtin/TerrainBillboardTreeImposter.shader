// The picture of a near tree's kind for the distant billboards: the mesh
// unscaled and unsquashed, lit like the tree itself, on a clear background.
Shader "Hidden/TerrainEngine/BillboardTree Imposter" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
        _Cutoff ("Alpha cutoff", Range(0, 1)) = 0.5
    }
    SubShader {
        Tags { "Queue" = "Geometry" "RenderType" = "Opaque" }
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _MainTex_ST;
varying highp vec3 xlv_NORMAL;
varying mediump vec2 xlv_TEXCOORD0;
void main()
{
    highp vec4 position = _TerrainEngineBendTree * vec4(_glesVertex.xyz, 1.0);
    gl_Position = glstate_matrix_mvp * position;
    xlv_NORMAL = (_Object2World * vec4(_TerrainEngineBendTree * vec4(_glesNormal, 0.0))).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform mediump float _Cutoff;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform highp vec4 _TerrainTreeLightDirections1;
uniform highp vec4 _TerrainTreeLightDirections2;
uniform highp vec4 _TerrainTreeLightDirections3;
uniform mediump vec4 _TerrainTreeLightColors0;
uniform mediump vec4 _TerrainTreeLightColors1;
uniform mediump vec4 _TerrainTreeLightColors2;
uniform mediump vec4 _TerrainTreeLightColors3;
uniform lowp vec4 glstate_lightmodel_ambient;
varying highp vec3 xlv_NORMAL;
varying mediump vec2 xlv_TEXCOORD0;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    if (albedo.a < _Cutoff)
        discard;
    highp vec3 n = normalize(xlv_NORMAL);
    mediump vec3 light = glstate_lightmodel_ambient.rgb;
    light += _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz));
    light += _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz));
    light += _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz));
    light += _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    gl_FragData[0] = vec4(albedo.rgb * light, 1.0);
}
#endif
"
                }
                SubProgram "gles3 " {
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _MainTex_ST;
out highp vec3 xlv_NORMAL;
out mediump vec2 xlv_TEXCOORD0;
void main()
{
    highp vec4 position = _TerrainEngineBendTree * vec4(_glesVertex.xyz, 1.0);
    gl_Position = glstate_matrix_mvp * position;
    xlv_NORMAL = (_Object2World * vec4(_TerrainEngineBendTree * vec4(_glesNormal, 0.0))).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform mediump float _Cutoff;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform highp vec4 _TerrainTreeLightDirections1;
uniform highp vec4 _TerrainTreeLightDirections2;
uniform highp vec4 _TerrainTreeLightDirections3;
uniform mediump vec4 _TerrainTreeLightColors0;
uniform mediump vec4 _TerrainTreeLightColors1;
uniform mediump vec4 _TerrainTreeLightColors2;
uniform mediump vec4 _TerrainTreeLightColors3;
uniform lowp vec4 glstate_lightmodel_ambient;
in highp vec3 xlv_NORMAL;
in mediump vec2 xlv_TEXCOORD0;
out mediump vec4 _glesFragColor;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    if (albedo.a < _Cutoff)
        discard;
    highp vec3 n = normalize(xlv_NORMAL);
    mediump vec3 light = glstate_lightmodel_ambient.rgb;
    light += _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz));
    light += _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz));
    light += _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz));
    light += _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    _glesFragColor = vec4(albedo.rgb * light, 1.0);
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
