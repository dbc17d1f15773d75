namespace NorvaEngine.UI
{
    // How the keyboard treats what is typed: plain, corrected, or hidden.
    public enum EntryKind
    {
        Standard = 0,
        AutoCorrect = 1,
        Password = 2,
    }
}
