// A box collider: its centre and size in the object's space.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class BoxCollider2D : Collider2D
    {
        public BoxCollider2D() { }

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

        public Vector2 size
        {
            get
            {
                Vector2 value = new Vector2();
                INTERNAL_get_size(ref value);
                return value;
            }
            set { INTERNAL_set_size(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_size(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_size(ref Vector2 value);
    }
}
