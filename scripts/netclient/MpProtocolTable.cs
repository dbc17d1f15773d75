// The texts and numbers of the protocol that client and server must share:
// transport keys, class-object keys, action ids, tunnel commands and limits. The test peers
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

        // Action ids of the system controller: requests and their replies.
        public const int HandshakeAction = 0;
        public const int LoginAction = 1;
        public const int LogoutAction = 2;
        public const int JoinRoomAction = 4;
        public const int CreateRoomAction = 6;
        public const int GenericMessageAction = 7;
        public const int ChangeRoomNameAction = 8;
        public const int ChangeRoomPasswordAction = 9;
        public const int SetRoomVariablesAction = 11;
        public const int SetUserVariablesAction = 12;
        public const int CallExtensionAction = 13;
        public const int LeaveRoomAction = 14;
        public const int SubscribeRoomGroupAction = 15;
        public const int UnsubscribeRoomGroupAction = 16;
        public const int SpectatorToPlayerAction = 17;
        public const int PlayerToSpectatorAction = 18;
        public const int ChangeRoomCapacityAction = 19;
        public const int KickUserAction = 24;
        public const int BanUserAction = 25;
        public const int ManualDisconnectionAction = 26;
        public const int FindRoomsAction = 27;
        public const int FindUsersAction = 28;
        public const int PingPongAction = 29;
        public const int SetUserPositionAction = 30;
        public const int InitBuddyListAction = 200;
        public const int AddBuddyAction = 201;
        public const int BlockBuddyAction = 202;
        public const int RemoveBuddyAction = 203;
        public const int SetBuddyVariablesAction = 204;
        public const int GoOnlineAction = 205;
        public const int InviteUserAction = 300;
        public const int InvitationReplyAction = 301;
        public const int CreateGameAction = 302;
        public const int QuickJoinGameAction = 303;
        // Action ids of the system controller's notifications.
        public const int UserEnterRoomAction = 1000;
        public const int UserCountChangeAction = 1001;
        public const int UserLostAction = 1002;
        public const int RoomLostAction = 1003;
        public const int UserExitRoomAction = 1004;
        public const int ClientDisconnectionAction = 1005;
        public const int ReconnectionFailureAction = 1006;
        public const int SetMmoItemVariablesAction = 1007;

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
        public const string HandshakeApiVersionKey = "api";
        public const string HandshakeClientDetailsKey = "cl";
        public const string HandshakeReconnectionTokenKey = "rt";
        public const string HandshakeProtocolFlagKey = "bin";
        public const string HandshakeCompressionKey = "ct";
        public const string LoginUserIdKey = "id";
        public const string LoginUserNameKey = "un";
        public const string LoginPrivilegeKey = "pi";
        public const string LoginReconnectionKey = "rs";
        public const string JoinRoomUserListKey = "ul";
        public const string JoinRoomSpectatorKey = "sp";
        public const string CreateRoomIsGameKey = "ig";
        public const string CreateRoomMaxSpectatorsKey = "ms";
        public const string CreateRoomVariablesKey = "rv";
        public const string CreateRoomPermissionsKey = "pm";
        public const string CreateRoomEventsKey = "ev";
        public const string CreateRoomExtensionIdKey = "xn";
        public const string CreateRoomExtensionClassKey = "xc";
        public const string CreateRoomExtensionPropertiesKey = "xp";
        public const string CreateRoomAutoJoinKey = "aj";
        public const string CreateRoomLeaveKey = "rl";
        public const string CreateRoomAoiKey = "aoi";
        public const string CreateRoomLowerLimitKey = "lol";
        public const string CreateRoomHigherLimitKey = "hil";
        public const string CreateRoomLimboKey = "lb";
        public const string CreateRoomProximityKey = "pu";
        public const string CreateRoomEntryPointKey = "sep";
        public const string GenericRecipientKey = "rc";
        public const string GenericRecipientModeKey = "rm";
        public const string GenericSenderDataKey = "sd";
        public const string BanModeKey = "bm";
        public const string BanDurationKey = "dh";
        public const string RoomPasswordFlagKey = "pf";
        public const string SpectatorCapacityKey = "sc";
        public const string BuddyListKey = "bl";
        public const string AddBuddyKey = "bd";
        public const string BuddyIdKey = "bi";
        public const string BuddyOnlineStateKey = "os";
        public const string BuddyVariablesKey = "bv";
        public const string CreateGamePublicKey = "gp";
        public const string CreateGameMinPlayersKey = "mp";
        public const string CreateGameInvitedPlayersKey = "ip";
        public const string CreateGameSearchableRoomsKey = "sr";
        public const string CreateGamePlayerExpressionKey = "fpe";
        public const string CreateGameSpectatorExpressionKey = "fse";
        public const string CreateGameExpiryKey = "ie";
        public const string CreateGameLeaveLastKey = "ll";
        public const string CreateGameNotifyKey = "ns";
        public const string CreateGameInvitationParamsKey = "ipa";
        public const string InvitedUsersKey = "iu";
        public const string InvitationUserKey = "ua";
        public const string QuickJoinGroupListKey = "gl";
        public const string QuickJoinLeaveKey = "lv";
        public const string FindRoomsListKey = "fr";
        public const string FindUsersListKey = "fu";
        // The area update shares three of its keys with other requests.
        public const string AreaRemovedUsersKey = "ru";
        public const string AreaAddedUsersKey = "m";
        public const string AreaRemovedItemsKey = "n";
        public const string AreaAddedItemsKey = "p";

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
