// The texts and numbers of the protocol that client and server must share:
// transport keys, class-object keys, tunnel commands and limits. The test peers
// read this file too, so every entry stays a one-line constant.
namespace Mpx.Core
{
    public static class MpProtocolTable
    {
        // Transport object of every frame payload.
        public const string ControllerIdKey = "c";
        public const string ActionIdKey = "a";
        public const string UserIdKey = "u";
        public const string PacketIdKey = "i";
        public const string ParametersKey = "p";

        // Extension answers: the room the answer comes from.
        public const string ExtensionRoomKey = "r";

        // Class-object form.
        public const string ClassMarkerKey = "$C";
        public const string ClassFieldsKey = "$F";
        public const string FieldNameKey = "N";
        public const string FieldValueKey = "V";

        // Request keys whose values are never logged in the clear.
        public const string SessionTokenKey = "tk";
        public const string LoginPasswordKey = "pw";
        public const string LoginParamsKey = "lp";
        public const string MaskedValue = "********";

        // HTTP tunnel: commands, null marker, request parameter and path.
        public const string TunnelConnectCommand = "connect";
        public const string TunnelPollCommand = "poll";
        public const string TunnelDataCommand = "data";
        public const string TunnelErrorCommand = "error";
        public const string TunnelNullMarker = "null";
        public const string TunnelParameterName = "mpHttp";
        public const string TunnelPath = "/mp/tunnel";

        // UDP channel: the key of the initialisation request and its answer.
        public const string UdpHandshakeKey = "h";

        // Ports used when none is given.
        public const int DefaultTcpPort = 9339;
        public const int DefaultTunnelPort = 8080;

        // Controllers.
        public const int SystemControllerId = 0;
        public const int ExtensionControllerId = 1;

        // Deepest container nesting the decoder accepts.
        public const int MaxNestingDepth = 100;

        // Request and reply keys. A literal shared by several requests has one
        // entry here; keys used by one request kind only carry its name.
        public const string ErrorCodeKey = "ec";
        public const string ErrorParamsKey = "ep";
        public const string RoomKey = "r";
        public const string ParamObjectKey = "p";
        public const string CommandKey = "c";
        public const string IdKey = "i";
        public const string UserKey = "u";
        public const string MessageKey = "m";
        public const string MessageTypeKey = "t";
        public const string BuddyNameKey = "bn";
        public const string BuddyStateKey = "bs";
        public const string NameKey = "n";
        public const string GroupKey = "g";
        public const string ListKey = "l";
        public const string DelayKey = "d";
        public const string ExpressionKey = "e";
        public const string LimitKey = "lm";
        public const string SizeKey = "s";
        public const string VariableListKey = "vl";
        public const string ZoneKey = "zn";
        public const string PositionKey = "po";
        public const string MaxVariablesKey = "mv";

        // Keys of one request kind or of its reply.
        public const string LoginUserIdKey = "id";
        public const string LoginUserNameKey = "un";
        public const string LoginPrivilegeKey = "pi";
        public const string LoginReconnectionKey = "rs";
        public const string JoinRoomUserListKey = "ul";
        public const string GenericSenderDataKey = "sd";
        public const string RoomPasswordFlagKey = "pf";
        public const string SpectatorCapacityKey = "sc";
        public const string BuddyListKey = "bl";
        public const string AddBuddyKey = "bd";
        public const string BuddyIdKey = "bi";
        public const string BuddyOnlineStateKey = "os";
        public const string BuddyVariablesKey = "bv";
        public const string FindRoomsListKey = "fr";
        public const string FindUsersListKey = "fu";
        public const string InvitationUserKey = "ua";
        public const string AreaRemovedUsersKey = "ru";
        public const string AreaAddedUsersKey = "au";
        public const string AreaRemovedItemsKey = "ri";
        public const string AreaAddedItemsKey = "ai";
        public const string MmoItemIdKey = "ii";

        // Keys of the system controller's notifications.
        public const string NoticeRoomIdKey = "r";
        public const string NoticeUserIdKey = "u";
        public const string NoticeUserCountKey = "uc";
        public const string NoticeSpectatorCountKey = "sc";
        public const string NoticeDisconnectionReasonKey = "dr";

        // Reserved variable names and the buddy offline prefix.
        public const string BuddyOnlineVariableName = "$O";
        public const string BuddyStateVariableName = "$S";
        public const string BuddyNicknameVariableName = "$N";
        public const string BuddyOfflinePrefix = "$";
        public const string ReservedRoomVariableName = "$rv";

        public static readonly string[] SensitiveKeys = { SessionTokenKey, LoginPasswordKey, LoginParamsKey };
    }
}
