// A keyframe curve held natively; the wrapper owns it until finalized.
using System;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class AnimationCurve
    {
        internal IntPtr m_Ptr;

        public AnimationCurve(params Keyframe[] keys)
        {
            Init();
            if (keys != null)
                this.keys = keys;
        }

        public AnimationCurve()
        {
            Init();
        }

        ~AnimationCurve()
        {
            Cleanup();
        }

        public Keyframe[] keys
        {
            get
            {
                float[] packed = GetKeysPacked();
                var result = new Keyframe[packed.Length / 4];
                for (int i = 0; i < result.Length; ++i)
                    result[i] = new Keyframe(packed[4 * i], packed[4 * i + 1], packed[4 * i + 2], packed[4 * i + 3]);
                return result;
            }
            set
            {
                if (value == null)
                    throw new ArgumentNullException("value");
                var packed = new float[value.Length * 4];
                for (int i = 0; i < value.Length; ++i)
                {
                    packed[4 * i] = value[i].time;
                    packed[4 * i + 1] = value[i].value;
                    packed[4 * i + 2] = value[i].inTangent;
                    packed[4 * i + 3] = value[i].outTangent;
                }
                SetKeysPacked(packed);
            }
        }

        public int length { get { return GetKeysPacked().Length / 4; } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float Evaluate(float time);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();

        // Keys as (time, value, in slope, out slope) quadruples; set keys are sorted by time.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern float[] GetKeysPacked();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetKeysPacked(float[] packed);
    }
}
