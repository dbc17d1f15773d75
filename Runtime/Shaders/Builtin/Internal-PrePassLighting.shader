// The deferred path's light pass: one light at a time over the screen, from
// the scene depth and the base pass's normals (world normal * 0.5 + 0.5 in rgb,
// specular power / 128 in alpha). A light drawn as a quad (_LightAsQuad 1)
// carries, as its normal, the ray from the camera to the far plane through each
// corner and its screen place as texture coordinates; a light drawn as its
// volume mesh takes both from the mesh's position. Either ray is scaled to the
// far plane per pixel, so that a pixel's world position is the camera position
// plus the ray times its linear depth. Each light adds its colour x diffuse term x attenuation in rgb and its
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = texture2D(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w
        * textureCube(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp vec4 coord = _LightMatrix0 * vec4(world, 1.0);
    highp float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w
        * (coord.w > 0.0 ? texture2D(_LightTexture0, coord.xy / coord.w).w : 0.0);
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
out highp vec4 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec4 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
out highp vec4 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec4 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
out highp vec4 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec4 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
out highp vec4 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec4 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w
        * texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
out highp vec4 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec4 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp vec4 coord = _LightMatrix0 * vec4(world, 1.0);
    highp float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w
        * (coord.w > 0.0 ? texture(_LightTexture0, coord.xy / coord.w).w : 0.0);
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = texture2D(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w
        * textureCube(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
varying highp vec4 xlv_UV;
varying highp vec3 xlv_RAY;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp vec4 coord = _LightMatrix0 * vec4(world, 1.0);
    highp float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w
        * (coord.w > 0.0 ? texture2D(_LightTexture0, coord.xy / coord.w).w : 0.0);
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
out highp vec4 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec4 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
out highp vec4 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec4 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
out highp vec4 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec4 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
out highp vec4 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec4 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w
        * texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w;
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
out highp vec4 xlv_UV;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 screen = vec4((gl_Position.xy + gl_Position.w) * 0.5, 0.0, gl_Position.w);
    xlv_UV = mix(screen, vec4(_glesMultiTexCoord0.xy, 0.0, 1.0), _LightAsQuad);
    xlv_RAY = mix((_Object2World * _glesVertex).xyz - _WorldSpaceCameraPos, _glesNormal, _LightAsQuad);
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
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _WorldToCamera;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec4 xlv_UV;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragColor;
void main()
{
    highp vec2 uv = xlv_UV.xy / xlv_UV.w;
    highp vec3 forward = vec3(_WorldToCamera[0][2], _WorldToCamera[1][2], _WorldToCamera[2][2]);
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / dot(forward, xlv_RAY));
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).x + _ZBufferParams.y);
    highp vec3 world = _WorldSpaceCameraPos + ray * depth;
    highp vec4 normalSpec = texture(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp vec3 toLight = _LightPos.xyz - world;
    highp vec4 coord = _LightMatrix0 * vec4(world, 1.0);
    highp float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w, 0.5)).w
        * (coord.w > 0.0 ? texture(_LightTexture0, coord.xy / coord.w).w : 0.0);
    highp vec3 lightDir = normalize(toLight);
    highp float diffuse = max(0.0, dot(normal, lightDir));
    highp vec3 halfDir = normalize(lightDir - normalize(ray));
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
