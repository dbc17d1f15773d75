// A circle collider: its centre in the object's space and its radius.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class CircleCollider2D : Collider2D
    {
        public CircleCollider2D() { }

        public Vector2 center
        {
            get
            {
                Vector2 value = new Vector2();
                INTERNAL_get_center(ref value);
                return value;
            }
            set { INTERNAL_set_center(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_center(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_center(ref Vector2 value);

        public extern float radius
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
