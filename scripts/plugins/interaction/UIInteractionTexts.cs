// The interaction scripts' own texts: the messages older switches and lists
// sent, the open list's name, the prefix of a persistent choice's preference key, the submit message, and
// the texts of value links.
public static class UIInteractionTexts
{
    public const string LegacySwitchMessage = "OnSwitchChanged";
    public const string SubmitMessage = "UiSubmit";
    public const string LegacyListMessage = "OnSelectionChanged";
    public const string OpenListName = "Drop-down List";
    public const string ChoiceKeyPrefix = "UIChoice.";
    public const string MemberRefHash = "UIMemberRef";
    public const string LinkMemberSeparator = ".";
    public const string LinkNoMember = "[no member]";
    public const string LinkNoValue = "(none)";
    public const string LinkConvertBefore = "UIValueLink: cannot convert a value of ";
    public const string LinkConvertMiddle = " into a member of ";
}
