// The social facade: the platform made on first use, a replaced platform taking
// every call, and the default platform of a player who is not signed in.
using System;
using System.Collections.Generic;
using System.Reflection;
using NorvaEngine.SocialPlatforms;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    // Records which facade calls reach it.
    public class RecordingSocialService : ISocialService
    {
        public List<string> calls = new List<string>();

        public ILocalUserProfile localUser { get { calls.Add("localUser"); return null; } }
        public void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback) { calls.Add("LoadUsers " + userIDs.Length); }
        public void ReportProgress(string achievementID, double progress, Action<bool> callback) { calls.Add("ReportProgress " + achievementID + " " + progress); }
        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback) { calls.Add("LoadAchievementDescriptions"); }
        public void LoadAchievements(Action<IAchievement[]> callback) { calls.Add("LoadAchievements"); }
        public IAchievement CreateAchievement() { calls.Add("CreateAchievement"); return null; }
        public void ReportScore(long score, string board, Action<bool> callback) { calls.Add("ReportScore " + score + " " + board); }
        public void LoadScores(string leaderboardID, Action<IScore[]> callback) { calls.Add("LoadScores " + leaderboardID); }
        public ILeaderboardQuery CreateLeaderboard() { calls.Add("CreateLeaderboard"); return null; }
        public void ShowAchievementsUI() { calls.Add("ShowAchievementsUI"); }
        public void ShowLeaderboardUI() { calls.Add("ShowLeaderboardUI"); }
        public void Authenticate(ILocalUserProfile user, Action<bool> callback) { calls.Add("Authenticate"); }
        public void LoadFriends(ILocalUserProfile user, Action<bool> callback) { calls.Add("LoadFriends"); }
        public void LoadScores(ILeaderboardQuery board, Action<bool> callback) { calls.Add("LoadScores board"); }
        public bool GetLoading(ILeaderboardQuery board) { return false; }
    }

    public static class SocialScenarios
    {
        static object Held()
        {
            Type holder = typeof(Social).Assembly.GetType("NorvaEngine.SocialPlatforms.ActivePlatform");
            return holder.GetField("s_Active", BindingFlags.NonPublic | BindingFlags.Static).GetValue(null);
        }

        // The native test counts the "not authenticated" lines: six here, one per
        // request that needs a signed-in player.
        public static void FirstCallMakesOnePlatform()
        {
            Assert.IsNull(Held());
            ILocalUserProfile user = Social.localUser;
            object made = Held();
            Assert.IsNotNull(made);
            Assert.AreSame(made, Social.Active);
            Assert.AreSame(user, Social.localUser);
            Assert.AreSame(made, Held());

            Assert.IsFalse(user.authenticated);
            Assert.AreEqual(0, user.friends.Length);
            Assert.AreEqual(SocialUserState.Offline, user.state);
            List<string> answers = new List<string>();
            user.Authenticate(ok => answers.Add("signed in " + ok));
            user.LoadFriends(ok => answers.Add("friends " + ok));
            Social.ReportScore(10, "board", ok => answers.Add("score " + ok));
            Social.ReportProgress("first", 50.0, ok => answers.Add("progress " + ok));
            Social.LoadScores("board", scores => answers.Add("scores " + scores.Length));
            Social.LoadUsers(new[] { "a" }, users => answers.Add("users " + users.Length));
            Social.LoadAchievements(achievements => answers.Add("achievements " + achievements.Length));
            Social.ReportScore(11, "board", null);
            Social.ShowAchievementsUI();
            Social.ShowLeaderboardUI();
            CollectionAssert.AreEqual(new[] { "signed in False", "friends False", "score False", "progress False", "scores 0", "users 0", "achievements 0" }, answers);
        }

        public static void AReplacedPlatformTakesEveryCall()
        {
            RecordingSocialService platform = new RecordingSocialService();
            Social.Active = platform;
            Assert.AreSame(platform, Social.Active);
            Assert.IsNull(Social.localUser);
            Social.LoadUsers(new[] { "a", "b" }, null);
            Social.ReportProgress("first", 0.5, null);
            Social.LoadAchievementDescriptions(null);
            Social.LoadAchievements(null);
            Social.ReportScore(42, "board", null);
            Social.LoadScores("board", null);
            Social.CreateLeaderboard();
            Social.CreateAchievement();
            Social.ShowAchievementsUI();
            Social.ShowLeaderboardUI();
            CollectionAssert.AreEqual(new[] { "localUser", "LoadUsers 2", "ReportProgress first 0.5", "LoadAchievementDescriptions", "LoadAchievements", "ReportScore 42 board",
                                              "LoadScores board", "CreateLeaderboard", "CreateAchievement", "ShowAchievementsUI", "ShowLeaderboardUI" },
                                      platform.calls);
        }
    }
}
