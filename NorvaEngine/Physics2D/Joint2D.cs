// The base of the 2D joints: the other body (null: a fixed world point) and
// whether the two joined bodies still collide.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public class Joint2D : Behaviour
    {
        public Joint2D() { }

        public extern Rigidbody2D connectedBody
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool collideConnected
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
