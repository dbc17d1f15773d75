// The older input class: the same touches, acceleration, orientation and
// location as Input and LocationService, in the older records.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class iPhoneInput
    {
        public iPhoneInput() {}

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetTouch(int index, out iPhoneTouch touch);

        public static iPhoneTouch GetTouch(int index)
        {
            iPhoneTouch touch;
            GetTouch(index, out touch);
            return touch;
        }

        public static extern int touchCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static iPhoneTouch[] touches
        {
            get
            {
                int count = touchCount;
                iPhoneTouch[] all = new iPhoneTouch[count];
                for (int i = 0; i < count; ++i)
                    all[i] = GetTouch(i);
                return all;
            }
        }

        public static extern bool multiTouchEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetAccelerationEvent(int index, out iPhoneAccelerationEvent accelerationEvent);

        public static iPhoneAccelerationEvent GetAccelerationEvent(int index)
        {
            iPhoneAccelerationEvent accelerationEvent;
            GetAccelerationEvent(index, out accelerationEvent);
            return accelerationEvent;
        }

        public static extern int accelerationEventCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static iPhoneAccelerationEvent[] accelerationEvents
        {
            get
            {
                int count = accelerationEventCount;
                iPhoneAccelerationEvent[] all = new iPhoneAccelerationEvent[count];
                for (int i = 0; i < count; ++i)
                    all[i] = GetAccelerationEvent(i);
                return all;
            }
        }

        public static Vector3 acceleration
        {
            get
            {
                Vector3 value;
                INTERNAL_get_acceleration(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_acceleration(out Vector3 value);

        // DeviceOrientation's numbers.
        public static extern int orientation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern LocationInfo lastLocation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
