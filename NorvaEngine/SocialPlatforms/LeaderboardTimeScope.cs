// The period a leaderboard's scores come from.
namespace NorvaEngine.SocialPlatforms
{
    public enum LeaderboardTimeScope
    {
        Today = 0,
        Week = 1,
        AllTime = 2
    }
}
