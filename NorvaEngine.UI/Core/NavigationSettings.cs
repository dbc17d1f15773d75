// How directional navigation reaches a control: a mode, and the neighbours
// that the explicit mode names.
using System;

namespace NorvaEngine.UI
{
    [Serializable]
    public struct NavigationSettings : IEquatable<NavigationSettings>
    {
        [SerializeField] int m_Mode;
        [SerializeField] SelectableControl m_UpNeighbour;
        [SerializeField] SelectableControl m_DownNeighbour;
        [SerializeField] SelectableControl m_LeftNeighbour;
        [SerializeField] SelectableControl m_RightNeighbour;

        public int mode { get { return m_Mode; } set { m_Mode = value; } }
        public SelectableControl upNeighbour { get { return m_UpNeighbour; } set { m_UpNeighbour = value; } }
        public SelectableControl downNeighbour { get { return m_DownNeighbour; } set { m_DownNeighbour = value; } }
        public SelectableControl leftNeighbour { get { return m_LeftNeighbour; } set { m_LeftNeighbour = value; } }
        public SelectableControl rightNeighbour { get { return m_RightNeighbour; } set { m_RightNeighbour = value; } }

        public static NavigationSettings defaults
        {
            get
            {
                NavigationSettings settings = new NavigationSettings();
                settings.m_Mode = SelectableControl.kNavigationAutomatic;
                return settings;
            }
        }

        public bool Equals(NavigationSettings other)
        {
            return m_Mode == other.m_Mode && m_UpNeighbour == other.m_UpNeighbour && m_DownNeighbour == other.m_DownNeighbour &&
                   m_LeftNeighbour == other.m_LeftNeighbour && m_RightNeighbour == other.m_RightNeighbour;
        }

        public override bool Equals(object other) { return other is NavigationSettings && Equals((NavigationSettings)other); }

        public override int GetHashCode() { return m_Mode; }
    }
}
