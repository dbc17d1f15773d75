// A colour of four bytes, and the colour texts of the markup: hexadecimal
// forms after the prefix and the package's colour names.
using System.Collections.Generic;
using System.Globalization;

namespace RichMarkup
{
    public struct HtColor
    {
        public byte R;
        public byte G;
        public byte B;
        public byte A;

        public static readonly HtColor Transparent = new HtColor(0, 0, 0, 0);
        public static readonly HtColor ParseFallback = new HtColor(255, 0, 0, 255);
        public static readonly HtColor[] NamedColors = MakeNamedColors();
        public static readonly string[] ColorNames = MarkupLiterals.ColorNames;
        static Dictionary<string, int> nameIndex;

        public HtColor(int red, int green, int blue, int alpha)
        {
            R = (byte)red;
            G = (byte)green;
            B = (byte)blue;
            A = (byte)alpha;
        }

        public bool IsTransparent { get { return A == 0; } }

        static HtColor[] MakeNamedColors()
        {
            var colors = new HtColor[MarkupLiterals.ColorDefinitions.Length];
            for (int i = 0; i < colors.Length; i++)
                colors[i] = Parse(MarkupLiterals.ColorDefinitions[i]);
            return colors;
        }

        public static HtColor Parse(string text) { return ParseOrDefault(text, ParseFallback); }

        public static HtColor ParseOrDefault(string text, HtColor fallback)
        {
            if (string.IsNullOrEmpty(text))
                return fallback;
            if (text.StartsWith(MarkupLiterals.HexPrefix, System.StringComparison.Ordinal))
            {
                int p = MarkupLiterals.HexPrefix.Length;
                byte r, g, b, a = 255;
                switch (text.Length - p)
                {
                    case 3:
                        if (!Hex(text[p].ToString() + text[p], out r) || !Hex(text[p + 1].ToString() + text[p + 1], out g) ||
                            !Hex(text[p + 2].ToString() + text[p + 2], out b))
                            return fallback;
                        break;
                    case 6:
                        if (!Hex(text.Substring(p, 2), out r) || !Hex(text.Substring(p + 2, 2), out g) ||
                            !Hex(text.Substring(p + 4, 2), out b))
                            return fallback;
                        break;
                    case 8:
                        if (!Hex(text.Substring(p, 2), out r) || !Hex(text.Substring(p + 2, 2), out g) ||
                            !Hex(text.Substring(p + 4, 2), out b) || !Hex(text.Substring(p + 6, 2), out a))
                            return fallback;
                        break;
                    default:
                        return fallback;
                }
                return new HtColor(r, g, b, a);
            }
            if (nameIndex == null)
            {
                var index = new Dictionary<string, int>(System.StringComparer.Ordinal);
                for (int i = 0; i < ColorNames.Length; i++)
                    index[ColorNames[i]] = i;
                nameIndex = index;
            }
            int found;
            if (!nameIndex.TryGetValue(text, out found))
                return fallback;
            return found == 0 ? Transparent : NamedColors[found - 1];
        }

        static bool Hex(string pair, out byte value)
        {
            return byte.TryParse(pair, NumberStyles.AllowHexSpecifier | NumberStyles.AllowLeadingWhite | NumberStyles.AllowTrailingWhite,
                                 CultureInfo.InvariantCulture, out value);
        }

        public override string ToString()
        {
            return string.Format(CultureInfo.InvariantCulture, MarkupLiterals.ColorFormat, R, G, B, A);
        }
    }
}
