// A pool of reusable objects with actions run when one is taken and returned.
// An element already in the pool is refused with an error: one element never
// serves two users.
using System.Collections.Generic;
using NorvaEngine.Events;

namespace NorvaEngine.UI
{
    public class ObjectRecycler<T> where T : new()
    {
        readonly Stack<T> m_Stack = new Stack<T>();
        readonly NorvaAction<T> m_OnTake;
        readonly NorvaAction<T> m_OnReturn;
        int m_Created;

        public ObjectRecycler(NorvaAction<T> onTake, NorvaAction<T> onReturn)
        {
            m_OnTake = onTake;
            m_OnReturn = onReturn;
        }

        public int created { get { return m_Created; } }
        public int idle { get { return m_Stack.Count; } }
        public int inUse { get { return m_Created - idle; } }

        public T Take()
        {
            T element;
            if (m_Stack.Count == 0)
            {
                element = new T();
                m_Created++;
            }
            else
            {
                element = m_Stack.Pop();
            }
            if (m_OnTake != null)
                m_OnTake(element);
            return element;
        }

        public void Return(T element)
        {
            if (m_Stack.Count > 0 && InPool(element))
            {
                Debug.LogError("Internal error. Trying to return an object to the pool that is already in the pool.");
                return;
            }
            if (m_OnReturn != null)
                m_OnReturn(element);
            m_Stack.Push(element);
        }

        bool InPool(T element)
        {
            foreach (T idleElement in m_Stack)
                if (ReferenceEquals(idleElement, element))
                    return true;
            return false;
        }
    }
}
