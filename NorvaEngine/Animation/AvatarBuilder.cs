// Avatars built at run time from a game object's hierarchy.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class AvatarBuilder
    {
        // A human avatar of the transforms the description's skeleton names; a
        // new avatar comes back even when the build fails (its error is logged).
        public static Avatar BuildHumanAvatar(GameObject go, HumanDescription monoHumanDescription)
        {
            return INTERNAL_CALL_BuildHumanAvatar(go, ref monoHumanDescription);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Avatar INTERNAL_CALL_BuildHumanAvatar(GameObject go, ref HumanDescription monoHumanDescription);

        // An avatar whose root-motion chain runs down to the named transform;
        // a new avatar comes back even when the build fails (its error is logged).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Avatar BuildGenericAvatar(GameObject go, string rootMotionTransformName);
    }
}
