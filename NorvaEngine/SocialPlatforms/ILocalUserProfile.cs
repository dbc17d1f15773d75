// The player on this device, with sign-in and friends.
using System;

namespace NorvaEngine.SocialPlatforms
{
    public interface ILocalUserProfile : IUserProfile
    {
        void Authenticate(Action<bool> callback);
        void LoadFriends(Action<bool> callback);
        IUserProfile[] friends { get; }
        bool authenticated { get; }
        bool underage { get; }
    }
}
