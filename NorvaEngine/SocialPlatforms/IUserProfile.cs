// A player as a social platform describes them.
namespace NorvaEngine.SocialPlatforms
{
    public interface IUserProfile
    {
        string userName { get; }
        string id { get; }
        bool isFriend { get; }
        SocialUserState state { get; }
        Texture2D image { get; }
    }
}
