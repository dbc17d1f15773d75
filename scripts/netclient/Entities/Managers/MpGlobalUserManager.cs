// The client-wide user table: counts the rooms that list each user and forgets
// a user only when the last of them drops it.
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Mpx.Link;
using Mpx.Core;

namespace Mpx.Entities.Managers
{
    public class MpGlobalUserManager : MpUserManager
    {
        sealed class IdentityComparer : IEqualityComparer<User>
        {
            public bool Equals(User a, User b) { return ReferenceEquals(a, b); }
            public int GetHashCode(User user) { return RuntimeHelpers.GetHashCode(user); }
        }

        readonly Dictionary<User, int> roomRefCount = new Dictionary<User, int>(new IdentityComparer());

        public MpGlobalUserManager(MpClient client) : base(client) { }
        public MpGlobalUserManager(Room room) : base(room) { }

        public override void AddUser(User user)
        {
            int count;
            if (roomRefCount.TryGetValue(user, out count))
            {
                roomRefCount[user] = count + 1;
                return;
            }
            base.AddUser(user);
            roomRefCount[user] = 1;
        }

        public override void RemoveUser(User user)
        {
            int count;
            if (!roomRefCount.TryGetValue(user, out count))
            {
                LogWarn("Can't remove User from GlobalUserManager. User not found: " + user);
                return;
            }
            if (count <= 0)
            {
                LogWarn("GlobalUserManager RefCount is already at zero. User: " + user);
                return;
            }
            roomRefCount[user] = --count;
            if (count == 0)
            {
                base.RemoveUser(user);
                roomRefCount.Remove(user);
            }
        }
    }
}
