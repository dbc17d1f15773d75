// A hinge's angle range in degrees. The hardness values have no accessor but
// travel with every copy, so a read-modify-write keeps what the engine gave.
namespace NorvaEngine
{
    public struct JointLimits
    {
        float m_Min;
        float m_MinBounce;
#pragma warning disable 169 // the hardness values are carried for the engine, never read here
        float m_MinHardness;
        float m_Max;
        float m_MaxBounce;
        float m_MaxHardness;
#pragma warning restore 169

        public float min { get { return m_Min; } set { m_Min = value; } }
        public float minBounce { get { return m_MinBounce; } set { m_MinBounce = value; } }
        public float max { get { return m_Max; } set { m_Max = value; } }
        public float maxBounce { get { return m_MaxBounce; } set { m_MaxBounce = value; } }
    }
}
