// The collider of a terrain, built from a terrain data asset.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class TerrainCollider : Collider
    {
        public extern TerrainData terrainData { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
