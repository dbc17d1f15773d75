// The terrain asset: heightmap, splat maps, trees and details, drawn by
// terrains and collided with by terrain colliders.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class TerrainData : Object
    {
        // Whether the game object is registered as a user of this asset.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasUser(GameObject user);
    }
}
