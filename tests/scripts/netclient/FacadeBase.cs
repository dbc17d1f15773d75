// A stand-in client facade for the tests: real model managers, the handlers
// recorded by name, and events kept in order with their parameters.
using System.Collections;
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;
using Mpx.Entities.Managers;
using Mpx.Link;
using Mpx.Logging;

namespace NetClientTests
{
    public class FacadeBase : IMpClient
    {
        protected readonly MpLogger logger;
        readonly object modelLock = new object();
        public readonly List<string> Calls = new List<string>();
        public readonly List<string> LogLines = new List<string>();
        public int UserId = -1;
        public bool DebugOn;
        public int LagAnswer = 42;
        MpRoomManager roomManager;
        MpGlobalUserManager userManager;
        MpBuddyManager buddyManager;

        public FacadeBase()
        {
            logger = new MpLogger(this);
            logger.EnableConsoleTrace = false;
            logger.EnableEventDispatching = false;
            roomManager = new MpRoomManager(this);
            userManager = new MpGlobalUserManager(this);
            buddyManager = new MpBuddyManager(this);
        }

        public virtual bool Debug { get { return DebugOn; } }
        public MpLogger Logger { get { return logger; } }
        public int MySelfId { get { return MySelf != null ? MySelf.Id : UserId; } }
        public int TunnelPollingRate { get { return -1; } }
        public object ModelLock { get { return modelLock; } }
        public User MySelf { get; set; }
        public MpRoomManager RoomManager { get { return roomManager; } }
        public MpGlobalUserManager UserManager { get { return userManager; } }
        public MpBuddyManager BuddyManager { get { return buddyManager; } }
        public bool IsJoining { get; set; }
        public Room LastJoinedRoom { get; set; }
        public List<Room> GetJoinedRooms() { return roomManager.GetJoinedRooms(); }
        public Room GetRoomById(int id) { return roomManager.GetRoomById(id); }

        public virtual void DispatchEvent(BaseEvent evt) { Calls.Add("event " + evt.Type); }
        public virtual void AddEventListener(string type, MpEventListener listener) { }

        public void HandleHandshake(BaseEvent evt) { Calls.Add("HandleHandshake"); }
        public void HandleLogin(BaseEvent evt) { Calls.Add("HandleLogin"); }

        public void HandleLogout()
        {
            Calls.Add("HandleLogout");
            userManager = new MpGlobalUserManager(this);
            roomManager = new MpRoomManager(this);
            MySelf = null;
            LastJoinedRoom = null;
        }

        public void HandleClientDisconnection(string reason) { Calls.Add("HandleClientDisconnection " + reason); }
        public void HandleReconnectionFailure() { Calls.Add("HandleReconnectionFailure"); }
        public int OnPingPong() { return LagAnswer; }

        public string GetErrorMessage(int code, string[] parameters)
        {
            return "error " + code + ": " + string.Join(",", parameters ?? new string[0]);
        }

        public string GetDisconnectionReason(int code)
        {
            return new[] { "idle", "kick", "ban" }[code];
        }
    }
}
