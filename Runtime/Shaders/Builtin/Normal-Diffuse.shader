// Diffuse lighting from the main light and the ambient light, each further
// per-pixel light added in its own pass (point lights attenuated through the
// light texture, spot lights through their cookie and the falloff texture);
// the shadow maps of the main light and of shadowed spot, point and directional
// additive lights darken what they hide. On OpenGL ES 3 soft shadows average
// four taps half a texel around the point ("_ShadowOffsets0" to "_ShadowOffsets3"),
// for a point light's cube on a tetrahedron around the direction.
// Shadows are cast with the vertex-lit shader's caster pass.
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
                    Keywords { "SHADOWS_SCREEN" "SHADOWS_SOFT" }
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
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
in lowp vec3 xlv_AMBIENT;
in lowp vec3 xlv_LIGHT;
in mediump vec2 xlv_TEXCOORD0;
in highp vec4 xlv_SHADOW;
out mediump vec4 _glesFragColor;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    // Four taps half a texel around the point, averaged.
    highp vec3 shadowCoord = xlv_SHADOW.xyz / xlv_SHADOW.w;
    highp vec4 stored = vec4(
                             texture(_ShadowMapTexture, shadowCoord.xy + _ShadowOffsets0.xy).x,
                             texture(_ShadowMapTexture, shadowCoord.xy + _ShadowOffsets1.xy).x,
                             texture(_ShadowMapTexture, shadowCoord.xy + _ShadowOffsets2.xy).x,
                             texture(_ShadowMapTexture, shadowCoord.xy + _ShadowOffsets3.xy).x);
    highp vec4 lit = mix(vec4(_LightShadowData.x), vec4(1.0), step(vec4(shadowCoord.z), stored));
    lowp float shadow = dot(lit, vec4(0.25));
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
                SubProgram "gles3 " {
                    Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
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
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
in lowp vec3 xlv_AMBIENT;
in lowp vec3 xlv_LIGHT;
in mediump vec2 xlv_TEXCOORD0;
in highp vec4 xlv_SHADOW;
out mediump vec4 _glesFragColor;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    // Four compared taps half a texel around the point, averaged.
    highp vec3 shadowCoord = xlv_SHADOW.xyz / xlv_SHADOW.w;
    highp vec4 taps = vec4(
                           texture(_ShadowMapTexture, shadowCoord + vec3(_ShadowOffsets0.xy, 0.0)),
                           texture(_ShadowMapTexture, shadowCoord + vec3(_ShadowOffsets1.xy, 0.0)),
                           texture(_ShadowMapTexture, shadowCoord + vec3(_ShadowOffsets2.xy, 0.0)),
                           texture(_ShadowMapTexture, shadowCoord + vec3(_ShadowOffsets3.xy, 0.0)));
    lowp float shadow = mix(_LightShadowData.x, 1.0, dot(taps, vec4(0.25)));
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
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_SOFT" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES3" }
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
    highp float shadow = 1.0;
    gl_FragData[0] = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" }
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
uniform sampler2D _LightTextureB0;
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
    highp vec4 lightCoord = _LightMatrix0 * vec4(xlv_WORLDPOS, 1.0);
    highp float cookie = texture2D(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).w;
    highp float falloff = texture2D(_LightTextureB0, vec2(dot(lightCoord.xyz, lightCoord.xyz), 0.5)).a;
    highp float atten = (lightCoord.z > 0.0 ? 1.0 : 0.0) * cookie * falloff;
    highp float shadow = 1.0;
    gl_FragData[0] = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" }
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
varying highp vec3 xlv_WORLDPOS;
varying highp vec3 xlv_NORMAL;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SHADOW;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SHADOW = _World2Shadow * vec4(xlv_WORLDPOS, 1.0);
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying highp vec3 xlv_WORLDPOS;
varying highp vec3 xlv_NORMAL;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SHADOW;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_WORLDPOS * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(toLight)));
    highp vec4 lightCoord = _LightMatrix0 * vec4(xlv_WORLDPOS, 1.0);
    highp float cookie = texture2D(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).w;
    highp float falloff = texture2D(_LightTextureB0, vec2(dot(lightCoord.xyz, lightCoord.xyz), 0.5)).a;
    highp float atten = (lightCoord.z > 0.0 ? 1.0 : 0.0) * cookie * falloff;
    highp float shadow = (texture2D(_ShadowMapTexture, xlv_SHADOW.xy / xlv_SHADOW.w).x < xlv_SHADOW.z / xlv_SHADOW.w ? _LightShadowData.x : 1.0);
    gl_FragData[0] = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
varying highp vec3 xlv_WORLDPOS;
varying highp vec3 xlv_NORMAL;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SHADOW;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SHADOW = _World2Shadow * vec4(xlv_WORLDPOS, 1.0);
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : enable
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform lowp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying highp vec3 xlv_WORLDPOS;
varying highp vec3 xlv_NORMAL;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SHADOW;
void main()
{
    lowp vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_WORLDPOS * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(toLight)));
    highp vec4 lightCoord = _LightMatrix0 * vec4(xlv_WORLDPOS, 1.0);
    highp float cookie = texture2D(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).w;
    highp float falloff = texture2D(_LightTextureB0, vec2(dot(lightCoord.xyz, lightCoord.xyz), 0.5)).a;
    highp float atten = (lightCoord.z > 0.0 ? 1.0 : 0.0) * cookie * falloff;
    highp float shadow = mix(_LightShadowData.x, 1.0, shadow2DProjEXT(_ShadowMapTexture, xlv_SHADOW));
    gl_FragData[0] = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT" "SHADOWS_CUBE" }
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
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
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
    highp vec3 fromLight = xlv_WORLDPOS - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    highp float shadow = (stored < length(fromLight) * _LightPositionRange.w * 0.97 ? _LightShadowData.x : 1.0);
    gl_FragData[0] = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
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
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
varying highp vec3 xlv_WORLDPOS;
varying highp vec3 xlv_NORMAL;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SHADOW;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SHADOW = _World2Shadow * vec4(xlv_WORLDPOS, 1.0);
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
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying highp vec3 xlv_WORLDPOS;
varying highp vec3 xlv_NORMAL;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SHADOW;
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
    highp float shadow = (texture2D(_ShadowMapTexture, xlv_SHADOW.xy / xlv_SHADOW.w).x < xlv_SHADOW.z / xlv_SHADOW.w ? _LightShadowData.x : 1.0);
    gl_FragData[0] = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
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
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
varying highp vec3 xlv_WORLDPOS;
varying highp vec3 xlv_NORMAL;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SHADOW;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SHADOW = _World2Shadow * vec4(xlv_WORLDPOS, 1.0);
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : enable
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform lowp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying highp vec3 xlv_WORLDPOS;
varying highp vec3 xlv_NORMAL;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SHADOW;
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
    highp float shadow = mix(_LightShadowData.x, 1.0, shadow2DProjEXT(_ShadowMapTexture, xlv_SHADOW));
    gl_FragData[0] = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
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
    highp float shadow = 1.0;
    _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" }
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
uniform sampler2D _LightTextureB0;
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
    highp vec4 lightCoord = _LightMatrix0 * vec4(xlv_WORLDPOS, 1.0);
    highp float cookie = texture(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).w;
    highp float falloff = texture(_LightTextureB0, vec2(dot(lightCoord.xyz, lightCoord.xyz), 0.5)).a;
    highp float atten = (lightCoord.z > 0.0 ? 1.0 : 0.0) * cookie * falloff;
    highp float shadow = 1.0;
    _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" }
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
out highp vec3 xlv_WORLDPOS;
out highp vec3 xlv_NORMAL;
out mediump vec2 xlv_TEXCOORD0;
out highp vec4 xlv_SHADOW;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SHADOW = _World2Shadow * vec4(xlv_WORLDPOS, 1.0);
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
in highp vec3 xlv_WORLDPOS;
in highp vec3 xlv_NORMAL;
in mediump vec2 xlv_TEXCOORD0;
in highp vec4 xlv_SHADOW;
out mediump vec4 _glesFragColor;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_WORLDPOS * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(toLight)));
    highp vec4 lightCoord = _LightMatrix0 * vec4(xlv_WORLDPOS, 1.0);
    highp float cookie = texture(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).w;
    highp float falloff = texture(_LightTextureB0, vec2(dot(lightCoord.xyz, lightCoord.xyz), 0.5)).a;
    highp float atten = (lightCoord.z > 0.0 ? 1.0 : 0.0) * cookie * falloff;
    highp float shadow = (texture(_ShadowMapTexture, xlv_SHADOW.xy / xlv_SHADOW.w).x < xlv_SHADOW.z / xlv_SHADOW.w ? _LightShadowData.x : 1.0);
    _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
out highp vec3 xlv_WORLDPOS;
out highp vec3 xlv_NORMAL;
out mediump vec2 xlv_TEXCOORD0;
out highp vec4 xlv_SHADOW;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SHADOW = _World2Shadow * vec4(xlv_WORLDPOS, 1.0);
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
in highp vec3 xlv_WORLDPOS;
in highp vec3 xlv_NORMAL;
in mediump vec2 xlv_TEXCOORD0;
in highp vec4 xlv_SHADOW;
out mediump vec4 _glesFragColor;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_WORLDPOS * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(toLight)));
    highp vec4 lightCoord = _LightMatrix0 * vec4(xlv_WORLDPOS, 1.0);
    highp float cookie = texture(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).w;
    highp float falloff = texture(_LightTextureB0, vec2(dot(lightCoord.xyz, lightCoord.xyz), 0.5)).a;
    highp float atten = (lightCoord.z > 0.0 ? 1.0 : 0.0) * cookie * falloff;
    // Four taps half a texel around the point, averaged.
    highp vec3 shadowCoord = xlv_SHADOW.xyz / xlv_SHADOW.w;
    highp vec4 stored = vec4(
                             texture(_ShadowMapTexture, shadowCoord.xy + _ShadowOffsets0.xy).x,
                             texture(_ShadowMapTexture, shadowCoord.xy + _ShadowOffsets1.xy).x,
                             texture(_ShadowMapTexture, shadowCoord.xy + _ShadowOffsets2.xy).x,
                             texture(_ShadowMapTexture, shadowCoord.xy + _ShadowOffsets3.xy).x);
    highp vec4 lit = mix(vec4(_LightShadowData.x), vec4(1.0), step(vec4(shadowCoord.z), stored));
    highp float shadow = dot(lit, vec4(0.25));
    _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
out highp vec3 xlv_WORLDPOS;
out highp vec3 xlv_NORMAL;
out mediump vec2 xlv_TEXCOORD0;
out highp vec4 xlv_SHADOW;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SHADOW = _World2Shadow * vec4(xlv_WORLDPOS, 1.0);
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
in highp vec3 xlv_WORLDPOS;
in highp vec3 xlv_NORMAL;
in mediump vec2 xlv_TEXCOORD0;
in highp vec4 xlv_SHADOW;
out mediump vec4 _glesFragColor;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_WORLDPOS * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(toLight)));
    highp vec4 lightCoord = _LightMatrix0 * vec4(xlv_WORLDPOS, 1.0);
    highp float cookie = texture(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).w;
    highp float falloff = texture(_LightTextureB0, vec2(dot(lightCoord.xyz, lightCoord.xyz), 0.5)).a;
    highp float atten = (lightCoord.z > 0.0 ? 1.0 : 0.0) * cookie * falloff;
    highp float shadow = mix(_LightShadowData.x, 1.0, textureProj(_ShadowMapTexture, xlv_SHADOW));
    _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
out highp vec3 xlv_WORLDPOS;
out highp vec3 xlv_NORMAL;
out mediump vec2 xlv_TEXCOORD0;
out highp vec4 xlv_SHADOW;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SHADOW = _World2Shadow * vec4(xlv_WORLDPOS, 1.0);
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
in highp vec3 xlv_WORLDPOS;
in highp vec3 xlv_NORMAL;
in mediump vec2 xlv_TEXCOORD0;
in highp vec4 xlv_SHADOW;
out mediump vec4 _glesFragColor;
void main()
{
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_WORLDPOS * _WorldSpaceLightPos0.w;
    highp float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(toLight)));
    highp vec4 lightCoord = _LightMatrix0 * vec4(xlv_WORLDPOS, 1.0);
    highp float cookie = texture(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).w;
    highp float falloff = texture(_LightTextureB0, vec2(dot(lightCoord.xyz, lightCoord.xyz), 0.5)).a;
    highp float atten = (lightCoord.z > 0.0 ? 1.0 : 0.0) * cookie * falloff;
    // Four compared taps half a texel around the point, averaged.
    highp vec3 shadowCoord = xlv_SHADOW.xyz / xlv_SHADOW.w;
    highp vec4 taps = vec4(
                           texture(_ShadowMapTexture, shadowCoord + vec3(_ShadowOffsets0.xy, 0.0)),
                           texture(_ShadowMapTexture, shadowCoord + vec3(_ShadowOffsets1.xy, 0.0)),
                           texture(_ShadowMapTexture, shadowCoord + vec3(_ShadowOffsets2.xy, 0.0)),
                           texture(_ShadowMapTexture, shadowCoord + vec3(_ShadowOffsets3.xy, 0.0)));
    highp float shadow = mix(_LightShadowData.x, 1.0, dot(taps, vec4(0.25)));
    _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT" "SHADOWS_CUBE" }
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
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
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
    highp vec3 fromLight = xlv_WORLDPOS - _LightPositionRange.xyz;
    highp float stored = dot(texture(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    highp float shadow = (stored < length(fromLight) * _LightPositionRange.w * 0.97 ? _LightShadowData.x : 1.0);
    _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" }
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
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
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
    highp vec3 fromLight = xlv_WORLDPOS - _LightPositionRange.xyz;
    // Four taps on a tetrahedron around the direction, about half a texel of the
    // face away (a face texel spans 2 / size at unit distance), averaged.
    highp float distance = length(fromLight);
    highp float spread = 2.0 * distance;
    const highp vec4 unpack = vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0);
    highp vec4 stored = vec4(
                             dot(texture(_ShadowMapTexture, fromLight + spread * vec3(_ShadowOffsets0.xy, _ShadowOffsets0.x * sign(_ShadowOffsets0.y))), unpack),
                             dot(texture(_ShadowMapTexture, fromLight + spread * vec3(_ShadowOffsets1.xy, _ShadowOffsets1.x * sign(_ShadowOffsets1.y))), unpack),
                             dot(texture(_ShadowMapTexture, fromLight + spread * vec3(_ShadowOffsets2.xy, _ShadowOffsets2.x * sign(_ShadowOffsets2.y))), unpack),
                             dot(texture(_ShadowMapTexture, fromLight + spread * vec3(_ShadowOffsets3.xy, _ShadowOffsets3.x * sign(_ShadowOffsets3.y))), unpack));
    highp vec4 lit = mix(vec4(_LightShadowData.x), vec4(1.0), step(vec4(distance * _LightPositionRange.w * 0.97), stored));
    highp float shadow = dot(lit, vec4(0.25));
    _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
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
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
out highp vec3 xlv_WORLDPOS;
out highp vec3 xlv_NORMAL;
out mediump vec2 xlv_TEXCOORD0;
out highp vec4 xlv_SHADOW;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SHADOW = _World2Shadow * vec4(xlv_WORLDPOS, 1.0);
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
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
in highp vec3 xlv_WORLDPOS;
in highp vec3 xlv_NORMAL;
in mediump vec2 xlv_TEXCOORD0;
in highp vec4 xlv_SHADOW;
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
    highp float shadow = (texture(_ShadowMapTexture, xlv_SHADOW.xy / xlv_SHADOW.w).x < xlv_SHADOW.z / xlv_SHADOW.w ? _LightShadowData.x : 1.0);
    _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SHADOWS_SCREEN" "SHADOWS_SOFT" }
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
out highp vec3 xlv_WORLDPOS;
out highp vec3 xlv_NORMAL;
out mediump vec2 xlv_TEXCOORD0;
out highp vec4 xlv_SHADOW;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SHADOW = _World2Shadow * vec4(xlv_WORLDPOS, 1.0);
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
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
in highp vec3 xlv_WORLDPOS;
in highp vec3 xlv_NORMAL;
in mediump vec2 xlv_TEXCOORD0;
in highp vec4 xlv_SHADOW;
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
    // Four taps half a texel around the point, averaged.
    highp vec3 shadowCoord = xlv_SHADOW.xyz / xlv_SHADOW.w;
    highp vec4 stored = vec4(
                             texture(_ShadowMapTexture, shadowCoord.xy + _ShadowOffsets0.xy).x,
                             texture(_ShadowMapTexture, shadowCoord.xy + _ShadowOffsets1.xy).x,
                             texture(_ShadowMapTexture, shadowCoord.xy + _ShadowOffsets2.xy).x,
                             texture(_ShadowMapTexture, shadowCoord.xy + _ShadowOffsets3.xy).x);
    highp vec4 lit = mix(vec4(_LightShadowData.x), vec4(1.0), step(vec4(shadowCoord.z), stored));
    highp float shadow = dot(lit, vec4(0.25));
    _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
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
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
out highp vec3 xlv_WORLDPOS;
out highp vec3 xlv_NORMAL;
out mediump vec2 xlv_TEXCOORD0;
out highp vec4 xlv_SHADOW;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SHADOW = _World2Shadow * vec4(xlv_WORLDPOS, 1.0);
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
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
in highp vec3 xlv_WORLDPOS;
in highp vec3 xlv_NORMAL;
in mediump vec2 xlv_TEXCOORD0;
in highp vec4 xlv_SHADOW;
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
    highp float shadow = mix(_LightShadowData.x, 1.0, textureProj(_ShadowMapTexture, xlv_SHADOW));
    _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
out highp vec3 xlv_WORLDPOS;
out highp vec3 xlv_NORMAL;
out mediump vec2 xlv_TEXCOORD0;
out highp vec4 xlv_SHADOW;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SHADOW = _World2Shadow * vec4(xlv_WORLDPOS, 1.0);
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
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
in highp vec3 xlv_WORLDPOS;
in highp vec3 xlv_NORMAL;
in mediump vec2 xlv_TEXCOORD0;
in highp vec4 xlv_SHADOW;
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
    // Four compared taps half a texel around the point, averaged.
    highp vec3 shadowCoord = xlv_SHADOW.xyz / xlv_SHADOW.w;
    highp vec4 taps = vec4(
                           texture(_ShadowMapTexture, shadowCoord + vec3(_ShadowOffsets0.xy, 0.0)),
                           texture(_ShadowMapTexture, shadowCoord + vec3(_ShadowOffsets1.xy, 0.0)),
                           texture(_ShadowMapTexture, shadowCoord + vec3(_ShadowOffsets2.xy, 0.0)),
                           texture(_ShadowMapTexture, shadowCoord + vec3(_ShadowOffsets3.xy, 0.0)));
    highp float shadow = mix(_LightShadowData.x, 1.0, dot(taps, vec4(0.25)));
    _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * shadow), 0.0);
}
#endif
"
                }
            }
            Program "fp" {
                SubProgram "gles " { "!!GLES" }
                SubProgram "gles " { Keywords { "SPOT" } "!!GLES" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES" }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES" }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLES" }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } "!!GLES" }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } "!!GLES" }
                SubProgram "gles3 " { "!!GLES3" }
                SubProgram "gles3 " { Keywords { "SPOT" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_SOFT" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES3" }
            }
        }
    }
    Fallback "VertexLit"
}
