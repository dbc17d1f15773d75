// A 2D joint with an anchor on each body: in this object's space, and in the
// connected object's (in world space without a connected body).
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public class AnchoredJoint2D : Joint2D
    {
        public AnchoredJoint2D() { }

        public Vector2 anchor
        {
            get
            {
                Vector2 value = new Vector2();
                INTERNAL_get_anchor(ref value);
                return value;
            }
            set { INTERNAL_set_anchor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_anchor(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_anchor(ref Vector2 value);

        public Vector2 connectedAnchor
        {
            get
            {
                Vector2 value = new Vector2();
                INTERNAL_get_connectedAnchor(ref value);
                return value;
            }
            set { INTERNAL_set_connectedAnchor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_connectedAnchor(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_connectedAnchor(ref Vector2 value);
    }
}
