// A user as the server describes it: identity, privilege, player ids per room and variables.
using System.Collections;
using System.Collections.Generic;
using Mpx.Entities.Data;
using Mpx.Entities.Managers;
using Mpx.Entities.Variables;
using Mpx.Exceptions;
using Mpx.Link;
using Mpx.Core;

namespace Mpx.Entities
{
    public class User
    {
        readonly int id;
        readonly string name;
        readonly bool isItMe;
        int privilegeId;
        readonly MpVariableSet<MpUserVariable> variables = new MpVariableSet<MpUserVariable>();
        Hashtable properties = new Hashtable();
        readonly Dictionary<int, int> playerIdByRoomId = new Dictionary<int, int>();
        MpUserManager userManager;
        MpVec3D areaEntryPoint;

        public User(int id, string name) : this(id, name, false) { }

        public User(int id, string name, bool isItMe)
        {
            this.id = id;
            this.name = name;
            this.isItMe = isItMe;
        }

        public static User FromMpArray(IMpDataArray array)
        {
            return FromMpArray(array, null);
        }

        public static User FromMpArray(IMpDataArray array, Room room)
        {
            var user = new User(array.GetInt(0), array.GetUtfString(1));
            user.PrivilegeId = array.GetShort(2);
            if (room != null)
                user.SetPlayerId(array.GetShort(3), room);
            MpVariableSet<MpUserVariable>.Apply(array.GetMpArray(4), MpUserVariable.FromMpArray, user.SetVariable);
            return user;
        }

        public int Id { get { return id; } }
        public string Name { get { return name; } }

        // The player id in the facade's last joined room; 0 without a facade.
        public int PlayerId
        {
            get
            {
                MpClient client = userManager == null ? null : userManager.Client;
                return client == null ? 0 : GetPlayerId(client.LastJoinedRoom);
            }
        }

        public bool IsPlayer { get { return PlayerId > 0; } }
        public bool IsSpectator { get { return !IsPlayer; } }
        public int PrivilegeId { get { return privilegeId; } set { privilegeId = value; } }

        public MpUserManager UserManager
        {
            get { return userManager; }
            set
            {
                if (userManager != null)
                    throw new MpError("Cannot re-assign the user manager. Already set. User: " + this);
                userManager = value;
            }
        }

        public bool IsItMe { get { return isItMe; } }
        public Hashtable Properties { get { return properties; } set { properties = value; } }
        public MpVec3D AreaEntryPoint { get { return areaEntryPoint; } set { areaEntryPoint = value; } }

        public int GetPlayerId(Room room)
        {
            int playerId;
            return room != null && playerIdByRoomId.TryGetValue(room.Id, out playerId) ? playerId : 0;
        }

        public void SetPlayerId(int playerId, Room room) { playerIdByRoomId[room.Id] = playerId; }
        public void RemovePlayerId(Room room) { playerIdByRoomId.Remove(room.Id); }

        public bool IsPrivilege0() { return privilegeId == 0; }
        public bool IsPrivilege1() { return privilegeId == 1; }
        public bool IsPrivilege2() { return privilegeId == 2; }
        public bool IsPrivilege3() { return privilegeId == 3; }

        public bool IsPlayerInRoom(Room room) { return playerIdByRoomId[room.Id] > 0; }
        public bool IsSpectatorInRoom(Room room) { return playerIdByRoomId[room.Id] < 0; }
        public bool IsJoinedInRoom(Room room) { return room.ContainsUser(this); }

        public List<MpUserVariable> GetVariables() { return variables.GetAll(); }
        public MpUserVariable GetVariable(string varName) { return variables.Get(varName); }

        public void SetVariable(MpUserVariable variable)
        {
            if (variable != null)
                variables.Set(variable);
        }

        public void SetVariables(IEnumerable<MpUserVariable> userVariables)
        {
            foreach (MpUserVariable variable in userVariables)
                SetVariable(variable);
        }

        public bool ContainsVariable(string varName) { return variables.Contains(varName); }
        public void RemoveVariable(string varName) { variables.Remove(varName); }

        public override string ToString()
        {
            return "[User: " + name + ", Id: " + id + ", isMe: " + isItMe + "]";
        }
    }
}
