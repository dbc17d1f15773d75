// Lit per vertex by up to four lights and the ambient light; its shadow-caster
// pass serves the other builtin lit shaders (UsePass "VertexLit/SHADOWCASTER").
Shader "VertexLit" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        LOD 100
        Pass {
            Name "BASE"
            Tags { "LightMode" = "Vertex" }
            Lighting On
            Program "vp" {
                SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 norva_LightPosition[4];
uniform lowp vec4 norva_LightColor[4];
uniform highp vec4 norva_LightAtten[4];
uniform lowp vec4 glstate_lightmodel_ambient;
uniform lowp vec4 _Color;
uniform highp vec4 _MainTex_ST;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec3 viewPosition = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 viewNormal = normalize((glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz);
    lowp vec3 light = glstate_lightmodel_ambient.rgb;
    for (int i = 0; i < 4; i++)
    {
        highp vec3 toLight = norva_LightPosition[i].xyz - viewPosition * norva_LightPosition[i].w;
        highp float distanceSquared = max(dot(toLight, toLight), 0.000001);
        highp float attenuation = 1.0 / (1.0 + distanceSquared * norva_LightAtten[i].z);
        highp float diffuse = max(0.0, dot(viewNormal, toLight * inversesqrt(distanceSquared)));
        light += norva_LightColor[i].rgb * (diffuse * attenuation);
    }
    xlv_COLOR = vec4(light * _Color.rgb, _Color.a);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main()
{
    gl_FragData[0] = texture2D(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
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
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 norva_LightPosition[4];
uniform lowp vec4 norva_LightColor[4];
uniform highp vec4 norva_LightAtten[4];
uniform lowp vec4 glstate_lightmodel_ambient;
uniform lowp vec4 _Color;
uniform highp vec4 _MainTex_ST;
out lowp vec4 xlv_COLOR;
out mediump vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec3 viewPosition = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 viewNormal = normalize((glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz);
    lowp vec3 light = glstate_lightmodel_ambient.rgb;
    for (int i = 0; i < 4; i++)
    {
        highp vec3 toLight = norva_LightPosition[i].xyz - viewPosition * norva_LightPosition[i].w;
        highp float distanceSquared = max(dot(toLight, toLight), 0.000001);
        highp float attenuation = 1.0 / (1.0 + distanceSquared * norva_LightAtten[i].z);
        highp float diffuse = max(0.0, dot(viewNormal, toLight * inversesqrt(distanceSquared)));
        light += norva_LightColor[i].rgb * (diffuse * attenuation);
    }
    xlv_COLOR = vec4(light * _Color.rgb, _Color.a);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
in lowp vec4 xlv_COLOR;
in mediump vec2 xlv_TEXCOORD0;
out mediump vec4 _glesFragColor;
void main()
{
    _glesFragColor = texture(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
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
        Pass {
            Name "ShadowCaster"
            Tags { "LightMode" = "ShadowCaster" }
            Fog { Mode Off }
            ZWrite On
            ZTest LEqual
            Cull Off
            Offset 1, 1
            Program "vp" {
                SubProgram "gles " {
                    Keywords { "SHADOWS_DEPTH" }
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = vec3(0.0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
varying highp vec3 xlv_TEXCOORD0;
void main()
{
    gl_FragData[0] = vec4(0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SHADOWS_CUBE" }
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform highp vec4 _LightPositionRange;
varying highp vec3 xlv_TEXCOORD0;
void main()
{
    highp float lightDistance = length(xlv_TEXCOORD0 - _LightPositionRange.xyz) * _LightPositionRange.w;
    highp vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * min(lightDistance, 0.999));
    gl_FragData[0] = bytes - bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SHADOWS_DEPTH" }
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out highp vec3 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = vec3(0.0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
in highp vec3 xlv_TEXCOORD0;
out mediump vec4 _glesFragColor;
void main()
{
    _glesFragColor = vec4(0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SHADOWS_CUBE" }
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out highp vec3 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform highp vec4 _LightPositionRange;
in highp vec3 xlv_TEXCOORD0;
out mediump vec4 _glesFragColor;
void main()
{
    highp float lightDistance = length(xlv_TEXCOORD0 - _LightPositionRange.xyz) * _LightPositionRange.w;
    highp vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * min(lightDistance, 0.999));
    _glesFragColor = bytes - bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
"
                }
            }
            Program "fp" {
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } "!!GLES" }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" } "!!GLES" }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } "!!GLES3" }
            }
        }
    }
    Fallback Off
}
