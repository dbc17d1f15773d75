// Byte-level escaping for form bodies and URLs: percent escapes with "+" for a
// blank, and the "Q" form of header encoded-words with "_" for a blank.
using System;
using System.IO;
using System.Text;

namespace NorvaEngine
{
    public class WebTranscoder
    {
        static byte[] upperHexDigits = WWW.DefaultEncoding.GetBytes("0123456789ABCDEF");
        static byte[] lowerHexDigits = WWW.DefaultEncoding.GetBytes("0123456789abcdef");
        static byte urlEscape = 37;
        static byte urlBlank = 43;
        // Each set holds its own escape and blank characters, so decoding undoes encoding.
        static byte[] urlForbidden = WWW.DefaultEncoding.GetBytes("@&;:<>=?\"'/\\!#%+$,{}|^[]`");
        static byte qEscape = 61;
        static byte qBlank = 95;
        static byte[] qForbidden = WWW.DefaultEncoding.GetBytes("&;=?\"'%+_");

        public static string UrlEncode(string input)
        {
            return UrlEncode(input, Encoding.UTF8);
        }

        public static string UrlEncode(string input, Encoding e)
        {
            byte[] encoded = EncodeBytes(e.GetBytes(input), urlEscape, urlBlank, urlForbidden, false);
            return WWW.DefaultEncoding.GetString(encoded, 0, encoded.Length);
        }

        public static byte[] UrlEncode(byte[] input)
        {
            return EncodeBytes(input, urlEscape, urlBlank, urlForbidden, false);
        }

        public static string QEncode(string input)
        {
            return QEncode(input, Encoding.UTF8);
        }

        public static string QEncode(string input, Encoding e)
        {
            byte[] encoded = EncodeBytes(e.GetBytes(input), qEscape, qBlank, qForbidden, true);
            return WWW.DefaultEncoding.GetString(encoded, 0, encoded.Length);
        }

        public static byte[] QEncode(byte[] input)
        {
            return EncodeBytes(input, qEscape, qBlank, qForbidden, true);
        }

        public static string UrlDecode(string input)
        {
            return UrlDecode(input, Encoding.UTF8);
        }

        public static string UrlDecode(string input, Encoding e)
        {
            byte[] decoded = DecodeBytes(WWW.DefaultEncoding.GetBytes(input), urlEscape, urlBlank);
            return e.GetString(decoded, 0, decoded.Length);
        }

        public static byte[] UrlDecode(byte[] input)
        {
            return DecodeBytes(input, urlEscape, urlBlank);
        }

        public static string QDecode(string input)
        {
            return QDecode(input, Encoding.UTF8);
        }

        public static string QDecode(string input, Encoding e)
        {
            byte[] decoded = DecodeBytes(WWW.DefaultEncoding.GetBytes(input), qEscape, qBlank);
            return e.GetString(decoded, 0, decoded.Length);
        }

        public static byte[] QDecode(byte[] input)
        {
            return DecodeBytes(input, qEscape, qBlank);
        }

        public static bool IsSevenBitClean(string s)
        {
            return IsSevenBitClean(s, Encoding.UTF8);
        }

        public static bool IsSevenBitClean(string s, Encoding e)
        {
            return IsSevenBitClean(e.GetBytes(s));
        }

        public static bool IsSevenBitClean(byte[] input)
        {
            for (int i = 0; i < input.Length; i++)
            {
                if (input[i] < 32 || input[i] >= 127)
                    return false;
            }
            return true;
        }

        public static byte[] EncodeBytes(byte[] input, byte escapeChar, byte blank, byte[] forbidden, bool upperCase)
        {
            using (MemoryStream output = new MemoryStream(input.Length * 2))
            {
                for (int i = 0; i < input.Length; i++)
                {
                    byte b = input[i];
                    if (b == 32)
                    {
                        output.WriteByte(blank);
                    }
                    else if (b < 32 || b > 126 || ContainsByte(forbidden, b))
                    {
                        output.WriteByte(escapeChar);
                        output.Write(ByteToHexPair(b, upperCase ? upperHexDigits : lowerHexDigits), 0, 2);
                    }
                    else
                    {
                        output.WriteByte(b);
                    }
                }
                return output.ToArray();
            }
        }

        public static byte[] DecodeBytes(byte[] input, byte escapeChar, byte blank)
        {
            using (MemoryStream output = new MemoryStream(input.Length))
            {
                int i = 0;
                while (i < input.Length)
                {
                    if (input[i] == blank)
                    {
                        output.WriteByte(32);
                        i++;
                    }
                    else if (input[i] == escapeChar && i + 2 < input.Length)
                    {
                        output.WriteByte(HexPairToByte(input, i + 1));
                        i += 3;
                    }
                    else
                    {
                        output.WriteByte(input[i]);
                        i++;
                    }
                }
                return output.ToArray();
            }
        }

        public static byte[] ByteToHexPair(byte b, byte[] hexChars)
        {
            return new byte[] { hexChars[b >> 4], hexChars[b & 15] };
        }

        // A digit that is not hexadecimal keeps its byte value, which is over 15
        // (and so gives '?') unless it is a control byte.
        public static byte HexPairToByte(byte[] input, int offset)
        {
            int high = HexDigitValue(input[offset]);
            int low = HexDigitValue(input[offset + 1]);
            if (high > 15 || low > 15)
                return 63;
            return (byte)(high * 16 + low);
        }

        static int HexDigitValue(byte d)
        {
            if (d >= '0' && d <= '9')
                return d - 48;
            if (d >= 'A' && d <= 'F')
                return d - 55;
            if (d >= 'a' && d <= 'f')
                return d - 87;
            return d;
        }

        public static bool ContainsByte(byte[] set, byte b)
        {
            for (int i = 0; i < set.Length; i++)
            {
                if (set[i] == b)
                    return true;
            }
            return false;
        }
    }
}
