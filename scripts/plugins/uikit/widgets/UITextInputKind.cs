// What a text field asks of the keyboard and shows: plain, autocorrected, or masked.
public enum UITextInputKind
{
    Standard = 0,
    AutoCorrect = 1,
    Password = 2,
}
