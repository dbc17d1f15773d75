// The social facade: the platform made on first use, a replaced platform taking
// every call, and the default platform of a player who is not signed in.
using System;
using System.Collections.Generic;
using System.Reflection;
using NorvaEngine.SocialPlatforms;
using NorvaEngine.SocialPlatforms.GameCenter;
using NorvaEngine.SocialPlatforms.Impl;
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

        // The default platform's own objects, fresh.
        public static void DefaultPlatformMakesPlainObjects()
        {
            ILeaderboardQuery board = Social.CreateLeaderboard();
            Assert.IsInstanceOf<SocialLeaderboard>(board);
            Assert.AreEqual(1, board.range.from);
            Assert.AreEqual(10, board.range.count);
            Assert.AreEqual(LeaderboardUserScope.Global, board.userScope);
            Assert.AreEqual(LeaderboardTimeScope.AllTime, board.timeScope);
            Assert.AreEqual(0, board.scores.Length);
            Assert.AreEqual(0u, board.maxRange);
            Assert.AreEqual(board.id, board.title);
            Assert.AreEqual(0, board.localUserScore.value);
            Assert.AreEqual(board.id, board.localUserScore.leaderboardID);
            IAchievement achievement = Social.CreateAchievement();
            Assert.IsInstanceOf<SocialAchievement>(achievement);
            Assert.AreEqual(0.0, achievement.percentCompleted);
            Assert.IsFalse(achievement.completed);
            Assert.IsFalse(achievement.hidden);
            Assert.AreEqual(DateTime.MinValue, achievement.lastReportedDate);
            Assert.AreNotSame(achievement, Social.CreateAchievement());
        }

        static GcScoreData Record(string board, int low, int high, int date, int rank)
        {
            GcScoreData data = new GcScoreData();
            data.m_Category = board;
            data.m_ValueLow = low;
            data.m_ValueHigh = high;
            data.m_Date = date;
            data.m_FormattedValue = "#" + rank;
            data.m_PlayerID = "player" + rank;
            data.m_Rank = rank;
            return data;
        }

        public static void LeaderboardAdapterFillsItsBoard()
        {
            SocialLeaderboard board = new SocialLeaderboard();
            GcLeaderboard adapter = new GcLeaderboard(board);
            Assert.IsTrue(adapter.Contains(board));
            Assert.IsFalse(adapter.Contains(new SocialLeaderboard()));

            adapter.SetScores(new[] { Record("pets", -1, 1, 86400, 1), Record("pets", 7, 0, 0, 2) });
            Assert.AreEqual(2, board.scores.Length);
            IScore first = board.scores[0];
            Assert.AreEqual(0x1FFFFFFFFL, first.value);
            Assert.AreEqual("pets", first.leaderboardID);
            Assert.AreEqual("player1", first.userID);
            Assert.AreEqual("#1", first.formattedValue);
            Assert.AreEqual(1, first.rank);
            Assert.AreEqual(new DateTime(1970, 1, 2, 0, 0, 0, DateTimeKind.Utc), first.date);
            Assert.AreEqual(7, board.scores[1].value);
            adapter.SetScores(new GcScoreData[0]);
            Assert.AreEqual(0, board.scores.Length);
            adapter.SetLocalScore(Record("pets", 99, 0, 0, 3));
            Assert.AreEqual(99, board.localUserScore.value);
            adapter.SetMaxRange(4000000000u);
            Assert.AreEqual(4000000000u, board.maxRange);
            adapter.SetTitle("Best pets");
            Assert.AreEqual("Best pets", board.title);
            adapter.Dispose();
            adapter.Dispose();

            // Without a board every setter is ignored.
            GcLeaderboard empty = new GcLeaderboard(null);
            empty.SetScores(new[] { Record("pets", 1, 0, 0, 1) });
            empty.SetLocalScore(Record("pets", 1, 0, 0, 1));
            empty.SetMaxRange(1);
            empty.SetTitle("x");

            Score plain = new Score();
            Assert.AreEqual(-1, plain.value);
            Score made = new Score("pets", 5);
            Assert.AreEqual(-1, made.rank);
            Assert.AreEqual("", made.formattedValue);
            Assert.AreEqual("0", made.userID);
            RecordingSocialService platform = new RecordingSocialService();
            Social.Active = platform;
            made.ReportScore(null);
            new SocialAchievement("first", 25.0).ReportProgress(null);
            Assert.IsFalse(board.loading);
            CollectionAssert.AreEqual(new[] { "ReportScore 5 pets", "ReportProgress first 25" }, platform.calls);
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
