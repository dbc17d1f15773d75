// The deferred path's depth-normals texture, from its depth and normals:
// encoded as the camera depth-normals shader does (view normal's x and y
// stereographic over 1.7777 in red and green, linear depth in blue + alpha /
// 255), the cleared value (0.5, 0.5, 1, 1) where nothing was drawn.
Shader "Hidden/Internal-CombineDepthNormals" {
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp mat4 _WorldToCamera;
uniform highp vec4 _ZBufferParams;
varying highp vec2 xlv_UV;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 normal = (_WorldToCamera * vec4(texture2D(_CameraNormalsTexture, xlv_UV).xyz * 2.0 - 1.0, 0.0)).xyz;
    normal = normalize(vec3(normal.xy, -normal.z));
    highp vec2 xy = normal.xy / (normal.z + 1.0) / 1.7777;
    highp vec2 d = fract(vec2(1.0, 255.0) * min(depth, 0.999));
    d.x -= d.y / 255.0;
    gl_FragData[0] = depth < 0.999 ? vec4(xy * 0.5 + 0.5, d) : vec4(0.5, 0.5, 1.0, 1.0);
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp mat4 _WorldToCamera;
uniform highp vec4 _ZBufferParams;
in highp vec2 xlv_UV;
out mediump vec4 _glesFragColor;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 normal = (_WorldToCamera * vec4(texture(_CameraNormalsTexture, xlv_UV).xyz * 2.0 - 1.0, 0.0)).xyz;
    normal = normalize(vec3(normal.xy, -normal.z));
    highp vec2 xy = normal.xy / (normal.z + 1.0) / 1.7777;
    highp vec2 d = fract(vec2(1.0, 255.0) * min(depth, 0.999));
    d.x -= d.y / 255.0;
    _glesFragColor = depth < 0.999 ? vec4(xy * 0.5 + 0.5, d) : vec4(0.5, 0.5, 1.0, 1.0);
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
