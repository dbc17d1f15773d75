// A player's presence; profiles are offline unless told otherwise.
namespace NorvaEngine.SocialPlatforms
{
    public enum SocialUserState
    {
        Online = 0,
        Offline = 3
    }
}
