// Undo recording for an editing host; the player records nothing.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed partial class RuntimeUndo
    {
        // Does not reparent the transform.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTransformParent(Transform transform, Transform newParent, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RecordObject(Object objectToUndo, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RecordObjects(Object[] objectsToUndo, string name);
    }
}
