// What the graphics API fixtures read of the host around them: the quality
// preference it keeps and how often the screen was asked to rebuild its
// surfaces; and the objects a fixture made.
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

    // Objects a fixture made, destroyed at once by its tear-down.
    public sealed class Made
    {
        readonly List<Object> m_Objects = new List<Object>();

        public T Keep<T>(T made) where T : Object
        {
            m_Objects.Add(made);
            return made;
        }

        public void DestroyAll()
        {
            foreach (Object made in m_Objects)
                if (made != null)
                    Object.DestroyImmediate(made);
            m_Objects.Clear();
        }
    }
}
