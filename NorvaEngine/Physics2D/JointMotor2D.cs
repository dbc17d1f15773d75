// A 2D joint motor: its target speed and the largest torque (force, for a
// slider) it may apply.
using System.Runtime.InteropServices;

namespace NorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct JointMotor2D
    {
        float m_MotorSpeed;
        float m_MaxMotorTorque;

        public float motorSpeed { get { return m_MotorSpeed; } set { m_MotorSpeed = value; } }
        public float maxMotorTorque { get { return m_MaxMotorTorque; } set { m_MaxMotorTorque = value; } }
    }
}
