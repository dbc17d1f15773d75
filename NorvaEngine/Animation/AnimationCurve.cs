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

        public extern int length { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Keyframe this[int index] { get { return GetKey_Internal(index); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float Evaluate(float time);

        // The index of the new key, or -1 when a key has that time; the new key
        // and its neighbours get smoothed tangents.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int AddKey(float time, float value);

        // The key's tangents are kept as given.
        public int AddKey(Keyframe key)
        {
            return AddKey_Internal(key);
        }

        int AddKey_Internal(Keyframe key)
        {
            return INTERNAL_CALL_AddKey_Internal(this, ref key);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_AddKey_Internal(AnimationCurve self, ref Keyframe key);

        public int MoveKey(int index, Keyframe key)
        {
            return INTERNAL_CALL_MoveKey(this, index, ref key);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_MoveKey(AnimationCurve self, int index, ref Keyframe key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveKey(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Keyframe GetKey_Internal(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SmoothTangents(int index, float weight);

        public extern WrapMode preWrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern WrapMode postWrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
        {
            // Differences and quotient in double precision, rounded once.
            float slope = (float)(((double)valueEnd - valueStart) / ((double)timeEnd - timeStart));
            return new AnimationCurve(new Keyframe(timeStart, valueStart, 0f, slope), new Keyframe(timeEnd, valueEnd, slope, 0f));
        }

        public static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd)
        {
            return new AnimationCurve(new Keyframe(timeStart, valueStart, 0f, 0f), new Keyframe(timeEnd, valueEnd, 0f, 0f));
        }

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
