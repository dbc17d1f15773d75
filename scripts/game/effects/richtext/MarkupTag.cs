// One tag of the markup with its attributes. Tag names are matched exactly
// against the package's names (anything else is read, logged and dropped);
// attribute names in any letter case.
using System;
using System.Collections.Generic;
using RichMarkup.Core;

namespace RichMarkup
{
    public class MarkupTag : MarkupToken
    {
        public Dictionary<string, string> Attributes = new Dictionary<string, string>(StringComparer.OrdinalIgnoreCase);
        public string Name;
        public bool IsClosing;
        public bool IsSingle;

        static readonly char[] NameStops;
        static readonly char[] AttributeNameStops;
        static readonly char[] ValueStops;
        static HashSet<string> knownNames;
        static HashSet<string> singleNames;

        static MarkupTag()
        {
            NameStops = new[] { ' ', '/', '>' };
            AttributeNameStops = new[] { ' ', '=' };
            ValueStops = new[] { ' ', '/', '>' };
        }

        static HashSet<string> KnownNames
        {
            get { return knownNames ?? (knownNames = new HashSet<string>(MarkupLiterals.KnownTags, StringComparer.Ordinal)); }
        }

        static HashSet<string> SingleNames
        {
            get { return singleNames ?? (singleNames = new HashSet<string>(MarkupLiterals.SingleTags, StringComparer.Ordinal)); }
        }

        public override void OnRelease() { Attributes.Clear(); }

        public bool Parse(Reader reader)
        {
            reader.AutoSkipWhitespace = true;
            reader.SkipBlanks();
            if (reader.Current != '<')
                return false;
            reader.Advance(1);
            IsClosing = false;
            if (reader.Current == '/')
            {
                IsClosing = true;
                reader.Advance(1);
            }
            Name = reader.ReadUntilAny(NameStops, false);
            while (reader.IsAtLetter)
            {
                string name = reader.ReadUntilAny(AttributeNameStops, false);
                reader.ReadUntil('=', false);
                reader.Advance(1);
                string value = reader.IsAtQuote ? reader.ReadQuoted() : reader.ReadUntilAny(ValueStops, false);
                // A repeated attribute keeps its last value.
                Attributes[name] = value;
                reader.SkipBlanks();
            }
            IsSingle = SingleNames.Contains(Name) || reader.Current == '/';
            reader.ReadUntil('>', false);
            if (!reader.IsAt('>', false))
                return false;
            reader.Advance(1);
            return IsKnown();
        }

        public bool IsKnown()
        {
            if (Name != null && KnownNames.Contains(Name))
                return true;
            RichTextConfig.Log(LogLevel.Warning, MarkupLiterals.UnknownTagFormat, Name);
            return false;
        }

        public string GetAttribute(string name)
        {
            string value;
            return Attributes.TryGetValue(name, out value) ? value : null;
        }

        public override string ToString()
        {
            return string.Format(MarkupLiterals.TagFormat, IsClosing ? MarkupLiterals.ClosingMark : string.Empty, Name);
        }
    }
}
