// Distant terrain trees: each quad, given at the tree's foot, opens towards
// the camera along the imposter camera's right and up axes and shows the
// imposter's picture of the tree's kind, tinted by the tree's colour.
Shader "Hidden/TerrainEngine/BillboardTree" {
    Properties {
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent-100" "IgnoreProjector" = "True" "RenderType" = "TreeBillboard" }
        Pass {
            Cull Off
            Lighting Off
            Program "vp" {
                SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
varying mediump vec2 xlv_TEXCOORD0;
varying lowp vec4 xlv_COLOR;
void main()
{
    highp vec4 position = _glesVertex;
    highp vec2 away = _glesVertex.xz - _TreeBillboardCameraPos.xz;
    // Beyond the tree distance the quad collapses onto its foot.
    highp float shown = dot(away, away) > _TreeBillboardDistances.x ? 0.0 : 1.0;
    position.xyz += (_TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x + _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y) * shown;
    gl_Position = glstate_matrix_mvp * position;
    xlv_TEXCOORD0 = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    xlv_COLOR = _glesColor;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
varying mediump vec2 xlv_TEXCOORD0;
varying lowp vec4 xlv_COLOR;
void main()
{
    lowp vec4 picture = texture2D(_MainTex, xlv_TEXCOORD0);
    if (picture.a < 0.5)
        discard;
    gl_FragData[0] = vec4(picture.rgb * xlv_COLOR.rgb, 1.0);
}
#endif
"
                }
                SubProgram "gles3 " {
"!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
out mediump vec2 xlv_TEXCOORD0;
out lowp vec4 xlv_COLOR;
void main()
{
    highp vec4 position = _glesVertex;
    highp vec2 away = _glesVertex.xz - _TreeBillboardCameraPos.xz;
    // Beyond the tree distance the quad collapses onto its foot.
    highp float shown = dot(away, away) > _TreeBillboardDistances.x ? 0.0 : 1.0;
    position.xyz += (_TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x + _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y) * shown;
    gl_Position = glstate_matrix_mvp * position;
    xlv_TEXCOORD0 = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    xlv_COLOR = _glesColor;
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
in mediump vec2 xlv_TEXCOORD0;
in lowp vec4 xlv_COLOR;
out mediump vec4 _glesFragColor;
void main()
{
    lowp vec4 picture = texture(_MainTex, xlv_TEXCOORD0);
    if (picture.a < 0.5)
        discard;
    _glesFragColor = vec4(picture.rgb * xlv_COLOR.rgb, 1.0);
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
