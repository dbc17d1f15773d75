// A leaderboard with the filters its scores are loaded by.
using System;

namespace NorvaEngine.SocialPlatforms
{
    public interface ILeaderboardQuery
    {
        void SetUserFilter(string[] userIDs);
        void LoadScores(Action<bool> callback);
        bool loading { get; }
        string id { get; set; }
        LeaderboardUserScope userScope { get; set; }
        Range range { get; set; }
        LeaderboardTimeScope timeScope { get; set; }
        IScore localUserScore { get; }
        uint maxRange { get; }
        IScore[] scores { get; }
        string title { get; }
    }
}
