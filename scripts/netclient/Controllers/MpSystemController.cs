// Controller 0: applies the server's system messages to the client model and
// raises the events that tell the game what happened. Each message is applied
// whole under the facade's model lock.
using System;
using System.Collections;
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;
using Mpx.Entities.Data;
using Mpx.Entities.Invitation;
using Mpx.Entities.Managers;
using Mpx.Entities.Variables;
using Mpx.Link;
using Mpx.Requests;
using T = Mpx.Core.MpProtocolTable;
using Mpx.Transport;

namespace Mpx.Controllers
{
    public class MpSystemController : MpControllerBase
    {
        // Keys of the server's notifications.
        public const string RoomIdKey = T.NoticeRoomIdKey;
        public const string UserIdKey = T.NoticeUserIdKey;
        public const string UserCountKey = T.NoticeUserCountKey;
        public const string SpectatorCountKey = T.NoticeSpectatorCountKey;
        public const string DisconnectionReasonKey = T.NoticeDisconnectionReasonKey;

        // Event parameter keys.
        public const string ParamMessage = "message";
        public const string ParamZone = "zone";
        public const string ParamZoneName = "zoneName";
        public const string ParamUser = "user";
        public const string ParamData = "data";
        public const string ParamRoom = "room";
        public const string ParamRooms = "rooms";
        public const string ParamUsers = "users";
        public const string ParamSender = "sender";
        public const string ParamOldName = "oldName";
        public const string ParamChangedVars = "changedVars";
        public const string ParamGroupId = "groupId";
        public const string ParamNewRooms = "newRooms";
        public const string ParamPlayerId = "playerId";
        public const string ParamBuddy = "buddy";
        public const string ParamBuddyList = "buddyList";
        public const string ParamMyVariables = "myVariables";
        public const string ParamIsItMe = "isItMe";
        public const string ParamInvitation = "invitation";
        public const string ParamInvitee = "invitee";
        public const string ParamReply = "reply";
        public const string ParamLagValue = "lagValue";
        public const string ParamUserCount = "uCount";
        public const string ParamSpectatorCount = "sCount";
        public const string ParamAddedItems = "addedItems";
        public const string ParamRemovedItems = "removedItems";
        public const string ParamAddedUsers = "addedUsers";
        public const string ParamRemovedUsers = "removedUsers";
        public const string ParamMmoItem = "mmoItem";
        public const string ParamErrorMessage = "errorMessage";
        public const string ParamErrorCode = "errorCode";

        // Types of the generic message (action 7).
        const int MessagePublic = 0, MessagePrivate = 1, MessageModerator = 2, MessageAdmin = 3,
            MessageObject = 4, MessageBuddy = 5;
        const int BuddyStateOfflineVolatile = 2;

        readonly Dictionary<int, RequestDelegate> requestHandlers = new Dictionary<int, RequestDelegate>();

        public MpSystemController(MpConnectionClient connectionClient) : base(connectionClient)
        {
            InitRequestHandlers();
        }

        void InitRequestHandlers()
        {
            requestHandlers[T.HandshakeAction] = FnHandshake;
            requestHandlers[T.LoginAction] = FnLogin;
            requestHandlers[T.LogoutAction] = FnLogout;
            requestHandlers[T.JoinRoomAction] = FnJoinRoom;
            requestHandlers[T.CreateRoomAction] = FnCreateRoom;
            requestHandlers[T.GenericMessageAction] = FnGenericMessage;
            requestHandlers[T.ChangeRoomNameAction] = FnChangeRoomName;
            requestHandlers[T.ChangeRoomPasswordAction] = FnChangeRoomFlag5;
            requestHandlers[T.ChangeRoomCapacityAction] = FnChangeRoomCapacity;
            requestHandlers[T.SetRoomVariablesAction] = FnSetRoomVariables;
            requestHandlers[T.SetUserVariablesAction] = FnSetUserVariables;
            requestHandlers[T.SubscribeRoomGroupAction] = FnSubscribeRoomGroup;
            requestHandlers[T.UnsubscribeRoomGroupAction] = FnUnsubscribeRoomGroup;
            requestHandlers[T.SpectatorToPlayerAction] = FnSpectatorToPlayer;
            requestHandlers[T.PlayerToSpectatorAction] = FnPlayerToSpectator;
            requestHandlers[T.InitBuddyListAction] = FnInitBuddyList;
            requestHandlers[T.AddBuddyAction] = FnAddBuddy;
            requestHandlers[T.RemoveBuddyAction] = FnRemoveBuddy;
            requestHandlers[T.BlockBuddyAction] = FnBlockBuddy;
            requestHandlers[T.GoOnlineAction] = FnGoOnline;
            requestHandlers[T.SetBuddyVariablesAction] = FnSetBuddyVariables;
            requestHandlers[T.FindRoomsAction] = FnFindRooms;
            requestHandlers[T.FindUsersAction] = FnFindUsers;
            requestHandlers[T.InviteUserAction] = FnInviteUsers;
            requestHandlers[T.InvitationReplyAction] = FnInvitationReply;
            requestHandlers[T.QuickJoinGameAction] = FnQuickJoinGame;
            requestHandlers[T.PingPongAction] = FnPingPong;
            requestHandlers[T.SetUserPositionAction] = FnSetUserPosition;
            requestHandlers[T.UserEnterRoomAction] = FnUserEnterRoom;
            requestHandlers[T.UserCountChangeAction] = FnUserCountChange;
            requestHandlers[T.UserLostAction] = FnUserLost;
            requestHandlers[T.RoomLostAction] = FnRoomLost;
            requestHandlers[T.UserExitRoomAction] = FnUserExitRoom;
            requestHandlers[T.ClientDisconnectionAction] = FnClientDisconnection;
            requestHandlers[T.ReconnectionFailureAction] = FnReconnectionFailure;
            requestHandlers[T.SetMmoItemVariablesAction] = FnSetMmoItemVariables;
        }

        public override void HandleMessage(IMessage message)
        {
            if (mpClient.Debug)
                log.Info("Message:", RequestTypeName(message.Id), "-", message.ToString());
            RequestDelegate handler;
            if (!requestHandlers.TryGetValue(message.Id, out handler))
            {
                log.Warn("Unknown message id:", message.Id.ToString());
                return;
            }
            lock (mpClient.ModelLock)
                handler(message);
        }

        static string RequestTypeName(int id)
        {
            return Enum.IsDefined(typeof(MpRequestType), id) ? ((MpRequestType)id).ToString() : id.ToString();
        }

        public User GetOrCreateUser(IMpDataArray userObj) { return GetOrCreateUser(userObj, false, null); }
        public User GetOrCreateUser(IMpDataArray userObj, bool addToGlobalManager) { return GetOrCreateUser(userObj, addToGlobalManager, null); }

        public User GetOrCreateUser(IMpDataArray userObj, bool addToGlobalManager, Room room)
        {
            MpGlobalUserManager users = mpClient.UserManager;
            User user = users.GetUserById(userObj.GetInt(0));
            if (user == null)
            {
                user = User.FromMpArray(userObj, room);
                user.UserManager = users;
            }
            else if (room != null)
            {
                user.SetPlayerId(userObj.GetShort(3), room);
                MpVariableSet<MpUserVariable>.Apply(userObj.GetMpArray(4), MpUserVariable.FromMpArray, user.SetVariable);
            }
            if (addToGlobalManager)
                users.AddUser(user);
            return user;
        }

        public void PopulateRoomList(IMpDataArray roomList)
        {
            MpRoomManager rooms = mpClient.RoomManager;
            for (int i = 0; i < roomList.Size(); ++i)
                rooms.ReplaceRoom(Room.FromMpArray(roomList.GetMpArray(i)));
        }

        void Dispatch(string type, Hashtable parameters)
        {
            mpClient.DispatchEvent(new MpEvent(type, parameters));
        }

        void DispatchBuddy(string type, Hashtable parameters)
        {
            mpClient.DispatchEvent(new MpBuddyEvent(type, parameters));
        }

        static bool IsSuccess(IMpDataObject content)
        {
            return content.IsNull(T.ErrorCodeKey);
        }

        // The failure branch shared by every request response.
        Hashtable ErrorParameters(IMpDataObject content)
        {
            short code = content.GetShort(T.ErrorCodeKey);
            var parameters = new Hashtable();
            parameters[ParamErrorMessage] = mpClient.GetErrorMessage(code, content.GetUtfStringArray(T.ErrorParamsKey));
            parameters[ParamErrorCode] = code;
            return parameters;
        }

        void FnHandshake(IMessage msg)
        {
            var parameters = new Hashtable();
            parameters[ParamMessage] = msg.Content;
            var evt = new MpEvent(MpEvent.HANDSHAKE, parameters);
            mpClient.HandleHandshake(evt);
            mpClient.DispatchEvent(evt);
        }

        void FnLogin(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            if (!IsSuccess(content))
            {
                Dispatch(MpEvent.LOGIN_ERROR, ErrorParameters(content));
                return;
            }
            PopulateRoomList(content.GetMpArray(T.ListKey));
            var mySelf = new User(content.GetInt(T.LoginUserIdKey), content.GetUtfString(T.LoginUserNameKey), true);
            mpClient.MySelf = mySelf;
            mySelf.UserManager = mpClient.UserManager;
            mySelf.PrivilegeId = content.GetShort(T.LoginPrivilegeKey);
            mpClient.UserManager.AddUser(mySelf);
            connectionClient.ReconnectionSeconds = content.GetShort(T.LoginReconnectionKey);
            mySelf.PrivilegeId = content.GetShort(T.LoginPrivilegeKey);
            var parameters = new Hashtable();
            parameters[ParamZone] = content.GetUtfString(T.ZoneKey);
            parameters[ParamUser] = mySelf;
            parameters[ParamData] = content.GetMpObject(T.ParamObjectKey);
            var evt = new MpEvent(MpEvent.LOGIN, parameters);
            mpClient.HandleLogin(evt);
            mpClient.DispatchEvent(evt);
        }

        void FnLogout(IMessage msg)
        {
            mpClient.HandleLogout();
            var parameters = new Hashtable();
            parameters[ParamZoneName] = msg.Content.GetUtfString(T.ZoneKey);
            Dispatch(MpEvent.LOGOUT, parameters);
        }

        void FnJoinRoom(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            MpRoomManager rooms = mpClient.RoomManager;
            mpClient.IsJoining = false;
            if (!IsSuccess(content))
            {
                Dispatch(MpEvent.ROOM_JOIN_ERROR, ErrorParameters(content));
                return;
            }
            Room room = Room.FromMpArray(content.GetMpArray(T.RoomKey));
            IMpDataArray userList = content.GetMpArray(T.JoinRoomUserListKey);
            room.RoomManager = rooms;
            room = rooms.ReplaceRoom(room, rooms.ContainsGroup(room.GroupId));
            for (int i = 0; i < userList.Size(); ++i)
            {
                IMpDataArray userObj = userList.GetMpArray(i);
                User user = GetOrCreateUser(userObj, true, room);
                user.SetPlayerId(userObj.GetShort(3), room);
                room.AddUser(user);
            }
            room.IsJoined = true;
            mpClient.LastJoinedRoom = room;
            var parameters = new Hashtable();
            parameters[ParamRoom] = room;
            Dispatch(MpEvent.ROOM_JOIN, parameters);
        }

        void FnCreateRoom(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            if (!IsSuccess(content))
            {
                Dispatch(MpEvent.ROOM_CREATION_ERROR, ErrorParameters(content));
                return;
            }
            MpRoomManager rooms = mpClient.RoomManager;
            Room room = Room.FromMpArray(content.GetMpArray(T.RoomKey));
            room.RoomManager = rooms;
            rooms.AddRoom(room);
            var parameters = new Hashtable();
            parameters[ParamRoom] = room;
            Dispatch(MpEvent.ROOM_ADD, parameters);
        }

        void FnGenericMessage(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            switch (content.GetByte(T.MessageTypeKey))
            {
                case MessagePublic: HandlePublicMessage(content); break;
                case MessagePrivate: HandlePrivateMessage(content); break;
                case MessageModerator: HandleModMessage(content, MpEvent.MODERATOR_MESSAGE); break;
                case MessageAdmin: HandleModMessage(content, MpEvent.ADMIN_MESSAGE); break;
                case MessageObject: HandleObjectMessage(content); break;
                case MessageBuddy: HandleBuddyMessage(content); break;
            }
        }

        void HandlePublicMessage(IMpDataObject content)
        {
            int roomId = content.GetInt(T.RoomKey);
            Room room = mpClient.RoomManager.GetRoomById(roomId);
            if (room == null)
            {
                log.Warn("Unexpected, PublicMessage target room doesn't exist. RoomId:", roomId.ToString());
                return;
            }
            var parameters = new Hashtable();
            parameters[ParamRoom] = room;
            parameters[ParamSender] = mpClient.UserManager.GetUserById(content.GetInt(T.UserKey));
            parameters[ParamMessage] = content.GetUtfString(T.MessageKey);
            parameters[ParamData] = content.GetMpObject(T.ParamObjectKey);
            Dispatch(MpEvent.PUBLIC_MESSAGE, parameters);
        }

        void HandlePrivateMessage(IMpDataObject content)
        {
            int senderId = content.GetInt(T.UserKey);
            User sender = mpClient.UserManager.GetUserById(senderId);
            if (sender == null)
            {
                if (!content.ContainsKey(T.GenericSenderDataKey))
                {
                    log.Warn("Unexpected. Private message has no Sender details!");
                    return;
                }
                sender = User.FromMpArray(content.GetMpArray(T.GenericSenderDataKey));
            }
            var parameters = new Hashtable();
            parameters[ParamSender] = sender;
            parameters[ParamMessage] = content.GetUtfString(T.MessageKey);
            parameters[ParamData] = content.GetMpObject(T.ParamObjectKey);
            Dispatch(MpEvent.PRIVATE_MESSAGE, parameters);
        }

        void HandleModMessage(IMpDataObject content, string type)
        {
            var parameters = new Hashtable();
            parameters[ParamSender] = User.FromMpArray(content.GetMpArray(T.GenericSenderDataKey));
            parameters[ParamMessage] = content.GetUtfString(T.MessageKey);
            parameters[ParamData] = content.GetMpObject(T.ParamObjectKey);
            Dispatch(type, parameters);
        }

        void HandleObjectMessage(IMpDataObject content)
        {
            var parameters = new Hashtable();
            parameters[ParamSender] = mpClient.UserManager.GetUserById(content.GetInt(T.UserKey));
            parameters[ParamMessage] = content.GetMpObject(T.ParamObjectKey);
            Dispatch(MpEvent.OBJECT_MESSAGE, parameters);
        }

        void HandleBuddyMessage(IMpDataObject content)
        {
            int senderId = content.GetInt(T.UserKey);
            var parameters = new Hashtable();
            parameters[ParamIsItMe] = mpClient.MySelf != null && mpClient.MySelf.Id == senderId;
            parameters[ParamBuddy] = mpClient.BuddyManager.GetBuddyById(senderId);
            parameters[ParamMessage] = content.GetUtfString(T.MessageKey);
            parameters[ParamData] = content.GetMpObject(T.ParamObjectKey);
            DispatchBuddy(MpBuddyEvent.BUDDY_MESSAGE, parameters);
        }

        // Actions 8, 9 and 19: a change to a known room, or a warning.
        void ChangeRoom(IMessage msg, string type, string errorType, string missingText, Action<Room, Hashtable> change)
        {
            IMpDataObject content = msg.Content;
            if (!IsSuccess(content))
            {
                Dispatch(errorType, ErrorParameters(content));
                return;
            }
            int roomId = content.GetInt(T.RoomKey);
            Room room = mpClient.RoomManager.GetRoomById(roomId);
            if (room == null)
            {
                log.Warn("Room not found, ID:", roomId.ToString(), missingText);
                return;
            }
            var parameters = new Hashtable();
            change(room, parameters);
            parameters[ParamRoom] = room;
            Dispatch(type, parameters);
        }

        void FnChangeRoomName(IMessage msg)
        {
            ChangeRoom(msg, MpEvent.ROOM_NAME_CHANGE, MpEvent.ROOM_NAME_CHANGE_ERROR, ", Room name change failed.",
                (room, parameters) =>
                {
                    parameters[ParamOldName] = room.Name;
                    mpClient.RoomManager.ChangeRoomName(room, msg.Content.GetUtfString(T.NameKey));
                });
        }

        void FnChangeRoomFlag5(IMessage msg)
        {
            ChangeRoom(msg, MpEvent.ROOM_FLAG5_CHANGE, MpEvent.ROOM_FLAG5_CHANGE_ERROR, ", Room flag change failed.",
                (room, parameters) => mpClient.RoomManager.ChangeRoomFlag5(room, msg.Content.GetBool(T.RoomPasswordFlagKey)));
        }

        void FnChangeRoomCapacity(IMessage msg)
        {
            ChangeRoom(msg, MpEvent.ROOM_CAPACITY_CHANGE, MpEvent.ROOM_CAPACITY_CHANGE_ERROR, ", Room capacity change failed.",
                (room, parameters) => mpClient.RoomManager.ChangeRoomCapacity(room,
                    msg.Content.GetInt(T.UserKey), msg.Content.GetInt(T.SpectatorCapacityKey)));
        }

        void FnSetRoomVariables(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            int roomId = content.GetInt(T.RoomKey);
            Room room = mpClient.RoomManager.GetRoomById(roomId);
            if (room == null)
            {
                log.Warn("RoomVariablesUpdate, unknown Room id =", roomId.ToString());
                return;
            }
            List<string> changed = MpVariableSet<MpRoomVariable>.Apply(content.GetMpArray(T.VariableListKey),
                MpRoomVariable.FromMpArray, room.SetVariable);
            var parameters = new Hashtable();
            parameters[ParamChangedVars] = changed;
            parameters[ParamRoom] = room;
            Dispatch(MpEvent.ROOM_VARIABLES_UPDATE, parameters);
        }

        void FnSetUserVariables(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            int userId = content.GetInt(T.UserKey);
            User user = mpClient.UserManager.GetUserById(userId);
            if (user == null)
            {
                log.Warn("UserVariablesUpdate: unknown user id =", userId.ToString());
                return;
            }
            List<string> changed = MpVariableSet<MpUserVariable>.Apply(content.GetMpArray(T.VariableListKey),
                MpUserVariable.FromMpArray, user.SetVariable);
            var parameters = new Hashtable();
            parameters[ParamChangedVars] = changed;
            parameters[ParamUser] = user;
            Dispatch(MpEvent.USER_VARIABLES_UPDATE, parameters);
        }

        void FnSubscribeRoomGroup(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            if (!IsSuccess(content))
            {
                Dispatch(MpEvent.ROOM_GROUP_SUBSCRIBE_ERROR, ErrorParameters(content));
                return;
            }
            string groupId = content.GetUtfString(T.GroupKey);
            IMpDataArray roomList = content.GetMpArray(T.ListKey);
            MpRoomManager rooms = mpClient.RoomManager;
            if (rooms.ContainsGroup(groupId))
                log.Warn("SubscribeGroup Error. Group:", groupId, "already subscribed!");
            PopulateRoomList(roomList);
            var parameters = new Hashtable();
            parameters[ParamGroupId] = groupId;
            parameters[ParamNewRooms] = rooms.GetRoomListFromGroup(groupId);
            Dispatch(MpEvent.ROOM_GROUP_SUBSCRIBE, parameters);
        }

        void FnUnsubscribeRoomGroup(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            if (!IsSuccess(content))
            {
                Dispatch(MpEvent.ROOM_GROUP_UNSUBSCRIBE_ERROR, ErrorParameters(content));
                return;
            }
            string groupId = content.GetUtfString(T.GroupKey);
            MpRoomManager rooms = mpClient.RoomManager;
            if (!rooms.ContainsGroup(groupId))
                log.Warn("UnsubscribeGroup Error. Group:", groupId, "is not subscribed!");
            rooms.RemoveGroup(groupId);
            var parameters = new Hashtable();
            parameters[ParamGroupId] = groupId;
            Dispatch(MpEvent.ROOM_GROUP_UNSUBSCRIBE, parameters);
        }

        // Actions 17 and 18: a user becomes player or spectator in a room.
        void SwitchUser(IMessage msg, string type, string errorType, bool toPlayer)
        {
            IMpDataObject content = msg.Content;
            if (!IsSuccess(content))
            {
                Dispatch(errorType, ErrorParameters(content));
                return;
            }
            int roomId = content.GetInt(T.RoomKey);
            int userId = content.GetInt(T.UserKey);
            int playerId = toPlayer ? content.GetShort(T.ParamObjectKey) : -1;
            Room room = mpClient.RoomManager.GetRoomById(roomId);
            User user = mpClient.UserManager.GetUserById(userId);
            if (room == null)
            {
                log.Warn("Room not found, ID:", roomId.ToString(), ", user switch failed.");
                return;
            }
            if (user == null)
            {
                log.Warn("User not found, ID:", userId.ToString(), ", user switch failed.");
                return;
            }
            if (!user.IsJoinedInRoom(room))
            {
                log.Warn("User:", user.ToString(), "not joined in Room:", room.ToString(), ", user switch failed.");
                return;
            }
            user.SetPlayerId(playerId, room);
            var parameters = new Hashtable();
            parameters[ParamRoom] = room;
            parameters[ParamUser] = user;
            if (toPlayer)
                parameters[ParamPlayerId] = playerId;
            Dispatch(type, parameters);
        }

        void FnSpectatorToPlayer(IMessage msg)
        {
            SwitchUser(msg, MpEvent.USER_TO_PLAYER, MpEvent.USER_TO_PLAYER_ERROR, true);
        }

        void FnPlayerToSpectator(IMessage msg)
        {
            SwitchUser(msg, MpEvent.USER_TO_SPECTATOR, MpEvent.USER_TO_SPECTATOR_ERROR, false);
        }

        // Runs a buddy response's success branch, or raises BUDDY_ERROR.
        bool BuddySuccess(IMpDataObject content)
        {
            if (IsSuccess(content))
                return true;
            DispatchBuddy(MpBuddyEvent.BUDDY_ERROR, ErrorParameters(content));
            return false;
        }

        void FnInitBuddyList(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            if (!BuddySuccess(content))
                return;
            IMpDataArray buddyList = content.GetMpArray(T.BuddyListKey);
            IMpDataArray myVars = content.GetMpArray(T.MaxVariablesKey);
            string[] states = content.GetUtfStringArray(T.BuddyStateKey);
            MpBuddyManager buddies = mpClient.BuddyManager;
            buddies.ClearAll();
            for (int i = 0; i < buddyList.Size(); ++i)
                buddies.AddBuddy(MpBuddy.FromMpArray(buddyList.GetMpArray(i)));
            if (states != null)
                buddies.BuddyStates = new List<string>(states);
            var myVariables = new List<MpBuddyVariable>();
            MpVariableSet<MpBuddyVariable>.Apply(myVars, MpBuddyVariable.FromMpArray, myVariables.Add);
            buddies.SetMyVariables(myVariables);
            buddies.IsInited = true;
            var parameters = new Hashtable();
            parameters[ParamBuddyList] = buddies.GetBuddyList();
            parameters[ParamMyVariables] = buddies.GetMyVariables();
            DispatchBuddy(MpBuddyEvent.BUDDY_LIST_INIT, parameters);
        }

        void FnAddBuddy(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            if (!BuddySuccess(content))
                return;
            MpBuddy buddy = MpBuddy.FromMpArray(content.GetMpArray(T.AddBuddyKey));
            mpClient.BuddyManager.AddBuddy(buddy);
            var parameters = new Hashtable();
            parameters[ParamBuddy] = buddy;
            DispatchBuddy(MpBuddyEvent.BUDDY_ADD, parameters);
        }

        void FnRemoveBuddy(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            if (!BuddySuccess(content))
                return;
            string name = content.GetUtfString(T.BuddyNameKey);
            MpBuddy buddy = mpClient.BuddyManager.RemoveBuddyByName(name);
            if (buddy == null)
            {
                log.Warn("RemoveBuddy failed, buddy not found:", name);
                return;
            }
            var parameters = new Hashtable();
            parameters[ParamBuddy] = buddy;
            DispatchBuddy(MpBuddyEvent.BUDDY_REMOVE, parameters);
        }

        void FnBlockBuddy(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            if (!BuddySuccess(content))
                return;
            string name = content.GetUtfString(T.BuddyNameKey);
            MpBuddy buddy = mpClient.BuddyManager.GetBuddyByName(name);
            if (buddy == null)
            {
                log.Warn("BlockBuddy failed, buddy not found:", name, ", in local BuddyList");
                return;
            }
            buddy.IsFlagged = content.GetBool(T.BuddyStateKey);
            var parameters = new Hashtable();
            parameters[ParamBuddy] = buddy;
            DispatchBuddy(MpBuddyEvent.BUDDY_FLAG_CHANGE, parameters);
        }

        bool IsMyName(string name)
        {
            return mpClient.MySelf != null && mpClient.MySelf.Name == name;
        }

        void FnGoOnline(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            if (!BuddySuccess(content))
                return;
            MpBuddyManager buddies = mpClient.BuddyManager;
            string name = content.GetUtfString(T.BuddyNameKey);
            MpBuddy buddy = buddies.GetBuddyByName(name);
            bool isItMe = IsMyName(name);
            byte state = content.GetByte(T.BuddyOnlineStateKey);
            bool online = state == 0;
            bool fire = true;
            if (isItMe)
            {
                if (buddies.GetMyOnlineState() != online)
                {
                    log.Warn("Unexpected: MyOnlineState is not in synch with the server. Resynching:", online.ToString());
                    buddies.SetMyOnlineState(online);
                }
            }
            else
            {
                if (buddy == null)
                {
                    log.Warn("GoOnline error, buddy not found:", name, ", in local BuddyList.");
                    return;
                }
                buddy.Id = content.GetInt(T.BuddyIdKey);
                buddy.SetVariable(new MpBuddyVariable(MpReservedBuddyVariables.OnlineVariableName, online));
                if (state == BuddyStateOfflineVolatile)
                    buddy.ClearVolatileVariables();
                fire = buddies.GetMyOnlineState();
            }
            if (!fire)
                return;
            var parameters = new Hashtable();
            parameters[ParamBuddy] = isItMe ? null : buddy;
            parameters[ParamIsItMe] = isItMe;
            DispatchBuddy(MpBuddyEvent.BUDDY_ONLINE_STATE_UPDATE, parameters);
        }

        void FnSetBuddyVariables(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            if (!BuddySuccess(content))
                return;
            MpBuddyManager buddies = mpClient.BuddyManager;
            string name = content.GetUtfString(T.BuddyNameKey);
            IMpDataArray vars = content.GetMpArray(T.BuddyVariablesKey);
            MpBuddy buddy = buddies.GetBuddyByName(name);
            bool isItMe = IsMyName(name);
            var variables = new List<MpBuddyVariable>();
            List<string> changed = MpVariableSet<MpBuddyVariable>.Apply(vars, MpBuddyVariable.FromMpArray, variables.Add);
            bool fire = true;
            if (isItMe)
                buddies.SetMyVariables(variables);
            else if (buddy == null)
            {
                log.Warn("Unexpected. Target of BuddyVariables update not found:", name);
                return;
            }
            else
            {
                buddy.SetVariables(variables);
                fire = buddies.GetMyOnlineState();
            }
            if (!fire)
                return;
            var parameters = new Hashtable();
            parameters[ParamIsItMe] = isItMe;
            parameters[ParamChangedVars] = changed;
            parameters[ParamBuddy] = buddy;
            DispatchBuddy(MpBuddyEvent.BUDDY_VARIABLES_UPDATE, parameters);
        }

        void FnFindRooms(IMessage msg)
        {
            IMpDataArray list = msg.Content.GetMpArray(T.FindRoomsListKey);
            var found = new List<Room>();
            for (int i = 0; i < list.Size(); ++i)
            {
                Room room = Room.FromMpArray(list.GetMpArray(i));
                Room known = mpClient.RoomManager.GetRoomById(room.Id);
                if (known != null)
                    room.IsJoined = known.IsJoined;
                found.Add(room);
            }
            var parameters = new Hashtable();
            parameters[ParamRooms] = found;
            Dispatch(MpEvent.ROOM_FIND_RESULT, parameters);
        }

        void FnFindUsers(IMessage msg)
        {
            IMpDataArray list = msg.Content.GetMpArray(T.FindUsersListKey);
            User mySelf = mpClient.MySelf;
            var found = new List<User>();
            for (int i = 0; i < list.Size(); ++i)
            {
                User user = User.FromMpArray(list.GetMpArray(i));
                found.Add(mySelf != null && user.Id == mySelf.Id ? mySelf : user);
            }
            var parameters = new Hashtable();
            parameters[ParamUsers] = found;
            Dispatch(MpEvent.USER_FIND_RESULT, parameters);
        }

        // The other side of an invitation: a known user by id, or one built from its array.
        User InvitationPeer(IMpDataObject content)
        {
            if (content.ContainsKey(T.UserKey))
                return mpClient.UserManager.GetUserById(content.GetInt(T.UserKey));
            return User.FromMpArray(content.GetMpArray(T.InvitationUserKey));
        }

        void FnInviteUsers(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            User inviter = InvitationPeer(content);
            var invitation = new MpInvitation(inviter, mpClient.MySelf, content.GetShort(T.MessageTypeKey),
                content.GetMpObject(T.ParamObjectKey));
            invitation.Id = content.GetInt(T.IdKey);
            var parameters = new Hashtable();
            parameters[ParamInvitation] = invitation;
            Dispatch(MpEvent.INVITATION, parameters);
        }

        void FnInvitationReply(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            if (!IsSuccess(content))
            {
                Dispatch(MpEvent.INVITATION_REPLY_ERROR, ErrorParameters(content));
                return;
            }
            var parameters = new Hashtable();
            parameters[ParamInvitee] = InvitationPeer(content);
            parameters[ParamReply] = content.GetByte(T.RoomKey);
            parameters[ParamData] = content.GetMpObject(T.ParamObjectKey);
            Dispatch(MpEvent.INVITATION_REPLY, parameters);
        }

        void FnQuickJoinGame(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            if (content.ContainsKey(T.ErrorCodeKey))
                Dispatch(MpEvent.ROOM_JOIN_ERROR, ErrorParameters(content));
        }

        void FnPingPong(IMessage msg)
        {
            var parameters = new Hashtable();
            parameters[ParamLagValue] = mpClient.OnPingPong();
            Dispatch(MpEvent.PING_PONG, parameters);
        }

        void FnSetUserPosition(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            Room room = mpClient.RoomManager.GetRoomById(content.GetInt(T.RoomKey));
            int[] removedUserIds = content.GetIntArray(T.AreaRemovedUsersKey);
            IMpDataArray addedUsers = content.GetMpArray(T.AreaAddedUsersKey);
            int[] removedItemIds = content.GetIntArray(T.AreaRemovedItemsKey);
            IMpDataArray addedItems = content.GetMpArray(T.AreaAddedItemsKey);
            if (room == null)
                return;
            var removedUsers = new List<User>();
            var addedUserList = new List<User>();
            var removedItemList = new List<IMMOItem>();
            var addedItemList = new List<IMMOItem>();
            foreach (int userId in removedUserIds)
            {
                User user = room.GetUserById(userId);
                if (user == null)
                    continue;
                room.RemoveUser(user);
                removedUsers.Add(user);
            }
            for (int i = 0; i < addedUsers.Size(); ++i)
            {
                IMpDataArray userObj = addedUsers.GetMpArray(i);
                User user = GetOrCreateUser(userObj, true, room);
                addedUserList.Add(user);
                room.AddUser(user);
                if (userObj.Size() > 5)
                    user.AreaEntryPoint = MpVec3D.FromArray(userObj.GetElementAt(5));
            }
            var mmoRoom = room as MpMmoRoom;
            foreach (int itemId in removedItemIds)
            {
                if (!MmoRoomFor(mmoRoom, room).HoldsItem(itemId))
                    continue;
                IMMOItem item = mmoRoom.GetMmoItem(itemId);
                mmoRoom.RemoveItem(itemId);
                removedItemList.Add(item);
            }
            for (int i = 0; i < addedItems.Size(); ++i)
            {
                IMpDataArray itemObj = addedItems.GetMpArray(i);
                MpMmoItem item = MpMmoItem.FromMpArray(itemObj);
                addedItemList.Add(item);
                MmoRoomFor(mmoRoom, room).AddMmoItem(item);
                if (itemObj.Size() > 2)
                    item.AreaEntryPoint = MpVec3D.FromArray(itemObj.GetElementAt(2));
            }
            var parameters = new Hashtable();
            parameters[ParamAddedItems] = addedItemList;
            parameters[ParamRemovedItems] = removedItemList;
            parameters[ParamRemovedUsers] = removedUsers;
            parameters[ParamAddedUsers] = addedUserList;
            parameters[ParamRoom] = mmoRoom;
            Dispatch(MpEvent.PROXIMITY_LIST_UPDATE, parameters);
        }

        // Item changes need an MMO room; any other room fails the message.
        static MpMmoRoom MmoRoomFor(MpMmoRoom mmoRoom, Room room)
        {
            if (mmoRoom == null)
                throw new Exceptions.MpError("Area-of-interest item update for a room that is not an MMO room: " + room);
            return mmoRoom;
        }

        void FnUserEnterRoom(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            Room room = mpClient.RoomManager.GetRoomById(content.GetInt(RoomIdKey));
            if (room == null)
                return;
            User user = GetOrCreateUser(content.GetMpArray(UserIdKey), true, room);
            room.AddUser(user);
            var parameters = new Hashtable();
            parameters[ParamUser] = user;
            parameters[ParamRoom] = room;
            Dispatch(MpEvent.USER_ENTER_ROOM, parameters);
        }

        void FnUserCountChange(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            Room room = mpClient.RoomManager.GetRoomById(content.GetInt(RoomIdKey));
            if (room == null)
                return;
            int userCount = content.GetShort(UserCountKey);
            int specCount = content.ContainsKey(SpectatorCountKey) ? content.GetShort(SpectatorCountKey) : 0;
            room.UserCount = userCount;
            room.SpectatorCount = specCount;
            var parameters = new Hashtable();
            parameters[ParamRoom] = room;
            parameters[ParamUserCount] = userCount;
            parameters[ParamSpectatorCount] = specCount;
            Dispatch(MpEvent.USER_COUNT_CHANGE, parameters);
        }

        void FnUserLost(IMessage msg)
        {
            User user = mpClient.UserManager.GetUserById(msg.Content.GetInt(UserIdKey));
            if (user == null)
                return;
            List<Room> rooms = mpClient.RoomManager.GetUserRooms(user);
            mpClient.RoomManager.RemoveUser(user);
            mpClient.UserManager.RemoveUser(user);
            foreach (Room room in rooms)
            {
                var parameters = new Hashtable();
                parameters[ParamUser] = user;
                parameters[ParamRoom] = room;
                Dispatch(MpEvent.USER_EXIT_ROOM, parameters);
            }
        }

        void FnRoomLost(IMessage msg)
        {
            Room room = mpClient.RoomManager.GetRoomById(msg.Content.GetInt(RoomIdKey));
            if (room == null)
                return;
            mpClient.RoomManager.RemoveRoom(room);
            foreach (User user in room.UserList)
                mpClient.UserManager.RemoveUser(user);
            var parameters = new Hashtable();
            parameters[ParamRoom] = room;
            Dispatch(MpEvent.ROOM_REMOVE, parameters);
        }

        void FnUserExitRoom(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            Room room = mpClient.RoomManager.GetRoomById(content.GetInt(RoomIdKey));
            User user = mpClient.UserManager.GetUserById(content.GetInt(UserIdKey));
            if (room == null || user == null)
            {
                log.Debug("User exit: room or user unknown. Room:", Text(room), ", User:", Text(user));
                return;
            }
            room.RemoveUser(user);
            mpClient.UserManager.RemoveUser(user);
            if (user.IsItMe && room.IsJoined)
            {
                room.IsJoined = false;
                if (mpClient.GetJoinedRooms().Count == 0)
                    mpClient.LastJoinedRoom = null;
                if (!room.IsManaged)
                    mpClient.RoomManager.RemoveRoom(room);
            }
            var parameters = new Hashtable();
            parameters[ParamUser] = user;
            parameters[ParamRoom] = room;
            Dispatch(MpEvent.USER_EXIT_ROOM, parameters);
        }

        static string Text(object value) { return value == null ? BaseEvent.NullMarker : value.ToString(); }

        void FnClientDisconnection(IMessage msg)
        {
            int reason = msg.Content.GetByte(DisconnectionReasonKey);
            mpClient.HandleClientDisconnection(mpClient.GetDisconnectionReason(reason));
        }

        void FnReconnectionFailure(IMessage msg)
        {
            mpClient.HandleReconnectionFailure();
        }

        void FnSetMmoItemVariables(IMessage msg)
        {
            IMpDataObject content = msg.Content;
            int roomId = content.GetInt(T.RoomKey);
            int itemId = content.GetInt(T.IdKey);
            IMpDataArray vars = content.GetMpArray(T.PositionKey);
            var room = mpClient.GetRoomById(roomId) as MpMmoRoom;
            if (room == null || !room.HoldsItem(itemId))
                return;
            IMMOItem item = room.GetMmoItem(itemId);
            List<string> changed = MpVariableSet<MpMmoItemVariable>.Apply(vars, MpMmoItemVariable.FromMpArray, item.SetVariable);
            var parameters = new Hashtable();
            parameters[ParamChangedVars] = changed;
            parameters[ParamMmoItem] = item;
            parameters[ParamRoom] = room;
            Dispatch(MpEvent.MMO_ITEM_VARIABLES_UPDATE, parameters);
        }
    }
}
