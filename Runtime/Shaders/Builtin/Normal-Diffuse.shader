// Diffuse lighting from the main light and the ambient light; shadows are cast
// with the vertex-lit shader's caster pass.
Shader "Diffuse" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        LOD 200
        Pass {
            Name "FORWARD"
            Tags { "LightMode" = "ForwardBase" }
            Program "vp" {
                SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _MainTex_ST;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec3 worldPosition = (_Object2World * _glesVertex).xyz;
    highp vec3 worldNormal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPosition * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(worldNormal, normalize(toLight)));
    xlv_COLOR = vec4(glstate_lightmodel_ambient.rgb + _LightColor0.rgb * diffuse, 1.0);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    gl_FragData[0] = vec4(albedo.rgb * xlv_COLOR.rgb, albedo.a);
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
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _MainTex_ST;
out lowp vec4 xlv_COLOR;
out mediump vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec3 worldPosition = (_Object2World * _glesVertex).xyz;
    highp vec3 worldNormal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPosition * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(worldNormal, normalize(toLight)));
    xlv_COLOR = vec4(glstate_lightmodel_ambient.rgb + _LightColor0.rgb * diffuse, 1.0);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
in lowp vec4 xlv_COLOR;
in mediump vec2 xlv_TEXCOORD0;
out mediump vec4 _glesFragColor;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    _glesFragColor = vec4(albedo.rgb * xlv_COLOR.rgb, albedo.a);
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
        UsePass "VertexLit/SHADOWCASTER"
    }
    Fallback "VertexLit"
}
