// What the codec, the controllers, the model and the logger use of the client facade.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;
using Mpx.Entities.Managers;
using Mpx.Logging;

namespace Mpx.Link
{
    public interface IMpClient : IMpLogOwner
    {
        bool Debug { get; }
        MpLogger Logger { get; }
        // The logged-in user's id, or -1 while there is none.
        int MySelfId { get; }
        // The configuration's tunnel polling rate in milliseconds, or -1 without a configuration.
        int TunnelPollingRate { get; }

        // The system controller applies each server message under this lock; a
        // reader on another thread takes it to see whole messages only.
        object ModelLock { get; }

        User MySelf { get; set; }
        MpRoomManager RoomManager { get; }
        MpGlobalUserManager UserManager { get; }
        MpBuddyManager BuddyManager { get; }
        bool IsJoining { get; set; }
        Room LastJoinedRoom { get; set; }
        List<Room> GetJoinedRooms();
        Room GetRoomById(int id);

        void HandleHandshake(BaseEvent evt);
        void HandleLogin(BaseEvent evt);
        void HandleLogout();
        void HandleClientDisconnection(string reason);
        void HandleReconnectionFailure();

        // The lag monitor's answer to a ping reply: the average lag in milliseconds.
        int OnPingPong();
        // The error table's text for a server error code, filled with its parameters.
        string GetErrorMessage(int code, string[] parameters);
        // The disconnection-reason table's text for a reason code.
        string GetDisconnectionReason(int code);
    }
}
