// Walks an Animation component's states by index, counting them afresh at each step.
using System.Collections;

namespace NorvaEngine
{
    sealed class AnimationStateEnumerator : IEnumerator
    {
        Animation m_Outer;
        int m_CurrentIndex = -1;

        internal AnimationStateEnumerator(Animation outer)
        {
            m_Outer = outer;
        }

        public object Current
        {
            get { return m_Outer.GetStateAtIndex(m_CurrentIndex); }
        }

        public bool MoveNext()
        {
            int count = m_Outer.GetStateCount();
            m_CurrentIndex++;
            return m_CurrentIndex < count;
        }

        public void Reset()
        {
            m_CurrentIndex = -1;
        }
    }
}
