// What the graphics API fixtures read of the host around them: the quality
// preference it keeps and how often the screen was asked to rebuild its
// surfaces.
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NorvaEngine.Tests
{
    public static class GraphicsHost
    {
        // The level last saved under "NorvaGraphicsQuality"; -1 before any.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SavedQualityLevel();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ResolutionRequests();
    }
}
