// Objects a fixture made, destroyed at once by its tear-down.
using System.Collections.Generic;

namespace NorvaEngine.Tests
{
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
