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

    // The feature request records' shared action codes, A1 to A42: the same text in
    // every record and in the replies' handlers.
    public const string A1 = "1";
    public const string A2 = "2";
    public const string A3 = "3";
    public const string A4 = "4";
    public const string A5 = "5";
    public const string A6 = "6";
    public const string A7 = "7";
    public const string A8 = "8";
    public const string A9 = "9";
    public const string A10 = "10";
    public const string A11 = "11";
    public const string A12 = "12";
    public const string A13 = "13";
    public const string A14 = "14";
    public const string A15 = "15";
    public const string A16 = "16";
    public const string A17 = "17";
    public const string A18 = "18";
    public const string A19 = "19";
    public const string A20 = "20";
    public const string A21 = "21";
    public const string A22 = "22";
    public const string A23 = "23";
    public const string A24 = "24";
    public const string A25 = "25";
    public const string A26 = "26";
    public const string A27 = "27";
    public const string A28 = "28";
    public const string A29 = "29";
    public const string A30 = "30";
    public const string A31 = "31";
    public const string A32 = "32";
    public const string A33 = "33";
    public const string A34 = "34";
    public const string A35 = "35";
    public const string A36 = "36";
    public const string A37 = "37";
    public const string A38 = "38";
    public const string A39 = "39";
    public const string A40 = "40";
    public const string A41 = "41";
    public const string A42 = "42";
    public const string A43 = "43";
    public const string A44 = "44";
    // The error-code text of the sign-in, activity and world replies (the shared code
    // literals c1 to c9 are the texts of A1 to A9).
    // Decimal, since the activity and user replies compare it with the integer
    // result code's text.
    public const string C35 = "99002";
    public const string C1 = A1;
    public const string C2 = A2;
    public const string C3 = A3;
    public const string C4 = A4;
    public const string C5 = A5;
    public const string C6 = A6;
    public const string C7 = A7;
    public const string C8 = A8;
    public const string C9 = A9;
    // The notice module's actions, which the world module forwards.
    public const string C10 = "n01";
    public const string C11 = "n02";
    public const string C12 = "n03";
    public const string C13 = "noticebroadcast";
    // The user module's two-character codes c14 to c26 are the texts of A10 to A22.
    public const string C14 = A10;
    public const string C15 = A11;
    public const string C16 = A12;
    public const string C17 = A13;
    public const string C18 = A14;
    public const string C19 = A15;
    public const string C20 = A16;
    public const string C21 = A17;
    public const string C22 = A18;
    public const string C23 = A19;
    public const string C25 = A21;
    public const string C26 = A22;
    public const string C24 = A20;
    // The shop-list module's further two-character codes c27 to c33 are the texts of
    // A23 to A29; c34 is the five-character code its error messages compare with.
    public const string C27 = A23;
    public const string C28 = A24;
    public const string C29 = A25;
    public const string C30 = A26;
    public const string C31 = A27;
    public const string C32 = A28;
    public const string C33 = A29;
    public const string C34 = "10010";
    // The further two-character codes c36 to c45 are the texts of A30 to A39.
    public const string C36 = A30;
    public const string C37 = A31;
    public const string C38 = A32;
    public const string C39 = A33;
    public const string C40 = A34;
    public const string C41 = A35;
    public const string C42 = A36;
    public const string C43 = A37;
    public const string C44 = A38;
    public const string C45 = A39;
    // The trade refusals' five-character error codes.
    public const string C46 = "30001";
    public const string C47 = "30002";
    // The activity-state replies: the activity table, its id, status and entries;
    // the item list a reply carries into the own bag.
    public const string ActivityTableKey = "act";
    public const string ActivityIdKey = "aid";
    public const string ActivityStatusKey = "ast";
    public const string ActivityEntriesKey = "aes";
    public const string ItemListKey = "items";
    // The pet replies: a pet entry, the pet-information list, the pet-birth state,
    // and the pairing table and entry (an entry names its two pets and its state).
    public const string PetEntryKey = "pet";
    public const string PetInfoListKey = "pinfo";
    public const string PetBirthStateKey = "pbirth";
    public const string PetPairTableKey = "pairs";
    public const string PetPairEntryKey = "pair";
    public const string PetPairFirstKey = "p1";
    public const string PetPairSecondKey = "p2";
    public const string PetPairStateKey = "pst";
    // The catalogue replies: the catalogue list and an entry's id; item groups and
    // a group's id; the catalogue panel's table.
    public const string CatalogListKey = "cat";
    public const string CatalogEntryIdKey = "cid";
    public const string ItemGroupKey = "group";
    public const string ItemGroupIdKey = "gid";
    public const string CatalogPanelKey = "panel";
    // The record-cache replies: the kept record's table.
    public const string CachedRecordKey = "rec";
    // The table-data reply: the table's name and its rows.
    public const string TableDataNameKey = "tname";
    public const string TableDataRowsKey = "trows";
    // The shop-list replies: the list of entries, an entry's id and the shop's limit.
    public const string ShopListKey = "shops";
    public const string ShopEntryIdKey = "id";
    public const string ShopLimitKey = "limit";
    // The user module's reply: the wallet table and the own user's common parameter.
    public const string UserWalletKey = "wallet";
    public const string CommonKeyUserKind = "uk";
    // The sign-in reply: its session table and keys, the account result and the
    // server's notice; the common request parameters it sets.
    public const string LoginResultKey = "login";
    public const string LoginIdKey = "uid";
    public const string LoginSessionKey = "sk";
    public const string LoginValueKey = "lv";
    public const string LoginAccountResultKey = "ar";
    public const string LoginMessageKey = "msg";
    public const string CommonKeySession = "sk";
    public const string CommonKeyConfig = "cn";
    // The further replies' keys: the target user, the item counts and the item
    // entry of a notice, the purchase state, a user's object positions (each an
    // object id and three coordinates), the task table, the card lists (recent
    // users with their time) and the scene actions' entry and fields.
    public const string TargetUserKey = "tuid";
    public const string ItemCountsKey = "icount";
    public const string ItemEntryKey = "item";
    public const string PurchaseStateKey = "pstate";
    public const string PositionsKey = "pos";
    public const string PositionObjectKey = "oid";
    public const string PositionXKey = "px";
    public const string PositionYKey = "py";
    public const string PositionZKey = "pz";
    public const string TaskTableKey = "tasks";
    public const string TaskFinishedKey = "tdone";
    public const string RecentUsersKey = "recent";
    public const string RecentTimeKey = "rtime";
    public const string RelationUsersKey = "rusers";
    public const string CachedRecordNameKey = "rkey";
    public const string UserCardKey = "card";
    public const string ReplyPetsKey = "upets";
    // The bag replies: an owner's list inside its item table, and the item and
    // count a reward item's notice shows.
    public const string BagListKey = "list";
    public const string RewardItemKey = "ritem";
    public const string RewardCountKey = "rcount";
    // The user module's further values: the own user's reply values, the notified
    // count and value, a pet's growth, and the registry's value.
    public static readonly string[] OwnValueKeys = { "ov1", "ov2", "ov3", "ov4", "ov5", "ov6" };
    public const string UserCountKey = "ucount";
    public const string PetGrowthKey = "pgrow";
    public const string RegistryValueKey = "rval";
    // The scene actions' entry and its fields; a listed user's scene values.
    public const string SceneEntryKey = "sa";
    public const string SceneActorKey = "actor";
    public const string SceneCodeKey = "code";
    public const string SceneLevelKey = "slv";
    public const string SceneTimeKey = "stime";
    public const string SceneDetailKey = "sdetail";
    public const string SceneAmountKey = "amount";
    public const string SceneNumberKey = "num";
    public const string SceneNameKey = "sname";
    public const string SceneCountKey = "scount";
    public const string SceneIntKey = "sint";
    public const string SceneTextKey = "stext";
    // The voice-message replies: the message table and its entries.
    public const string VoiceMessageKey = "vmsg";
    public const string VoiceIdKey = "vid";
    public const string VoiceKindKey = "vkind";
    public const string VoiceTextKey = "vtext";
    public const string VoiceValueKey = "vval";
    public const string VoicePartCountKey = "vparts";
    public const string VoicePartIndexKey = "vpart";
    public const string VoiceStreamKey = "vstream";
    public const string VoiceLengthKey = "vlen";
    public const string VoiceEncodedLengthKey = "venc";
    public const string VoiceChunkCountKey = "vchunks";
    public const string VoiceAddressKey = "vurl";
    public const string RelationEntriesKey = "rlist";
    // The notice module's own busy code, outside the shared code texts.
    public const string NoticeErrorCode = "20001";
    // The modules no feature request sends: the server pushes them.
    public const string StatePushModule = "statepush";
    public const string ItemGroupPushModule = "grouppush";
    // The modules whose requests the scene, card and bag windows send.
    public const string ItemGroupModule = "itemgroup";
    public const string SceneActionModule = "scene";
    public const string UserCardModule = "usercard";
    // The feature services' module texts, M01 to M31.
    public const string M01 = "progress";
    public const string M02 = "catalog";
    public const string M03 = "catrefresh";
    public const string M04 = "upload";
    public const string M05 = "item";
    public const string M06 = "catalogue";
    public const string M07 = "petbirth";
    public const string M08 = "voice";
    public const string M09 = "shoplist";
    public const string M10 = "relation";
    public const string M11 = "timedclaim";
    public const string M12 = "timedaction";
    public const string M13 = "petpair";
    public const string M14 = "petmatch";
    public const string M15 = "account";
    public const string M16 = "core2";
    public const string M17 = "minigame";
    public const string M18 = "timedreward";
    public const string M19 = "notice";
    public const string M20 = "world";
    public const string M21 = "pet";
    public const string M22 = "daily";
    public const string M23 = "cachedrecord";
    public const string M24 = "race";
    public const string M25 = "stageevent";
    public const string M26 = "location";
    public const string M27 = "task";
    public const string M28 = "trade";
    public const string M29 = "purchase";
    public const string M30 = "user";
    public const string M31 = "configdl";
    // The list separators of the feature requests: an element's parts, the end of an
    // element, the end of a placement. Each is one character: the encodings drop the
    // last one.
    public const string RequestPartSeparator = "|";
    public const string RequestElementSeparator = ";";
    public const string RequestPlacementSeparator = "#";
    // The literal FeatureRequest29 sends under its kind key when its flag is set.
    public const string FlaggedKindText = "f";

    // The server's user object: its keys, the detail object's and the nested objects'.
    public const string UserIdKey = "uid";
    public const string UserNameKey = "name";
    public const string UserLevelKey = "level";
    public const string UserExpKey = "exp";
    public const string UserKindKey = "kind";
    public const string UserDetail2Key = "dt2";
    public const string UserDetail3Key = "dt3";
    public const string UserValue3Key = "uv3";
    public const string UserXKey = "x";
    public const string UserYKey = "y";
    public const string NestedIntKey = "f";
    public const string NestedDateKey = "t";
    // A user entry's pet list, and a pet entry of a reply.
    public const string UserPetsKey = "pets";
    public const string PetIdKey = "pid";
    public const string PetOwnerKey = "owner";
    public const string PetStateKey = "state";
    public const string PetDateKey = "date";
    public const string PetNameKey = "pname";
    public const string PetCounterKey = "pcount";
    public const string PetLevelKey = "plevel";

    // The rest of the server's user object, beside the keys the requests share.
    public const string UserValue1Key = "uv1";
    public const string UserCurrentPetKey = "cpet";
    public const string UserValue2Key = "uv2";
    public const string UserValue4Key = "uv4";
    public const string UserMemberPointsKey = "mp";
    public const string UserMemberExpiryKey = "mexp";
    public const string UserPhotoKey = "photo";
    public const string UserPhotoVersionKey = "pv";
    public const string UserFlag1Key = "uf1";
    public const string UserDetailKey = "detail";
    // The detail object: its texts, values, dates, the two nested objects, the
    // capacity, the membership use and the capacity items; the slots' sub-object.
    public const string DetailText1Key = "dt1";
    public const string DetailText4Key = "dt4";
    public const string DetailText5Key = "dt5";
    public const string DetailText6Key = "dt6";
    public const string DetailText7Key = "dt7";
    public const string DetailText8Key = "dt8";
    public const string DetailPointsKey = "pts";
    public const string DetailPointsCapKey = "ptc";
    public const string DetailSecondaryExpKey = "sexp";
    public const string DetailNestedAKey = "na";
    public const string DetailNestedBKey = "nb";
    public const string DetailCapacityKey = "c";
    public const string DetailMemberUsedKey = "mu";
    public const string DetailDate1Key = "dd1";
    public const string DetailDate2Key = "dd2";
    public const string DetailDate5Key = "dd5";
    public const string DetailFlag1Key = "df1";
    public const string DetailSlotsKey = "slots";
    public const string DetailCapacityItemsKey = "citems";
    // Detail values 1 to 26 (the capacity and membership keys aside): "dv" and the number.
    public static readonly string[] DetailValueKeys = DetailValueKeysFrom("dv", 26);
    // A server item: its id, unique number, configuration name, kind and expiry.
    public const string ItemIdKey = "iid";
    public const string ItemNumberKey = "un";
    public const string ItemNameKey = "iname";
    public const string ItemKindKey = "ikind";
    public const string ItemExpiryKey = "iexp";
    // The wallet's three balances in a reply.
    public const string WalletCoinsKey = "coins";
    public const string WalletBonusCoinsKey = "bcoins";
    public const string WalletSecondCurrencyKey = "gems";
    // The photo paths: separator, file suffix, second separator, further suffix part;
    // the share text's literal and the user's text form.
    public const string PhotoSeparator = "/";
    public const string PhotoSuffix = ".jpg";
    public const string PhotoAltSeparator = "_";
    public const string PhotoVersionSuffix = ".jpg?v=";
    public const string UserShareLiteral = "user";
    public const string UserTextFormat = "user {0} {1} level {2} photo {3} v{4} kind {5}";

    // Index n holds the prefix and n; index 0 is unused.
    static string[] DetailValueKeysFrom(string prefix, int count)
    {
        var keys = new string[count + 1];
        for (int n = 1; n <= count; n++)
            keys[n] = prefix + n;
        return keys;
    }
}
