// Cuts the frequencies below its cutoff from the sound of its source or listener.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class AudioHighPassFilter : Behaviour
    {
        public AudioHighPassFilter() { }

        public extern float cutoffFrequency
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float highpassResonaceQ
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
