// The local player of a platform that has no service: never signed in, no friends.
using System;

namespace NorvaEngine.SocialPlatforms
{
    internal sealed class SignedOutLocalUser : ILocalUserProfile
    {
        readonly IUserProfile[] m_Friends = new IUserProfile[0];

        public void Authenticate(Action<bool> callback) { Social.Active.Authenticate(this, callback); }
        public void LoadFriends(Action<bool> callback) { Social.Active.LoadFriends(this, callback); }
        public IUserProfile[] friends { get { return m_Friends; } }
        public bool authenticated { get { return false; } }
        public bool underage { get { return false; } }
        public string userName { get { return string.Empty; } }
        public string id { get { return "0"; } }
        public bool isFriend { get { return false; } }
        public SocialUserState state { get { return SocialUserState.Offline; } }
        public Texture2D image { get { return null; } }
    }
}
