// Cuts the frequencies above its cutoff from the sound of its source or listener.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class AudioLowPassFilter : Behaviour
    {
        public AudioLowPassFilter() { }

        public extern float cutoffFrequency
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float lowpassResonaceQ
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
