// One layer's current or next state, as the animator reports it.
namespace NorvaEngine
{
    public struct AnimatorStateInfo
    {
        // Filled by the native side only.
#pragma warning disable 649
        int m_Name;
        int m_Path;
        float m_NormalizedTime;
        float m_Length;
        int m_Tag;
        int m_Loop;
#pragma warning restore 649

        // Matches both the short name and the full path.
        public bool IsName(string name)
        {
            int hash = Animator.StringToHash(name);
            return hash == m_Name || hash == m_Path;
        }

        // The full path's hash.
        public int nameHash { get { return m_Path; } }
        public float normalizedTime { get { return m_NormalizedTime; } }
        public float length { get { return m_Length; } }
        public int tagHash { get { return m_Tag; } }
        public bool IsTag(string tag) { return Animator.StringToHash(tag) == m_Tag; }
        public bool loop { get { return m_Loop != 0; } }
    }
}
