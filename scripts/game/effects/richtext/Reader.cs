// The character cursor the markup is read with: blanks are every code up to
// 32, reads stop at a condition and never cross the end, and one scratch
// buffer serves every read.
using System.Globalization;
using System.Text;

namespace RichMarkup.Core
{
    public class Reader
    {
        public string Text = string.Empty;
        public StringBuilder Buffer;
        public bool AutoSkipWhitespace;
        public int Start;
        public int End;
        public int Position;

        public Reader() { Buffer = new StringBuilder(100); }

        public void Reset(string text)
        {
            Text = text ?? string.Empty;
            Start = 0;
            End = Text.Length;
            Position = 0;
        }

        char At(int index) { return index < Start || index >= End ? '\0' : Text[index]; }

        public char Current { get { return At(Position); } }
        public char PeekNext { get { return Position >= End - 1 ? '\0' : At(Position + 1); } }
        public char Previous { get { return Position <= Start ? '\0' : At(Position - 1); } }
        public bool IsAtEnd { get { return Position >= End; } }
        public int Length { get { return End - Start; } }
        public int Consumed { get { return Position - Start; } }
        public int Remaining { get { return End - Position; } }

        public string Rest
        {
            get { return IsAtEnd ? MarkupLiterals.ReaderEndMarker : Text.Substring(Position); }
        }

        public bool IsBlank { get { return !IsAtEnd && Current <= ' '; } }
        public bool IsAtQuote { get { return Current == '\'' || Current == '"'; } }
        public bool IsAtDigit { get { return !IsAtEnd && char.IsDigit(Current); } }
        public bool IsAtLetter { get { return !IsAtEnd && char.IsLetter(Current); } }
        public bool IsAtLetterOrDigit { get { return !IsAtEnd && char.IsLetterOrDigit(Current); } }

        public static bool CharsEqual(char a, char b, bool ignoreCase)
        {
            if (!ignoreCase)
                return a == b;
            return char.ToUpperInvariant(a) == char.ToUpperInvariant(b);
        }

        public bool IsAt(char c, bool ignoreCase) { return !IsAtEnd && CharsEqual(Current, c, ignoreCase); }

        public bool IsAtAny(char[] set, bool ignoreCase)
        {
            if (IsAtEnd)
                return false;
            for (int i = 0; i < set.Length; i++)
                if (CharsEqual(Current, set[i], ignoreCase))
                    return true;
            return false;
        }

        public bool IsAtText(string text, bool ignoreCase)
        {
            if (Remaining < text.Length)
                return false;
            var options = ignoreCase ? CompareOptions.IgnoreCase : CompareOptions.None;
            return CultureInfo.InvariantCulture.CompareInfo.IndexOf(Text, text, Position, End - Position, options) == Position;
        }

        public bool SkipBlanks()
        {
            int from = Position;
            while (IsBlank)
                Position++;
            return Position != from;
        }

        public void SkipIgnored()
        {
            if (AutoSkipWhitespace)
                SkipBlanks();
        }

        public void Advance(int count)
        {
            Position += count;
            SkipIgnored();
        }

        delegate bool StopAt(char c);

        string ReadWhile(StopAt stop, bool skipAfterAlways)
        {
            SkipIgnored();
            Buffer.Length = 0;
            while (Position < End)
            {
                char c = Text[Position];
                if (stop(c))
                    break;
                Buffer.Append(c);
                Position++;
            }
            if (skipAfterAlways || IsAtEnd)
                SkipIgnored();
            return Buffer.ToString();
        }

        public string ReadUntil(char c, bool ignoreCase)
        {
            return ReadWhile(x => CharsEqual(x, c, ignoreCase), true);
        }

        public string ReadUntilAny(char[] set, bool ignoreCase)
        {
            return ReadWhile(x => IsAtAny(set, ignoreCase), true);
        }

        public string ReadUntilText(string text, bool ignoreCase)
        {
            return ReadWhile(x => CharsEqual(x, text[0], ignoreCase) && IsAtText(text, ignoreCase), true);
        }

        public string ReadWord() { return ReadWhile(x => x <= ' ', false); }

        public string ReadWordUntil(char c) { return ReadWhile(x => x <= ' ' || x == c, false); }

        public string ReadQuoted()
        {
            SkipIgnored();
            Buffer.Length = 0;
            if (IsAtEnd)
            {
                SkipIgnored();
                return string.Empty;
            }
            char quote = Current;
            Position++;
            while (!IsAtEnd)
            {
                char read = Current;
                Position++;
                if (read == '\\' && !IsAtEnd && Current == quote)
                {
                    Buffer.Append(quote);
                    Position++;
                }
                else if (read == quote)
                    return Buffer.ToString();
                else
                    Buffer.Append(read);
            }
            SkipIgnored();
            return Buffer.ToString();
        }
    }
}
