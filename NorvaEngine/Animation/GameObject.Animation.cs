// Sampling a clip onto a game object without an Animation component.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed partial class GameObject
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SampleAnimation(AnimationClip clip, float time);
    }
}
