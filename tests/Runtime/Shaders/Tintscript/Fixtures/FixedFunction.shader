// Fixed-function passes: material, lighting, fog, texture stages and bindings.
Shader "Fixtures/FixedFunction" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _SpecColor ("Spec Color", Color) = (1, 1, 1, 0)
        _Shininess ("Shininess", Range (0.01, 1)) = 0.7
        _MainTex ("Base (RGB)", 2D) = "white" {}
        _Detail ("Detail", 2D) = "gray" { TexGen ObjectLinear }
    }
    Category {
        Tags { "Queue" = "Geometry+1" "RenderType" = "Opaque" }
        Fog { Mode Linear Range 1, 50 }
        SubShader {
            LOD 100
            Pass {
                Name "BASE"
                Tags { "LightMode" = "Vertex" }
                Material {
                    Diffuse [_Color]
                    Ambient [_Color]
                    Shininess [_Shininess]
                    Specular [_SpecColor]
                }
                Lighting On
                SeparateSpecular On
                ColorMaterial AmbientAndDiffuse
                BindChannels {
                    Bind "vertex", vertex
                    Bind "normal", normal
                    Bind "texcoord", texcoord0
                }
                SetTexture [_MainTex] { ConstantColor [_Color] Combine Texture * Primary Double, Texture * Constant }
                SetTexture [_Detail] { Combine Previous Lerp(Texture) Constant Matrix [_DetailMatrix] }
            }
            Pass {
                Tags { "LightMode" = "ShadowCaster" }
                ZTest LEqual Cull Off Offset 1, 1
                Stencil { Ref [_Ref] Comp Always Pass Replace }
            }
        }
    }
    Fallback Off
}
