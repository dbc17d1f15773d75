// Avatars built at run time from a game object's hierarchy.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class AvatarBuilder
    {
        // An avatar whose root-motion chain runs down to the named transform;
        // a new avatar comes back even when the build fails (its error is logged).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Avatar BuildGenericAvatar(GameObject go, string rootMotionTransformName);
    }
}
