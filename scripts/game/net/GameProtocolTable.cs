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
}
