// Where light probes were placed; the player keeps no positions.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class LightProbeGroup : Behaviour
    {
        public extern Vector3[] probePositions
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
