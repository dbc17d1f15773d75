// Property values that override a material's for one renderer or one draw.
using System;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class MaterialPropertyBlock
    {
        internal IntPtr m_Ptr;

        public MaterialPropertyBlock() { InitBlock(); }
        ~MaterialPropertyBlock() { DestroyBlock(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitBlock();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void DestroyBlock();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetFloat(string name, float value);

        public void SetVector(string name, Vector4 value) { INTERNAL_CALL_SetVector(this, name, ref value); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetVector(MaterialPropertyBlock self, string name, ref Vector4 value);

        public void SetColor(string name, Color value) { INTERNAL_CALL_SetColor(this, name, ref value); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetColor(MaterialPropertyBlock self, string name, ref Color value);

        public void SetMatrix(string name, Matrix4x4 value) { INTERNAL_CALL_SetMatrix(this, name, ref value); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetMatrix(MaterialPropertyBlock self, string name, ref Matrix4x4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTexture(string name, Texture value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddFloat(string name, float value);

        public void AddVector(string name, Vector4 value) { INTERNAL_CALL_AddVector(this, name, ref value); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddVector(MaterialPropertyBlock self, string name, ref Vector4 value);

        public void AddColor(string name, Color value) { INTERNAL_CALL_AddColor(this, name, ref value); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddColor(MaterialPropertyBlock self, string name, ref Color value);

        public void AddMatrix(string name, Matrix4x4 value) { INTERNAL_CALL_AddMatrix(this, name, ref value); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddMatrix(MaterialPropertyBlock self, string name, ref Matrix4x4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddTexture(string name, Texture value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetFloat(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Vector4 GetVector(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Matrix4x4 GetMatrix(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Texture GetTexture(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Clear();
    }
}
