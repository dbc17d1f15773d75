// A wheel on a sprung suspension axis, with an optional motor.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class WheelJoint2D : AnchoredJoint2D
    {
        public WheelJoint2D() { }

        public JointSuspension2D suspension
        {
            get
            {
                JointSuspension2D value = new JointSuspension2D();
                INTERNAL_get_suspension(ref value);
                return value;
            }
            set { INTERNAL_set_suspension(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_suspension(ref JointSuspension2D value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_suspension(ref JointSuspension2D value);

        public extern bool useMotor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public JointMotor2D motor
        {
            get
            {
                JointMotor2D value = new JointMotor2D();
                INTERNAL_get_motor(ref value);
                return value;
            }
            set { INTERNAL_set_motor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_motor(ref JointMotor2D value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_motor(ref JointMotor2D value);

        public extern float jointTranslation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern float jointSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public float GetMotorTorque(float timeStep)
        {
            return INTERNAL_CALL_GetMotorTorque(this, timeStep);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float INTERNAL_CALL_GetMotorTorque(WheelJoint2D self, float timeStep);
    }
}
