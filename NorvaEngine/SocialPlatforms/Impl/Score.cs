// One score on a leaderboard, as platforms fill it and scripts report it.
using System;

namespace NorvaEngine.SocialPlatforms.Impl
{
    public class Score : IScore
    {
        internal const string PlaceholderBoard = "unknown-score-board";
        internal const string PlaceholderUser = "0";

        DateTime m_Date;
        string m_FormattedValue;
        string m_UserID;
        int m_Rank;

        public Score()
            : this(PlaceholderBoard, -1)
        {
        }

        public Score(string leaderboardID, long value)
            : this(leaderboardID, value, PlaceholderUser, DateTime.Now, "", -1)
        {
        }

        public Score(string leaderboardID, long value, string userID, DateTime date, string formattedValue, int rank)
        {
            this.leaderboardID = leaderboardID;
            this.value = value;
            m_UserID = userID;
            m_Date = date;
            m_FormattedValue = formattedValue;
            m_Rank = rank;
        }

        public override string ToString()
        {
            return "rank " + m_Rank + ", value " + value + ", leaderboard " + leaderboardID + ", user " + m_UserID + ", date " +
                   m_Date;
        }

        public void ReportScore(Action<bool> callback) { ActivePlatform.Instance.ReportScore(value, leaderboardID, callback); }

        public void SetDate(DateTime date) { m_Date = date; }
        public void SetFormattedValue(string value) { m_FormattedValue = value; }
        public void SetUserID(string userID) { m_UserID = userID; }
        public void SetRank(int rank) { m_Rank = rank; }

        public string leaderboardID { get; set; }
        public long value { get; set; }
        public DateTime date { get { return m_Date; } }
        public string formattedValue { get { return m_FormattedValue; } }
        public string userID { get { return m_UserID; } }
        public int rank { get { return m_Rank; } }
    }
}
