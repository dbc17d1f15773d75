// Event types of the client facade.
using System.Collections;

namespace Mpx.Core
{
    public class MpEvent : BaseEvent
    {
        public static readonly string HANDSHAKE = "handshake";
        public static readonly string UDP_INIT = "udpInit";
        public static readonly string CONNECTION = "connection";
        public static readonly string PING_PONG = "pingPong";
        public static readonly string SOCKET_ERROR = "socketError";
        public static readonly string CONNECTION_LOST = "connectionLost";
        public static readonly string CONNECTION_RETRY = "connectionRetry";
        public static readonly string CONNECTION_RESUME = "connectionResume";
        public static readonly string CONNECTION_ATTEMPT_HTTP = "connectionAttemptHttp";
        public static readonly string CONFIG_LOAD_SUCCESS = "configLoadSuccess";
        public static readonly string CONFIG_LOAD_FAILURE = "configLoadFailure";
        public static readonly string LOGIN = "login";
        public static readonly string LOGIN_ERROR = "loginError";
        public static readonly string LOGOUT = "logout";
        public static readonly string ROOM_ADD = "roomAdd";
        public static readonly string ROOM_REMOVE = "roomRemove";
        public static readonly string ROOM_CREATION_ERROR = "roomCreationError";
        public static readonly string ROOM_JOIN = "roomJoin";
        public static readonly string ROOM_JOIN_ERROR = "roomJoinError";
        public static readonly string USER_ENTER_ROOM = "userEnterRoom";
        public static readonly string USER_EXIT_ROOM = "userExitRoom";
        public static readonly string USER_COUNT_CHANGE = "userCountChange";
        public static readonly string PUBLIC_MESSAGE = "publicMessage";
        public static readonly string PRIVATE_MESSAGE = "privateMessage";
        public static readonly string MODERATOR_MESSAGE = "moderatorMessage";
        public static readonly string ADMIN_MESSAGE = "adminMessage";
        public static readonly string OBJECT_MESSAGE = "objectMessage";
        public static readonly string EXTENSION_RESPONSE = "extensionResponse";
        public static readonly string ROOM_VARIABLES_UPDATE = "roomVariablesUpdate";
        public static readonly string USER_VARIABLES_UPDATE = "userVariablesUpdate";
        public static readonly string ROOM_GROUP_SUBSCRIBE = "roomGroupSubscribe";
        public static readonly string ROOM_GROUP_UNSUBSCRIBE = "roomGroupUnsubscribe";
        public static readonly string ROOM_GROUP_SUBSCRIBE_ERROR = "roomGroupSubscribeError";
        public static readonly string ROOM_GROUP_UNSUBSCRIBE_ERROR = "roomGroupUnsubscribeError";
        public static readonly string USER_TO_PLAYER = "userToPlayer";
        public static readonly string USER_TO_SPECTATOR = "userToSpectator";
        public static readonly string USER_TO_PLAYER_ERROR = "userToPlayerError";
        public static readonly string USER_TO_SPECTATOR_ERROR = "userToSpectatorError";
        public static readonly string ROOM_NAME_CHANGE = "roomNameChange";
        public static readonly string ROOM_NAME_CHANGE_ERROR = "roomNameChangeError";
        public static readonly string ROOM_FLAG5_CHANGE = "roomFlag5Change";
        public static readonly string ROOM_FLAG5_CHANGE_ERROR = "roomFlag5ChangeError";
        public static readonly string ROOM_CAPACITY_CHANGE = "roomCapacityChange";
        public static readonly string ROOM_CAPACITY_CHANGE_ERROR = "roomCapacityChangeError";
        public static readonly string ROOM_FIND_RESULT = "roomFindResult";
        public static readonly string USER_FIND_RESULT = "userFindResult";
        public static readonly string INVITATION = "invitation";
        public static readonly string INVITATION_REPLY = "invitationReply";
        public static readonly string INVITATION_REPLY_ERROR = "invitationReplyError";
        public static readonly string PROXIMITY_LIST_UPDATE = "proximityListUpdate";
        public static readonly string MMO_ITEM_VARIABLES_UPDATE = "mmoItemVariablesUpdate";

        public MpEvent(string type) : base(type) { }
        public MpEvent(string type, Hashtable parameters) : base(type, parameters) { }
    }
}
