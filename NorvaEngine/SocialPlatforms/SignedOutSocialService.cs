// The social platform of a device without a platform service: every request
// that needs a signed-in player logs that the local player is not signed in and
// answers its callback at once with an empty result; sign-in itself fails.
using System;
using NorvaEngine.SocialPlatforms.Impl;

namespace NorvaEngine.SocialPlatforms
{
    internal sealed class SignedOutSocialService : ISocialService
    {
        readonly SignedOutLocalUser m_LocalUser = new SignedOutLocalUser();

        public ILocalUserProfile localUser { get { return m_LocalUser; } }

        static void NotSignedIn() { Debug.Log(ScriptTexts.LocalUserNotAuthenticated); }

        static void Answer<T>(Action<T> callback, T result)
        {
            if (callback != null)
                callback(result);
        }

        public void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback)
        {
            NotSignedIn();
            Answer(callback, new IUserProfile[0]);
        }

        public void ReportProgress(string achievementID, double progress, Action<bool> callback)
        {
            NotSignedIn();
            Answer(callback, false);
        }

        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback)
        {
            NotSignedIn();
            Answer(callback, new IAchievementDescription[0]);
        }

        public void LoadAchievements(Action<IAchievement[]> callback)
        {
            NotSignedIn();
            Answer(callback, new IAchievement[0]);
        }

        public IAchievement CreateAchievement() { return new SocialAchievement(); }

        public void ReportScore(long score, string board, Action<bool> callback)
        {
            NotSignedIn();
            Answer(callback, false);
        }

        public void LoadScores(string leaderboardID, Action<IScore[]> callback)
        {
            NotSignedIn();
            Answer(callback, new IScore[0]);
        }

        public ILeaderboardQuery CreateLeaderboard() { return new SocialLeaderboard(); }

        public void ShowAchievementsUI() {}

        public void ShowLeaderboardUI() {}

        // The service is unavailable: sign-in answers false at once.
        public void Authenticate(ILocalUserProfile user, Action<bool> callback) { Answer(callback, false); }

        public void LoadFriends(ILocalUserProfile user, Action<bool> callback) { Answer(callback, false); }

        public void LoadScores(ILeaderboardQuery board, Action<bool> callback)
        {
            NotSignedIn();
            Answer(callback, false);
        }

        public bool GetLoading(ILeaderboardQuery board)
        {
            NotSignedIn();
            return false;
        }
    }
}
