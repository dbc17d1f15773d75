// A spring pulling towards a target position: a hinge's spring (target in
// degrees) and a wheel's suspension. Laid out as the native record.
namespace NorvaEngine
{
    public struct JointSpring
    {
        public float spring;
        public float damper;
        public float targetPosition;
    }
}
