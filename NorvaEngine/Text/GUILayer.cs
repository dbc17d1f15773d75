// A camera's GUI layer: draws the GUI elements after the camera's scene and
// answers which element lies under a screen point.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class GUILayer : Behaviour
    {
        public GUIElement HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern GUIElement INTERNAL_CALL_HitTest(GUILayer self, ref Vector3 screenPosition);
    }
}
