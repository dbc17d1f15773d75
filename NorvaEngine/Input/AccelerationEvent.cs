// One accelerometer reading and the time it covers; filled by the native side.
namespace NorvaEngine
{
    public struct AccelerationEvent
    {
#pragma warning disable 649
        Vector3 m_Acceleration;
        float m_TimeDelta;
#pragma warning restore 649

        public Vector3 acceleration { get { return m_Acceleration; } }
        public float deltaTime { get { return m_TimeDelta; } }
    }
}
