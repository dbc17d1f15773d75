// A leaderboard query and the scores a platform loaded for it.
using System;

namespace NorvaEngine.SocialPlatforms.Impl
{
    public class SocialLeaderboard : ILeaderboardQuery
    {
        internal const string PlaceholderID = "unknown-leaderboard";

        IScore m_LocalUserScore;
        IScore[] m_Scores;
        string m_Title;
        string[] m_UserIDs;
        bool m_Loading;
        uint m_MaxRange;

        public SocialLeaderboard()
        {
            id = PlaceholderID;
            range = new Range(1, 10);
            userScope = LeaderboardUserScope.Global;
            timeScope = LeaderboardTimeScope.AllTime;
            m_Loading = false;
            m_LocalUserScore = new Score(PlaceholderID, 0);
            m_MaxRange = 0;
            m_Scores = new Score[0];
            m_Title = PlaceholderID;
            m_UserIDs = new string[0];
        }

        public void SetUserFilter(string[] userIDs) { m_UserIDs = userIDs; }
        public string[] GetUserFilter() { return m_UserIDs; }

        public override string ToString()
        {
            return "id " + id + ", title " + m_Title + ", loading " + m_Loading + ", range from " + range.from + ", range count " +
                   range.count + ", max range " + m_MaxRange + ", scores " + m_Scores.Length + ", user scope " + userScope +
                   ", time scope " + timeScope + ", user filter " + m_UserIDs.Length;
        }

        public void LoadScores(Action<bool> callback) { ActivePlatform.Instance.LoadScores(this, callback); }

        // The platform answers, not the stored flag.
        public bool loading { get { return ActivePlatform.Instance.GetLoading(this); } }

        public void SetLocalUserScore(IScore score) { m_LocalUserScore = score; }
        public void SetMaxRange(uint maxRange) { m_MaxRange = maxRange; }
        public void SetScores(IScore[] scores) { m_Scores = scores; }
        public void SetTitle(string title) { m_Title = title; }

        public string id { get; set; }
        public LeaderboardUserScope userScope { get; set; }
        public Range range { get; set; }
        public LeaderboardTimeScope timeScope { get; set; }
        public IScore localUserScore { get { return m_LocalUserScore; } }
        public uint maxRange { get { return m_MaxRange; } }
        public IScore[] scores { get { return m_Scores; } }
        public string title { get { return m_Title; } }
    }
}
