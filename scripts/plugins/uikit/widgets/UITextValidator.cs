// A field's own rule for a typed character: the text so far, the position and
// the character in; the character to append out, or 0 to drop it.
public delegate char UITextValidator(string text, int position, char c);
