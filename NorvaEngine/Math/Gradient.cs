// A colour gradient of up to eight colour and eight alpha keys, held natively.
using System;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class Gradient
    {
        internal IntPtr m_Ptr;

        public Gradient()
        {
            Init();
        }

        ~Gradient()
        {
            Cleanup();
        }

        public GradientColorKey[] colorKeys
        {
            get
            {
                float[] packed = GetColorKeysPacked();
                var keys = new GradientColorKey[packed.Length / 5];
                for (int i = 0; i < keys.Length; ++i)
                    keys[i] = new GradientColorKey(new Color(packed[5 * i], packed[5 * i + 1], packed[5 * i + 2], packed[5 * i + 3]),
                                                   packed[5 * i + 4]);
                return keys;
            }
            set { SetColorKeysPacked(PackColorKeys(value)); }
        }

        public GradientAlphaKey[] alphaKeys
        {
            get
            {
                float[] packed = GetAlphaKeysPacked();
                var keys = new GradientAlphaKey[packed.Length / 2];
                for (int i = 0; i < keys.Length; ++i)
                    keys[i] = new GradientAlphaKey(packed[2 * i], packed[2 * i + 1]);
                return keys;
            }
            set { SetAlphaKeysPacked(PackAlphaKeys(value)); }
        }

        public void SetKeys(GradientColorKey[] colorKeys, GradientAlphaKey[] alphaKeys)
        {
            this.colorKeys = colorKeys;
            this.alphaKeys = alphaKeys;
        }

        public Color Evaluate(float time)
        {
            Color result;
            EvaluateInto(time, out result);
            return result;
        }

        static float[] PackColorKeys(GradientColorKey[] keys)
        {
            if (keys == null)
                throw new ArgumentNullException("colorKeys");
            var packed = new float[keys.Length * 5];
            for (int i = 0; i < keys.Length; ++i)
            {
                packed[5 * i] = keys[i].color.r;
                packed[5 * i + 1] = keys[i].color.g;
                packed[5 * i + 2] = keys[i].color.b;
                packed[5 * i + 3] = keys[i].color.a;
                packed[5 * i + 4] = keys[i].time;
            }
            return packed;
        }

        static float[] PackAlphaKeys(GradientAlphaKey[] keys)
        {
            if (keys == null)
                throw new ArgumentNullException("alphaKeys");
            var packed = new float[keys.Length * 2];
            for (int i = 0; i < keys.Length; ++i)
            {
                packed[2 * i] = keys[i].alpha;
                packed[2 * i + 1] = keys[i].time;
            }
            return packed;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();

        // Colour keys as (r, g, b, a, time), alpha keys as (alpha, time).
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern float[] GetColorKeysPacked();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetColorKeysPacked(float[] packed);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern float[] GetAlphaKeysPacked();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetAlphaKeysPacked(float[] packed);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void EvaluateInto(float time, out Color result);
    }
}
