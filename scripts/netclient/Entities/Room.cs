// A room as the server describes it: identity, group, capacity, counters,
// flags, its room variables and the users inside it.
using System.Collections;
using System.Collections.Generic;
using Mpx.Entities.Data;
using Mpx.Entities.Managers;
using Mpx.Entities.Variables;
using Mpx.Exceptions;

namespace Mpx.Entities
{
    public class Room
    {
        const int MmoRoomArraySize = 14;

        protected int id;
        protected string name;
        protected string groupId;
        protected bool isGame;
        protected bool flag4;
        protected bool isJoined;
        protected bool flag5;
        protected bool isManaged = true;
        protected int maxUsers;
        protected int maxSpectators;
        protected int userCount;
        protected int specCount;
        protected readonly MpVariableSet<MpRoomVariable> variables = new MpVariableSet<MpRoomVariable>();
        protected Hashtable properties = new Hashtable();
        protected MpUserManager userManager;
        protected MpRoomManager roomManager;

        public Room(int id, string name) : this(id, name, MpEntityConstants.DefaultGroupId) { }

        public Room(int id, string name, string groupId)
        {
            this.id = id;
            this.name = name;
            this.groupId = groupId;
            userManager = new MpUserManager(this);
        }

        public static Room FromMpArray(IMpDataArray array)
        {
            int id = array.GetInt(0);
            string name = array.GetUtfString(1);
            string groupId = array.GetUtfString(2);
            Room room = array.Size() == MmoRoomArraySize ? new MpMmoRoom(id, name, groupId) : new Room(id, name, groupId);
            room.IsGame = array.GetBool(3);
            room.Flag4 = array.GetBool(4);
            room.Flag5 = array.GetBool(5);
            room.UserCount = array.GetShort(6);
            room.MaxUsers = array.GetShort(7);
            MpVariableSet<MpRoomVariable>.Apply(array.GetMpArray(8), MpRoomVariable.FromMpArray, room.SetVariable);
            if (room.IsGame)
            {
                room.SpectatorCount = array.GetShort(9);
                room.MaxSpectators = array.GetShort(10);
            }
            var mmo = room as MpMmoRoom;
            if (mmo != null)
            {
                mmo.DefaultVector = MpVec3D.FromArray(array.GetElementAt(11));
                if (!array.IsNull(13))
                {
                    mmo.LowerLimit = MpVec3D.FromArray(array.GetElementAt(12));
                    mmo.UpperLimit = MpVec3D.FromArray(array.GetElementAt(13));
                }
            }
            return room;
        }

        public int Id { get { return id; } }
        public string Name { get { return name; } set { name = value; } }
        public string GroupId { get { return groupId; } }
        public bool IsJoined { get { return isJoined; } set { isJoined = value; } }
        public bool IsGame { get { return isGame; } set { isGame = value; } }
        public bool Flag4 { get { return flag4; } set { flag4 = value; } }
        public bool Flag5 { get { return flag5; } set { flag5 = value; } }
        public bool IsManaged { get { return isManaged; } set { isManaged = value; } }

        public int UserCount
        {
            get
            {
                if (!isJoined)
                    return userCount;
                return isGame ? PlayerList.Count : userManager.UserCount;
            }
            set { userCount = value; }
        }

        public int MaxUsers { get { return maxUsers; } set { maxUsers = value; } }

        public int SpectatorCount
        {
            get
            {
                if (!isGame)
                    return 0;
                return isJoined ? SpectatorList.Count : specCount;
            }
            set { specCount = value; }
        }

        public int MaxSpectators { get { return maxSpectators; } set { maxSpectators = value; } }
        public int Capacity { get { return maxUsers + maxSpectators; } }
        public List<User> UserList { get { return userManager.GetUserList(); } }

        public List<User> PlayerList
        {
            get { return UserList.FindAll(user => user.IsPlayerInRoom(this)); }
        }

        public List<User> SpectatorList
        {
            get { return UserList.FindAll(user => user.IsSpectatorInRoom(this)); }
        }

        public Hashtable Properties { get { return properties; } set { properties = value; } }

        public MpRoomManager RoomManager
        {
            get { return roomManager; }
            set
            {
                if (roomManager != null)
                    throw new MpError("Room manager already assigned. Room: " + this);
                roomManager = value;
            }
        }

        public void AddUser(User user) { userManager.AddUser(user); }
        public void RemoveUser(User user) { userManager.RemoveUser(user); }
        public bool ContainsUser(User user) { return userManager.ContainsUser(user); }
        public User GetUserByName(string userName) { return userManager.GetUserByName(userName); }
        public User GetUserById(int userId) { return userManager.GetUserById(userId); }

        public MpRoomVariable GetVariable(string varName) { return variables.Get(varName); }
        public List<MpRoomVariable> GetVariables() { return variables.GetAll(); }
        public void SetVariable(MpRoomVariable variable) { variables.Set(variable); }

        public void SetVariables(IEnumerable<MpRoomVariable> roomVariables)
        {
            foreach (MpRoomVariable variable in roomVariables)
                SetVariable(variable);
        }

        public bool ContainsVariable(string varName) { return variables.Contains(varName); }
        public void RemoveVariable(string varName) { variables.Remove(varName); }

        // Takes the variables and users of a fresh copy of this room; everything else stays.
        public void Merge(Room other)
        {
            variables.Clear();
            foreach (MpRoomVariable variable in other.GetVariables())
                variables.Store(variable);
            userManager.ClearAll();
            foreach (User user in other.UserList)
                userManager.AddUser(user);
        }

        public override string ToString()
        {
            return "[Room: " + name + ", Id: " + id + ", GroupId: " + groupId + "]";
        }
    }
}
