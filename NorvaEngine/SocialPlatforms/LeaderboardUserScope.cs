// Whose scores a leaderboard loads.
namespace NorvaEngine.SocialPlatforms
{
    public enum LeaderboardUserScope
    {
        Global = 0,
        FriendsOnly = 1
    }
}
