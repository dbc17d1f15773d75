// The gyroscope's readings, kept by the motion service.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed partial class Gyroscope
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void rotationRate_Internal(int idx, out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void rotationRateUnbiased_Internal(int idx, out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void gravity_Internal(int idx, out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void userAcceleration_Internal(int idx, out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void attitude_Internal(int idx, out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool getEnabled_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void setEnabled_Internal(int idx, bool enabled);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float getUpdateInterval_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void setUpdateInterval_Internal(int idx, float interval);

        public Vector3 rotationRate { get { Vector3 v; rotationRate_Internal(gyroIndex, out v); return v; } }
        public Vector3 rotationRateUnbiased { get { Vector3 v; rotationRateUnbiased_Internal(gyroIndex, out v); return v; } }
        public Vector3 gravity { get { Vector3 v; gravity_Internal(gyroIndex, out v); return v; } }
        public Vector3 userAcceleration { get { Vector3 v; userAcceleration_Internal(gyroIndex, out v); return v; } }
        public Quaternion attitude { get { Quaternion q; attitude_Internal(gyroIndex, out q); return q; } }
        public bool enabled { get { return getEnabled_Internal(gyroIndex); } set { setEnabled_Internal(gyroIndex, value); } }
        public float updateInterval
        {
            get { return getUpdateInterval_Internal(gyroIndex); }
            set { setUpdateInterval_Internal(gyroIndex, value); }
        }
    }
}
