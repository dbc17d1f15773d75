// The built-in rules a text field checks each typed character against.
public enum UITextValidation
{
    NoValidation = 0,
    IntegerText = 1,
    DecimalText = 2,
    LettersAndDigits = 3,
    UserName = 4,
    PersonName = 5,
}
