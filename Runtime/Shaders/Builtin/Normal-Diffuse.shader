// Diffuse lighting from the main light and the ambient light, each further
// per-pixel light added in its own pass (point lights attenuated through the
// light texture); the main light's shadow map darkens what it hides. Shadows
// are cast with the vertex-lit shader's caster pass.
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
varying lowp vec3 xlv_AMBIENT;
varying lowp vec3 xlv_LIGHT;
varying mediump vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec3 worldPosition = (_Object2World * _glesVertex).xyz;
    highp vec3 worldNormal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPosition * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(worldNormal, normalize(toLight)));
    xlv_AMBIENT = glstate_lightmodel_ambient.rgb;
    xlv_LIGHT = _LightColor0.rgb * diffuse;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
varying lowp vec3 xlv_AMBIENT;
varying lowp vec3 xlv_LIGHT;
varying mediump vec2 xlv_TEXCOORD0;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    lowp float shadow = 1.0;
    gl_FragData[0] = vec4(albedo.rgb * (xlv_AMBIENT + xlv_LIGHT * shadow), albedo.a);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SHADOWS_SCREEN" }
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
uniform highp mat4 _World2Shadow;
varying lowp vec3 xlv_AMBIENT;
varying lowp vec3 xlv_LIGHT;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SHADOW;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec3 worldPosition = (_Object2World * _glesVertex).xyz;
    highp vec3 worldNormal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPosition * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(worldNormal, normalize(toLight)));
    xlv_AMBIENT = glstate_lightmodel_ambient.rgb;
    xlv_LIGHT = _LightColor0.rgb * diffuse;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SHADOW = _World2Shadow * vec4(worldPosition, 1.0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying lowp vec3 xlv_AMBIENT;
varying lowp vec3 xlv_LIGHT;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SHADOW;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    lowp float shadow = (texture2D(_ShadowMapTexture, xlv_SHADOW.xy / xlv_SHADOW.w).x < xlv_SHADOW.z / xlv_SHADOW.w ? _LightShadowData.x : 1.0);
    gl_FragData[0] = vec4(albedo.rgb * (xlv_AMBIENT + xlv_LIGHT * shadow), albedo.a);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" }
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
uniform highp mat4 _World2Shadow;
varying lowp vec3 xlv_AMBIENT;
varying lowp vec3 xlv_LIGHT;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SHADOW;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec3 worldPosition = (_Object2World * _glesVertex).xyz;
    highp vec3 worldNormal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPosition * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(worldNormal, normalize(toLight)));
    xlv_AMBIENT = glstate_lightmodel_ambient.rgb;
    xlv_LIGHT = _LightColor0.rgb * diffuse;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SHADOW = _World2Shadow * vec4(worldPosition, 1.0);
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : enable
precision mediump float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform lowp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying lowp vec3 xlv_AMBIENT;
varying lowp vec3 xlv_LIGHT;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SHADOW;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    lowp float shadow = mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, xlv_SHADOW.xyz / xlv_SHADOW.w));
    gl_FragData[0] = vec4(albedo.rgb * (xlv_AMBIENT + xlv_LIGHT * shadow), albedo.a);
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
out lowp vec3 xlv_AMBIENT;
out lowp vec3 xlv_LIGHT;
out mediump vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec3 worldPosition = (_Object2World * _glesVertex).xyz;
    highp vec3 worldNormal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPosition * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(worldNormal, normalize(toLight)));
    xlv_AMBIENT = glstate_lightmodel_ambient.rgb;
    xlv_LIGHT = _LightColor0.rgb * diffuse;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
in lowp vec3 xlv_AMBIENT;
in lowp vec3 xlv_LIGHT;
in mediump vec2 xlv_TEXCOORD0;
out mediump vec4 _glesFragColor;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    lowp float shadow = 1.0;
    _glesFragColor = vec4(albedo.rgb * (xlv_AMBIENT + xlv_LIGHT * shadow), albedo.a);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SHADOWS_SCREEN" }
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
uniform highp mat4 _World2Shadow;
out lowp vec3 xlv_AMBIENT;
out lowp vec3 xlv_LIGHT;
out mediump vec2 xlv_TEXCOORD0;
out highp vec4 xlv_SHADOW;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec3 worldPosition = (_Object2World * _glesVertex).xyz;
    highp vec3 worldNormal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPosition * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(worldNormal, normalize(toLight)));
    xlv_AMBIENT = glstate_lightmodel_ambient.rgb;
    xlv_LIGHT = _LightColor0.rgb * diffuse;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SHADOW = _World2Shadow * vec4(worldPosition, 1.0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
in lowp vec3 xlv_AMBIENT;
in lowp vec3 xlv_LIGHT;
in mediump vec2 xlv_TEXCOORD0;
in highp vec4 xlv_SHADOW;
out mediump vec4 _glesFragColor;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    lowp float shadow = (texture(_ShadowMapTexture, xlv_SHADOW.xy / xlv_SHADOW.w).x < xlv_SHADOW.z / xlv_SHADOW.w ? _LightShadowData.x : 1.0);
    _glesFragColor = vec4(albedo.rgb * (xlv_AMBIENT + xlv_LIGHT * shadow), albedo.a);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" }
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
uniform highp mat4 _World2Shadow;
out lowp vec3 xlv_AMBIENT;
out lowp vec3 xlv_LIGHT;
out mediump vec2 xlv_TEXCOORD0;
out highp vec4 xlv_SHADOW;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec3 worldPosition = (_Object2World * _glesVertex).xyz;
    highp vec3 worldNormal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPosition * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(worldNormal, normalize(toLight)));
    xlv_AMBIENT = glstate_lightmodel_ambient.rgb;
    xlv_LIGHT = _LightColor0.rgb * diffuse;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SHADOW = _World2Shadow * vec4(worldPosition, 1.0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
in lowp vec3 xlv_AMBIENT;
in lowp vec3 xlv_LIGHT;
in mediump vec2 xlv_TEXCOORD0;
in highp vec4 xlv_SHADOW;
out mediump vec4 _glesFragColor;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    lowp float shadow = mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, xlv_SHADOW.xyz / xlv_SHADOW.w));
    _glesFragColor = vec4(albedo.rgb * (xlv_AMBIENT + xlv_LIGHT * shadow), albedo.a);
}
#endif
"
                }
            }
            Program "fp" {
                SubProgram "gles " { "!!GLES" }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } "!!GLES" }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } "!!GLES" }
                SubProgram "gles3 " { "!!GLES3" }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } "!!GLES3" }
            }
        }
        UsePass "VertexLit/SHADOWCASTER"
        Pass {
            Name "FORWARD_DELTA"
            Tags { "LightMode" = "ForwardAdd" }
            ZWrite Off
            Blend One One
            Program "vp" {
                SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
varying highp vec3 xlv_WORLDPOS;
varying highp vec3 xlv_NORMAL;
varying mediump vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 _Color;
varying highp vec3 xlv_WORLDPOS;
varying highp vec3 xlv_NORMAL;
varying mediump vec2 xlv_TEXCOORD0;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_WORLDPOS * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(toLight)));
    highp float atten = 1.0;
    if (_WorldSpaceLightPos0.w != 0.0)
    {
        highp vec3 lightCoord = (_LightMatrix0 * vec4(xlv_WORLDPOS, 1.0)).xyz;
        atten = texture2D(_LightTexture0, vec2(dot(lightCoord, lightCoord), 0.5)).a;
    }
    gl_FragData[0] = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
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
uniform highp vec4 _MainTex_ST;
out highp vec3 xlv_WORLDPOS;
out highp vec3 xlv_NORMAL;
out mediump vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 _Color;
in highp vec3 xlv_WORLDPOS;
in highp vec3 xlv_NORMAL;
in mediump vec2 xlv_TEXCOORD0;
out mediump vec4 _glesFragColor;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_WORLDPOS * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(toLight)));
    highp float atten = 1.0;
    if (_WorldSpaceLightPos0.w != 0.0)
    {
        highp vec3 lightCoord = (_LightMatrix0 * vec4(xlv_WORLDPOS, 1.0)).xyz;
        atten = texture(_LightTexture0, vec2(dot(lightCoord, lightCoord), 0.5)).a;
    }
    _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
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
    Fallback "VertexLit"
}
