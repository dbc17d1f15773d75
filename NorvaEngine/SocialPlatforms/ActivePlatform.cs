// Holds the active social platform; the platform default is made on first use.
namespace NorvaEngine.SocialPlatforms
{
    internal static class ActivePlatform
    {
        static ISocialService s_Active;

        internal static ISocialService Instance
        {
            get
            {
                if (s_Active == null)
                    s_Active = CreateDefaultPlatform();
                return s_Active;
            }
            set { s_Active = value; }
        }

        // This player has no platform service: the default answers as for a
        // player who is not signed in.
        static ISocialService CreateDefaultPlatform() { return new SignedOutSocialService(); }
    }
}
