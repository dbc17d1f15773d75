// One accelerometer reading as the older input class reports it.
namespace NorvaEngine
{
    public struct iPhoneAccelerationEvent
    {
#pragma warning disable 649
        Vector3 m_Acceleration;
        float m_DeltaTime;
#pragma warning restore 649

        public Vector3 acceleration { get { return m_Acceleration; } }
        public float deltaTime { get { return m_DeltaTime; } }
        public float timeDelta { get { return m_DeltaTime; } }
    }
}
