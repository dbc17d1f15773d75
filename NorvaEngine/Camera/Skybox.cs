// A camera's own sky material, drawn instead of the scene's while enabled.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class Skybox : Behaviour
    {
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
