// What Return does in a text field: decided by the label, submit, or a new line.
public enum UIReturnKeyMode
{
    ReturnDefault = 0,
    ReturnSubmits = 1,
    ReturnNewLine = 2,
}
