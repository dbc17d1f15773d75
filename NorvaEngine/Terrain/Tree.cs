// The component of a tree object outside a terrain; it keeps no data object.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class Tree : Component
    {
        public extern ScriptableObject data { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
