// The script-side handle of an occlusion portal: a door of the level's occlusion
// data. Reading open gives the stored flag; setting it also opens or closes the
// door's gate, which stays open while the portal's game object is inactive.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class OcclusionPortal : Component
    {
        public extern bool open { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
