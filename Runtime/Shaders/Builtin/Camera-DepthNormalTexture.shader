// View-space normals and depth, for the camera's depth-normals texture: the
// normal's x and y in red and green (stereographic, scaled by 1 / 1.7777 and
// mapped to 0..1, so a surface facing the camera gives 0.5, 0.5), the view
// depth over the far distance in blue and alpha as two 8-bit halves (blue +
// alpha / 255). Opaque and cut-out render types only.
Shader "Hidden/Camera-DepthNormalTexture" {
    Properties {
        _MainTex ("", 2D) = "white" {}
        _Cutoff ("", Float) = 0.5
        _Color ("", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Program "vp" {
                SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp vec4 xlv_NORMALDEPTH;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_NORMALDEPTH.xyz = (glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz;
    xlv_NORMALDEPTH.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
precision highp float;
varying highp vec4 xlv_NORMALDEPTH;
highp vec4 EncodeDepthNormal(highp vec3 normal, highp float depth)
{
    highp vec3 n = normalize(normal);
    highp vec2 xy = n.xy / (n.z + 1.0) / 1.7777;
    highp vec2 d = fract(vec2(1.0, 255.0) * clamp(depth, 0.0, 0.999));
    d.x -= d.y / 255.0;
    return vec4(xy * 0.5 + 0.5, d);
}
void main()
{
    gl_FragData[0] = EncodeDepthNormal(xlv_NORMALDEPTH.xyz, xlv_NORMALDEPTH.w);
}
#endif
"
                }
                SubProgram "gles3 " {
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
out highp vec4 xlv_NORMALDEPTH;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_NORMALDEPTH.xyz = (glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz;
    xlv_NORMALDEPTH.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
precision highp float;
in highp vec4 xlv_NORMALDEPTH;
highp vec4 EncodeDepthNormal(highp vec3 normal, highp float depth)
{
    highp vec3 n = normalize(normal);
    highp vec2 xy = n.xy / (n.z + 1.0) / 1.7777;
    highp vec2 d = fract(vec2(1.0, 255.0) * clamp(depth, 0.0, 0.999));
    d.x -= d.y / 255.0;
    return vec4(xy * 0.5 + 0.5, d);
}
out mediump vec4 _glesFragColor;
void main()
{
    _glesFragColor = EncodeDepthNormal(xlv_NORMALDEPTH.xyz, xlv_NORMALDEPTH.w);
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
    SubShader {
        Tags { "RenderType" = "TransparentCutout" }
        Pass {
            Program "vp" {
                SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp vec4 _MainTex_ST;
varying mediump vec2 xlv_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp vec4 xlv_NORMALDEPTH;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_NORMALDEPTH.xyz = (glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz;
    xlv_NORMALDEPTH.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform lowp float _Cutoff;
varying highp vec4 xlv_NORMALDEPTH;
varying mediump vec2 xlv_TEXCOORD0;
highp vec4 EncodeDepthNormal(highp vec3 normal, highp float depth)
{
    highp vec3 n = normalize(normal);
    highp vec2 xy = n.xy / (n.z + 1.0) / 1.7777;
    highp vec2 d = fract(vec2(1.0, 255.0) * clamp(depth, 0.0, 0.999));
    d.x -= d.y / 255.0;
    return vec4(xy * 0.5 + 0.5, d);
}
void main()
{
    if (texture2D(_MainTex, xlv_TEXCOORD0).a * _Color.a < _Cutoff)
        discard;
    gl_FragData[0] = EncodeDepthNormal(xlv_NORMALDEPTH.xyz, xlv_NORMALDEPTH.w);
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
uniform highp vec4 _MainTex_ST;
out mediump vec2 xlv_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
out highp vec4 xlv_NORMALDEPTH;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_NORMALDEPTH.xyz = (glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz;
    xlv_NORMALDEPTH.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform lowp float _Cutoff;
in highp vec4 xlv_NORMALDEPTH;
in mediump vec2 xlv_TEXCOORD0;
highp vec4 EncodeDepthNormal(highp vec3 normal, highp float depth)
{
    highp vec3 n = normalize(normal);
    highp vec2 xy = n.xy / (n.z + 1.0) / 1.7777;
    highp vec2 d = fract(vec2(1.0, 255.0) * clamp(depth, 0.0, 0.999));
    d.x -= d.y / 255.0;
    return vec4(xy * 0.5 + 0.5, d);
}
out mediump vec4 _glesFragColor;
void main()
{
    if (texture(_MainTex, xlv_TEXCOORD0).a * _Color.a < _Cutoff)
        discard;
    _glesFragColor = EncodeDepthNormal(xlv_NORMALDEPTH.xyz, xlv_NORMALDEPTH.w);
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
