// The deferred path's light pass: one light at a time over the screen, from
// the scene depth and the base pass's normals (world normal * 0.5 + 0.5 in rgb,
// specular power / 128 in alpha). The light geometry carries, as its normal,
// the ray from the camera to the far plane through each corner, so that a
// pixel's world position is the camera position plus the ray times its linear
// depth. Each light adds its colour x diffuse term x attenuation in rgb and its
// specular term in alpha: pass 0 (LDR) multiplies exp2(-light) into a buffer
// cleared to 1, pass 1 (HDR) adds light into a buffer cleared to 0.
Shader "Hidden/Internal-PrePassLighting" {
    SubShader {
        Pass {
            ZWrite Off
            Blend DstColor Zero
            Program "vp" {
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL" }
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    gl_FragData[0] = exp2(-light);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL_COOKIE" }
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = texture2D(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    gl_FragData[0] = exp2(-light);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT" }
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    gl_FragData[0] = exp2(-light);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT_COOKIE" }
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp samplerCube _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w
        * textureCube(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    gl_FragData[0] = exp2(-light);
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
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp vec4 coord = _LightMatrix0 * vec4(world, 1.0);
    highp float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w
        * (coord.w > 0.0 ? texture2D(_LightTexture0, coord.xy / coord.w).w : 0.0);
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    gl_FragData[0] = exp2(-light);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL" }
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec2 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    _glesFragColor = exp2(-light);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL_COOKIE" }
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec2 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    _glesFragColor = exp2(-light);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT" }
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec2 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    _glesFragColor = exp2(-light);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT_COOKIE" }
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp samplerCube _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec2 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w
        * texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    _glesFragColor = exp2(-light);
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
out highp vec2 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec2 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp vec4 coord = _LightMatrix0 * vec4(world, 1.0);
    highp float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w
        * (coord.w > 0.0 ? texture(_LightTexture0, coord.xy / coord.w).w : 0.0);
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    _glesFragColor = exp2(-light);
}
#endif
"
                }
            }
            Program "fp" {
                SubProgram "gles " { Keywords { "DIRECTIONAL" } "!!GLES" }
                SubProgram "gles " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES" }
                SubProgram "gles " { Keywords { "POINT" } "!!GLES" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" } "!!GLES" }
                SubProgram "gles " { Keywords { "SPOT" } "!!GLES" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "POINT" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "SPOT" } "!!GLES3" }
            }
        }
        Pass {
            ZWrite Off
            Blend One One
            Program "vp" {
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL" }
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    gl_FragData[0] = light;
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL_COOKIE" }
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = texture2D(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    gl_FragData[0] = light;
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT" }
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    gl_FragData[0] = light;
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT_COOKIE" }
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp samplerCube _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w
        * textureCube(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    gl_FragData[0] = light;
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
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec2 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp vec4 coord = _LightMatrix0 * vec4(world, 1.0);
    highp float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w
        * (coord.w > 0.0 ? texture2D(_LightTexture0, coord.xy / coord.w).w : 0.0);
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    gl_FragData[0] = light;
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL" }
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec2 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    _glesFragColor = light;
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL_COOKIE" }
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec2 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    _glesFragColor = light;
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT" }
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec2 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    _glesFragColor = light;
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT_COOKIE" }
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp samplerCube _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec2 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w
        * texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    _glesFragColor = light;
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
out highp vec2 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_UV = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ZBufferParams;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec2 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, xlv_UV).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + xlv_RAY * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, xlv_UV);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp vec4 coord = _LightMatrix0 * vec4(world, 1.0);
    highp float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w
        * (coord.w > 0.0 ? texture(_LightTexture0, coord.xy / coord.w).w : 0.0);
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(xlv_RAY));
    highp float spec = diffuse > 0.0 ? pow(max(0.0, dot(normal, halfDir)), max(normalSpec.w * 128.0, 0.0001)) : 0.0;
    highp vec4 light = vec4(_LightColor.rgb * (diffuse * atten), spec * atten * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    _glesFragColor = light;
}
#endif
"
                }
            }
            Program "fp" {
                SubProgram "gles " { Keywords { "DIRECTIONAL" } "!!GLES" }
                SubProgram "gles " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES" }
                SubProgram "gles " { Keywords { "POINT" } "!!GLES" }
                SubProgram "gles " { Keywords { "POINT_COOKIE" } "!!GLES" }
                SubProgram "gles " { Keywords { "SPOT" } "!!GLES" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "POINT" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "POINT_COOKIE" } "!!GLES3" }
                SubProgram "gles3 " { Keywords { "SPOT" } "!!GLES3" }
            }
        }
    }
    Fallback Off
}
