// The terrain's first splat pass: layers 0 to 3 weighted by the control map's
// four channels, lit by the main light and the ambient light per pixel. The
// terrain asks its dependencies for the passes of further layers and for the
// shader of the distant patches, which show the base map.
Shader "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass" {
    Properties {
        _Control ("Control (RGBA)", 2D) = "red" {}
        _Splat3 ("Layer 3 (A)", 2D) = "white" {}
        _Splat2 ("Layer 2 (B)", 2D) = "white" {}
        _Splat1 ("Layer 1 (G)", 2D) = "white" {}
        _Splat0 ("Layer 0 (R)", 2D) = "white" {}
    }
    SubShader {
        Tags { "SplatCount" = "4" "Queue" = "Geometry-100" "RenderType" = "Opaque" }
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
uniform highp vec4 _Control_ST;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
varying highp vec3 xlv_WORLDPOS;
varying highp vec3 xlv_NORMAL;
varying highp vec2 xlv_CONTROL;
varying highp vec4 xlv_SPLAT01;
varying highp vec4 xlv_SPLAT23;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    highp vec2 uv = _glesMultiTexCoord0.xy;
    xlv_CONTROL = uv * _Control_ST.xy + _Control_ST.zw;
    xlv_SPLAT01 = vec4(uv * _Splat0_ST.xy + _Splat0_ST.zw, uv * _Splat1_ST.xy + _Splat1_ST.zw);
    xlv_SPLAT23 = vec4(uv * _Splat2_ST.xy + _Splat2_ST.zw, uv * _Splat3_ST.xy + _Splat3_ST.zw);
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 glstate_lightmodel_ambient;
varying highp vec3 xlv_WORLDPOS;
varying highp vec3 xlv_NORMAL;
varying highp vec2 xlv_CONTROL;
varying highp vec4 xlv_SPLAT01;
varying highp vec4 xlv_SPLAT23;
void main()
{
    mediump vec4 control = texture2D(_Control, xlv_CONTROL);
    mediump vec3 albedo = control.r * texture2D(_Splat0, xlv_SPLAT01.xy).rgb;
    albedo += control.g * texture2D(_Splat1, xlv_SPLAT01.zw).rgb;
    albedo += control.b * texture2D(_Splat2, xlv_SPLAT23.xy).rgb;
    albedo += control.a * texture2D(_Splat3, xlv_SPLAT23.zw).rgb;
    highp vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - xlv_WORLDPOS * _WorldSpaceLightPos0.w);
    highp float diffuse = max(0.0, dot(normalize(xlv_NORMAL), toLight));
    mediump vec3 light = glstate_lightmodel_ambient.rgb + _LightColor0.rgb * diffuse;
    gl_FragData[0] = vec4(albedo * light, 0.0);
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
uniform highp vec4 _Control_ST;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
out highp vec3 xlv_WORLDPOS;
out highp vec3 xlv_NORMAL;
out highp vec2 xlv_CONTROL;
out highp vec4 xlv_SPLAT01;
out highp vec4 xlv_SPLAT23;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    highp vec2 uv = _glesMultiTexCoord0.xy;
    xlv_CONTROL = uv * _Control_ST.xy + _Control_ST.zw;
    xlv_SPLAT01 = vec4(uv * _Splat0_ST.xy + _Splat0_ST.zw, uv * _Splat1_ST.xy + _Splat1_ST.zw);
    xlv_SPLAT23 = vec4(uv * _Splat2_ST.xy + _Splat2_ST.zw, uv * _Splat3_ST.xy + _Splat3_ST.zw);
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 glstate_lightmodel_ambient;
in highp vec3 xlv_WORLDPOS;
in highp vec3 xlv_NORMAL;
in highp vec2 xlv_CONTROL;
in highp vec4 xlv_SPLAT01;
in highp vec4 xlv_SPLAT23;
out mediump vec4 _glesFragColor;
void main()
{
    mediump vec4 control = texture(_Control, xlv_CONTROL);
    mediump vec3 albedo = control.r * texture(_Splat0, xlv_SPLAT01.xy).rgb;
    albedo += control.g * texture(_Splat1, xlv_SPLAT01.zw).rgb;
    albedo += control.b * texture(_Splat2, xlv_SPLAT23.xy).rgb;
    albedo += control.a * texture(_Splat3, xlv_SPLAT23.zw).rgb;
    highp vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - xlv_WORLDPOS * _WorldSpaceLightPos0.w);
    highp float diffuse = max(0.0, dot(normalize(xlv_NORMAL), toLight));
    mediump vec3 light = glstate_lightmodel_ambient.rgb + _LightColor0.rgb * diffuse;
    _glesFragColor = vec4(albedo * light, 0.0);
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
    Dependency "AddPassShader" = "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"
    Dependency "BaseMapShader" = "Diffuse"
    Fallback "Diffuse"
}
