// One word of the markup's text, entities replaced after the word was cut
// (so a blank entity joins two words into one).
using RichMarkup.Core;

namespace RichMarkup
{
    public class MarkupText : MarkupToken
    {
        public string Text;

        public bool Parse(Reader reader)
        {
            reader.AutoSkipWhitespace = false;
            Text = reader.ReadWordUntil('<');
            if (Text.Length == 0)
                return false;
            if (Text.IndexOf('&') >= 0)
                Text = Text.Replace(MarkupLiterals.EntityBlank, MarkupLiterals.Blank)
                           .Replace(MarkupLiterals.EntityLess, MarkupLiterals.Less)
                           .Replace(MarkupLiterals.EntityGreater, MarkupLiterals.Greater);
            return true;
        }

        public override string ToString() { return MarkupLiterals.TextTokenMark + Text; }
    }
}
