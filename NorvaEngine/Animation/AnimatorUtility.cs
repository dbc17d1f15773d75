// Removing a character's bone objects that only the animator uses, and rebuilding them.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public class AnimatorUtility
    {
        public AnimatorUtility() {}

        // exposedTransforms: paths relative to go of the bones to keep as objects.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OptimizeTransformHierarchy(GameObject go, string[] exposedTransforms);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeoptimizeTransformHierarchy(GameObject go);
    }
}
