// The texts of the game's server protocol and data files that the game and its
// peers must share: request keys, status and boolean texts, separators, the keys
// of secret values, the local file names and the text-table and configuration
// formats. The test peers read this file too, so every entry stays a one-line
// constant.
public static class GameProtocolTable
{
    // Request keys every request carries.
    public const string ModuleKey = "m";
    public const string ActionKey = "a";

    // Booleans travel as one digit; the false text is also the success status,
    // the true text the error status.
    public const string TrueText = "1";
    public const string FalseText = "0";
    public const string SuccessStatus = "0";
    public const string ErrorStatus = "1";
    public const string SendFailedStatus = "2";

    // Joined request values: between a key and its value, and after each pair.
    public const string InnerSeparator = "_";
    public const string OuterSeparator = ",";
    // Before a content or store version, and between the numbers of a version text.
    public const string VersionSeparator = ".";

    // Request keys whose values are masked in every log.
    public const string PasswordKey = "password";
    public const string TokenKey = "token";
    public const string ReceiptKey = "receipt";
    public static readonly string[] SecretKeys = { PasswordKey, TokenKey, ReceiptKey };

    // The session log file in the content folder and the labels of its lines.
    public const string SessionLogFileName = "client.log";
    public const string SessionLogErrorLabel = " [ERROR] ";
    public const string SessionLogWarningLabel = " [WARNING] ";
    public const string SessionLogSeparator = ": ";

    // Text tables: one element per text under the root, with these attributes;
    // the escape in a text attribute stands for a line break.
    public const string TextKeyAttribute = "key";
    public const string TextValueAttribute = "text";
    public const string TextLineBreakEscape = "\\n";
    public const string TextTablePathPrefix = "Texts/";
    public const string TextTablePathSuffix = "_texts";
    public const string ConfigPathSuffix = "_config";
    public const string SharedTextTablePath = "Texts/shared_texts";

    // The application configuration: one element per setting, named by its key,
    // holding the value in this attribute.
    public const string ConfigValueAttribute = "value";
    public const string ConfigKey0 = "Setting0";
    public const string ConfigKey1 = "Setting1";
    public const string ConfigKey2 = "ContentFolder";
    public const string ConfigKey3 = "ResourceDir";
    public const string ConfigKey4 = "Setting4";
    public const string ConfigKey5 = "Setting5";
    public const string ConfigKey6 = "Setting6";
    public const string ConfigKey7 = "Setting7";
    public const string ConfigKey8 = "Setting8";
    public const string ConfigKey9 = "Setting9";
    public const string ConfigKey10 = "ResourceVersion";
    public const string ConfigKey11 = "Setting11";
    public const string ConfigKey12 = "Setting12";
    public const string ConfigKey13 = "Setting13";
    public const string ConfigKey14 = "ContentSubFolder";
    public const string ConfigKey15 = "Setting15";
    public const string ConfigKey16 = "PricePrefix";
    public const string ConfigKey17 = "Setting17";
    public const string ConfigKey18 = "Channel";
    public const string ConfigKey19 = "Setting19";
    public const string ConfigKey20 = "Version";
    public const string ConfigKey21 = "ConfigNumber";
    public const string ConfigKey22 = "Setting22";
    public const string ConfigKey23 = "Setting23";
    public const string ConfigKey24 = "Setting24";
    public const string ConfigKey25 = "Setting25";
    // Content sub-folder codes, in the order of their numbers 1, 3, 2, 4, 5, 7, 8.
    public const string SubFolderCode0 = "cn";
    public const string SubFolderCode1 = "tw";
    public const string SubFolderCode2 = "en";
    public const string SubFolderCode3 = "jp";
    public const string SubFolderCode4 = "kr";
    public const string SubFolderCode5 = "th";
    public const string SubFolderCode6 = "vn";

    // Keys of the request record's parameter object and of every reply.
    public const string RequestIdKey = "rid";
    public const string StatusKey = "st";
    public const string DetailKey = "sd";
    public const string ServerTimeKey = "stime";
    public const string ReasonKey = "reason";
    public const string UserEntryKey = "user";
    public const string NoStatusText = "--";
    // Server-status texts in the status entry: a notice, two refusals, a reset and a network error.
    public const string ServerStatus1 = "notice";
    public const string ServerStatus2 = "busy";
    public const string ServerStatus3 = "closed";
    public const string ServerStatus4 = "relog";
    public const string ServerStatus5 = "neterr";
    // Re-send status texts: the server asks for the same request again.
    public const string ResendStatus1 = "rs1";
    public const string ResendStatus2 = "rs2";

    // The HTTP channel's own request keys and its get marker (the send-failed text).
    public const string RetryCountKey = "retries";
    public const string MaxRetryKey = "maxRetryCount";
    public const string MethodKey = "requestType";
    public const string AddressKey = "url";
    public const string GetMarker = "2";
    // The session's common parameters travel as one header of key=value; pairs.
    public const string CommonHeaderName = "Common";
    public const string CommonKeyValueSeparator = "=";
    public const string CommonPairSeparator = ";";
    public const string CommonKeyChannel = "ch";
    public const string CommonKeyResourceVersion = "rv";
    public const string CommonKeyDevice = "dev";
    public const string CommonKeyUserId = "uid";

    // Module names of the application core and of the HTTP failure policy.
    public const string SignInModule = "signin";
    public const string PaymentModule = "payment";
    public const string SocketEventModule = "socket";
    public const string RetryModuleA = "loginuser";
    public const string RetryModuleB = "heart";
    public const string HeartbeatModule = "heart";
    public const string HeartbeatRelationIdsKey = "rids";
    public const string HeartbeatCountKey = "beat";
    // The sign-in request: its one action is the error-status text.
    public const string SignInAction = "1";
    public const string SignInChannelKey = "ch";
    public const string SignInDeviceKey = "dev";
    public const string SignInResourceVersionKey = "rv";
    public const string SignInConfigNumberKey = "cn";
    public const string SignInVersionKey = "cver";
    // The sign-in reply's configuration table and its entries.
    public const string ConfigTableKey = "cfg";
    public const string ConfigServerVersionKey = "ver";
    public const string ConfigResourceVersionKey = "resver";
    public const string ConfigImageUrlKey = "img";
    public const string ConfigContentUrlKey = "content";
    public const string ConfigFlag1Key = "f1";
    public const string ConfigFlag2Key = "f2";
    public const string ConfigFlag3Key = "f3";
    public const string ConfigFlag4Key = "f4";
    public const string ConfigFlag5Key = "f5";
    public const string ConfigLoginTextKey = "ltext";
    public const string ConfigEventStartKey = "evstart";
    public const string ConfigEventEndKey = "evend";
    public const string ConfigContentPartKey = "cpath";
    // After the content part of the sign-in reply the content base path takes this folder.
    public const string ContentPathTail = "files/";
    // The session information of the sign-in reply (events 2, 4 and 5).
    public const string SessionInfoKey = "info";
    public const string SessionNoticeKey = "notice";
    public const string SessionMessageKey = "msg";
    public const string SessionAddressKey = "addr";
    public const string SessionText1Key = "s1";
    public const string SessionText2Key = "s2";
    public const string SessionModeKey = "mode";
    public const string ServerNoticeKey = "text";

    // The payment module's actions: receipt verification (the send-failed text) first.
    public const string PaymentAction1 = "2";
    public const string PaymentAction2 = "order";
    public const string PaymentAction3 = "query";
    public const string PaymentAction4 = "report";
    public const string PaymentAction5 = "result";
    public const string PaymentAction6 = "restore";
    public const string PaymentAction7 = "notify";
    public const string PaymentParamKey = "ptype";
    public const string PaymentKindKey = "kind";
    public const string PaymentOrderKey = "order";
    public const string PaymentReceiptKey = "receipt";
    public const string PaymentReceiptPlainKey = "rcpt";
    public const string PaymentSignatureKey = "sign";
    public const string PaymentProductKey = "pid";
    public const string PaymentAmountKey = "amount";
    public const string PaymentExtraKey = "extra";
    public const string PaymentVersionKey = "cver";
    public const string PaymentChannelOrderKind = "channel";
    // Error details of a receipt verification that drop the receipt for good.
    public const string ReceiptRejectedCode = "9";

    // The socket-event handler's sub-kinds (the synthetic replies' module names) and codes.
    public const string SocketConnectionModule = "conn";
    public const string SocketLoginModule = "login";
    public const string SocketRoomJoinModule = "room";
    public const string SocketRoomUserModule = "roomuser";
    public const string SocketErrorModule = "sockerr";
    public const string SocketUserKey = "user";
    public const string LoginErrorCode1 = "3";
    public const string LoginErrorCode2 = "4";
    public const string LoginReasonKick = "kicked";
    // The keep-alive extension request and its one byte entry.
    public const string KeepAliveCommand = "keepalive";
    public const string KeepAliveKey = "k";
    public const string RoomGroup = "pets";
    public const string DefaultGameHost = "127.0.0.1";
    public const int DefaultGamePort = 9933;

    // Content files: the version separator is VersionSeparator; a JSON reply whose
    // status is this text is a refused download.
    public const string ContentErrorStatus = "nofile";
    public const string FileScheme = "file://";
    public const string BundleKeySeparator = "bundle/";
    public const string PathSeparator = "/";
    // The content folders of the device: the persistent folder's last part is cut and
    // the content lies under the application's cache folder.
    public const string DocumentsFolderLiteral = "Documents/";
    public const string CachesFolderLiteral = "Library/Caches/";
    public const string DeviceTag = "ios";

    // The data-file index and its lists: one element per file with these attributes.
    public const string DataFileIdAttribute = "id";
    public const string DataFilePathAttribute = "path";
    public const string DataFileNameAttribute = "name";
    public const string DataFileVersionAttribute = "ver";
    public const string DataFileKindAttribute = "kind";
    public const string DataFileSourceAttribute = "src";
    public const string DataFileModeAttribute = "mode";
    public const string DataFileEverySource = "all";
    public const string DataFileMode2VersionPref = "DataList2Version";
    public const string DataFileMode3VersionPref = "DataList3Version";

    // The native plug-in: the command key and the reply keys.
    public const string NativeCommandKey = "method";
    public const string NativeUserKey = "uid";
    public const string NativePlatKey = "plat";
    public const string NativeSpeechPlat = "android_parlix";
    public const string NativeLanguageKey = "systemLanguage";
    public const string NativeDeviceIdKey = "miei";
    public const string NativeStatusKey = "status";
    public const string NativeContentKey = "content";
    public const string NativeOrderKey = "order";
    public const string NativeChannelConfigured = "appstore";

    // A user's eight timed slots (outfit and decoration): the server key of each, the
    // text a slot reads as while empty or run out, and the item kind that fills it.
    public static readonly string[] SlotKeys = { "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7" };
    public static readonly string[] SlotDefaults = { "", "", "d2", "d3", "d4", "d5", "d6", "d7" };
    public static readonly int[] SlotItemKinds = { 23, 22, 21, 38, 37, 26, 25, 24 };
    // Inside a slot's object: what occupies it and when that runs out (the date key
    // of the user's nested objects).
    public const string SlotValueKey = "v";
    public const string SlotExpiryKey = "t";
    public const string SlotExpiryFormat = "yyyy-MM-dd HH:mm:ss";
}
