// A hinge motor. The engine reads the free-spin byte and its padding as one
// 32-bit integer, so the padding must stay zero.
namespace NorvaEngine
{
    public struct JointMotor
    {
        float m_TargetVelocity;
        float m_Force;
        bool m_FreeSpin;

        public float targetVelocity { get { return m_TargetVelocity; } set { m_TargetVelocity = value; } }
        public float force { get { return m_Force; } set { m_Force = value; } }
        public bool freeSpin { get { return m_FreeSpin; } set { m_FreeSpin = value; } }
    }
}
