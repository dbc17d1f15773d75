// A social platform: the local player, other users, achievements, scores and
// leaderboards. Scripts reach the active one through Social.
using System;

namespace NorvaEngine.SocialPlatforms
{
    public interface ISocialService
    {
        ILocalUserProfile localUser { get; }
        void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback);
        void ReportProgress(string achievementID, double progress, Action<bool> callback);
        void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback);
        void LoadAchievements(Action<IAchievement[]> callback);
        IAchievement CreateAchievement();
        void ReportScore(long score, string board, Action<bool> callback);
        void LoadScores(string leaderboardID, Action<IScore[]> callback);
        ILeaderboardQuery CreateLeaderboard();
        void ShowAchievementsUI();
        void ShowLeaderboardUI();
        void Authenticate(ILocalUserProfile user, Action<bool> callback);
        void LoadFriends(ILocalUserProfile user, Action<bool> callback);
        void LoadScores(ILeaderboardQuery board, Action<bool> callback);
        bool GetLoading(ILeaderboardQuery board);
    }
}
