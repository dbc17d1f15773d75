// A table of users by name and by id: one per room, and the client-wide one.
using System.Collections.Generic;
using Mpx.Link;
using Mpx.Logging;
using Mpx.Core;

namespace Mpx.Entities.Managers
{
    public class MpUserManager
    {
        protected Dictionary<string, User> usersByName = new Dictionary<string, User>();
        protected Dictionary<int, User> usersById = new Dictionary<int, User>();
        protected readonly Room room;
        protected readonly MpClient client;

        public MpUserManager(MpClient client) { this.client = client; }
        public MpUserManager(Room room) { this.room = room; }

        public int UserCount { get { return usersById.Count; } }
        public MpClient Client { get { return client; } }

        public bool ContainsUserName(string userName) { return usersByName.ContainsKey(userName); }
        public bool ContainsUserId(int userId) { return usersById.ContainsKey(userId); }
        public bool ContainsUser(User user) { return usersByName.ContainsValue(user); }

        public User GetUserByName(string userName)
        {
            User user;
            usersByName.TryGetValue(userName, out user);
            return user;
        }

        public User GetUserById(int userId)
        {
            User user;
            usersById.TryGetValue(userId, out user);
            return user;
        }

        public virtual void AddUser(User user)
        {
            if (usersById.ContainsKey(user.Id))
                LogWarn("Unexpected: duplicate user in UserManager: " + user);
            usersByName[user.Name] = user;
            usersById[user.Id] = user;
        }

        public virtual void RemoveUser(User user)
        {
            usersByName.Remove(user.Name);
            usersById.Remove(user.Id);
        }

        public User RemoveUserById(int id)
        {
            User user;
            if (!usersById.TryGetValue(id, out user))
                return null;
            RemoveUser(user);
            return user;
        }

        public List<User> GetUserList() { return new List<User>(usersById.Values); }

        public void ClearAll()
        {
            usersByName = new Dictionary<string, User>();
            usersById = new Dictionary<int, User>();
        }

        // The client's logger, reached through the client or the room's manager.
        protected void LogWarn(string text)
        {
            MpLogger log = null;
            if (client != null)
                log = client.Logger;
            else if (room != null && room.RoomManager != null && room.RoomManager.Client != null)
                log = room.RoomManager.Client.Logger;
            if (log != null)
                log.Warn(text);
        }
    }
}
