// Keeps the anchors at a distance through a spring.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class SpringJoint2D : AnchoredJoint2D
    {
        public SpringJoint2D() { }

        public extern float distance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float dampingRatio
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float frequency
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public Vector2 GetReactionForce(float timeStep)
        {
            Vector2 value = Vector2.zero;
            SpringJoint2D_CUSTOM_INTERNAL_GetReactionForce(this, timeStep, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SpringJoint2D_CUSTOM_INTERNAL_GetReactionForce(SpringJoint2D self, float timeStep, out Vector2 value);

        public float GetReactionTorque(float timeStep)
        {
            return INTERNAL_CALL_GetReactionTorque(this, timeStep);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float INTERNAL_CALL_GetReactionTorque(SpringJoint2D self, float timeStep);
    }
}
