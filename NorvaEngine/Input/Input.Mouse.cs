// The mouse as the input manager reports it (emulated from touches on this
// device): button n is key code 323 + n; a button outside the key range is never
// down. Other input members live in partial files of their own.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed partial class Input
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButton(int button);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonDown(int button);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonUp(int button);

        // Screen pixels with z = 0.
        public static Vector3 mousePosition
        {
            get
            {
                Vector3 position;
                INTERNAL_get_mousePosition(out position);
                return position;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_mousePosition(out Vector3 value);
    }
}
