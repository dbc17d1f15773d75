// Distorts the sound of its source or listener.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class AudioDistortionFilter : Behaviour
    {
        public AudioDistortionFilter() { }

        public extern float distortionLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
