namespace NorvaEngine.UI
{
    // A text entry field's preset of line mode, entry kind, keyboard and filter; Custom once those are set apart.
    public enum ContentKind
    {
        Standard = 0,
        AutoCorrected = 1,
        Integer = 2,
        Decimal = 3,
        Alphanumeric = 4,
        PersonName = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9,
    }
}
