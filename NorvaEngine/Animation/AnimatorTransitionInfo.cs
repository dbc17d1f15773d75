// The transition a layer runs, as the animator reports it; zero when none runs.
namespace NorvaEngine
{
    public struct AnimatorTransitionInfo
    {
        // Filled by the native side only.
#pragma warning disable 649
        int m_Name;
        int m_UserName;
        float m_NormalizedTime;
#pragma warning restore 649

        public bool IsName(string name) { return Animator.StringToHash(name) == m_Name; }
        public bool IsUserName(string name) { return Animator.StringToHash(name) == m_UserName; }
        public int nameHash { get { return m_Name; } }
        public int userNameHash { get { return m_UserName; } }
        public float normalizedTime { get { return m_NormalizedTime; } }
    }
}
