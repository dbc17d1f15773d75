// A pass with vertex and fragment variants for several platforms and keywords.
Shader "Fixtures/Programs" {
    Properties {
        _Color ("Color", Color) = (1, 0, 0, 1)
        _MainTex ("Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" }
        Pass {
            Blend SrcAlpha OneMinusSrcAlpha
            ZWrite Off
            Program "vp" {
                SubProgram "gles " {
                    Keywords { "LIGHTMAP_OFF" }
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 4 [_MainTex_ST]
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0); }
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "LIGHTMAP_ON" }
"!!GLES
"
                }
                SubProgram "glesdesktop " { "!!GLES
" }
                SubProgram "gles3 " {
                    ConstBuffer "$Globals" 20
                    Vector 0 [_Color]
                    BindCB "$Globals" 0
                    SetTexture 0 [_MainTex] 2D 0
"!!GLES3
"
                }
            }
            Program "fp" {
                SubProgram "gles " { Vector 0 [_Color] SetTexture 0 [_MainTex] 2D "!!GLES
" }
            }
        }
        UsePass "Fixtures/FixedFunction/BASE"
    }
    Fallback "Fixtures/FixedFunction"
    CustomEditor "ProgramsEditor"
}
