namespace NorvaEngine.UI
{
    // Which characters a text entry field lets in (rules in TextEntryField.FilterCharacter).
    public enum CharacterFilter
    {
        None = 0,
        Integer = 1,
        Decimal = 2,
        Alphanumeric = 3,
        PersonName = 4,
        EmailAddress = 5,
    }
}
