// Inline markup in square brackets (colours, alpha, styles, sub- and
// superscript, links) and the hexadecimal colour codec the colour tags use.
using System.Text;
using NorvaEngine;

public static partial class UITextLayout
{
    const float kByteToUnit = 1f / 255f;

    // Whether text holds the tag at index.
    static bool IsAt(string text, int index, string tag)
    {
        if (index + tag.Length > text.Length)
            return false;
        for (int i = 0; i < tag.Length; ++i)
            if (text[index + i] != tag[i])
                return false;
        return true;
    }

    static int FindTag(string text, int index, string[] tags)
    {
        for (int i = 0; i < tags.Length; ++i)
            if (IsAt(text, index, tags[i]))
                return i;
        return -1;
    }

    // Whether the digits of a decoded colour, written the way FormatColour24
    // or FormatColour32 writes them, are the text's digits in upper case;
    // compared in place so that reading a colour tag allocates nothing.
    static bool DigitsRoundTrip(string text, int offset, Color col, int digits)
    {
        int packed = UIMath.PackColor(col);
        if (digits == 6)
            packed = (packed >> 8) & 0xFFFFFF;
        for (int k = 0; k < digits; ++k)
        {
            char expected = UIMath.HexDigitChar((packed >> (4 * (digits - 1 - k))) & 0xF);
            if (char.ToUpperInvariant(text[offset + k]) != expected)
                return false;
        }
        return true;
    }

    public static bool ReadTag(string text, ref int index, GrowList<Color> stack, bool premultiply, ref int script, ref bool bold,
                               ref bool italic, ref bool underline, ref bool strike)
    {
        int length = text.Length;
        if (index + 3 > length || text[index] != '[')
            return false;
        if (text[index + 2] == ']')
        {
            if (text[index + 1] == '-')
            {
                if (stack != null && stack.count > 1)
                    --stack.count;
                index += 3;
                return true;
            }
            int on = FindTag(text, index, UIKitTexts.StyleOnTags);
            if (on != -1)
            {
                SetStyle(on, true, ref bold, ref italic, ref underline, ref strike);
                index += 3;
                return true;
            }
        }
        if (index + 4 > length)
            return false;
        if (text[index + 3] == ']')
        {
            int off = FindTag(text, index, UIKitTexts.StyleOffTags);
            if (off != -1)
                SetStyle(off, false, ref bold, ref italic, ref underline, ref strike);
            else
                tagAlpha = (UIMath.HexDigitValue(text[index + 1]) * 16 + UIMath.HexDigitValue(text[index + 2])) / 255f;
            index += 4;
            return true;
        }
        if (index + 5 > length)
            return false;
        if (text[index + 4] == ']')
        {
            int mode = FindTag(text, index, UIKitTexts.ScriptTags);
            if (mode != -1)
            {
                script = mode + 1;
                index += 5;
                return true;
            }
        }
        if (index + 6 > length)
            return false;
        if (text[index + 5] == ']')
        {
            int closing = FindTag(text, index, UIKitTexts.ClosingTags);
            if (closing != -1)
            {
                if (closing < 2)
                    script = 0;
                index += 6;
                return true;
            }
        }
        if (IsAt(text, index, UIKitTexts.LinkOpening))
        {
            int end = text.IndexOf(UIKitTexts.LinkClosingBracket, index + 4);
            index = end != -1 ? end + 1 : length;
            return true;
        }
        if (index + 8 > length)
            return false;
        if (text[index + 7] == ']')
        {
            Color col = DecodeColour24(text, index + 1);
            if (!DigitsRoundTrip(text, index + 1, col, 6))
                return false;
            if (stack != null)
            {
                col.a = stack[stack.count - 1].a;
                if (premultiply && col.a != 1f)
                    col = Color.Lerp(clearColour, col, col.a);
                stack.Append(col);
            }
            index += 8;
            return true;
        }
        if (index + 10 > length)
            return false;
        if (text[index + 9] == ']')
        {
            Color col = DecodeColour32(text, index + 1);
            if (!DigitsRoundTrip(text, index + 1, col, 8))
                return false;
            if (stack != null)
            {
                if (premultiply && col.a != 1f)
                    col = Color.Lerp(clearColour, col, col.a);
                stack.Append(col);
            }
            index += 10;
            return true;
        }
        return false;
    }

    static void SetStyle(int which, bool value, ref bool bold, ref bool italic, ref bool underline, ref bool strike)
    {
        if (which == 0)
            bold = value;
        else if (which == 1)
            italic = value;
        else if (which == 2)
            underline = value;
        else
            strike = value;
    }

    public static bool SkipTag(string text, ref int index)
    {
        int script = 0;
        bool bold = false, italic = false, underline = false, strike = false;
        return ReadTag(text, ref index, null, false, ref script, ref bold, ref italic, ref underline, ref strike);
    }

    public static string RemoveTags(string text)
    {
        if (text == null)
            return null;
        StringBuilder kept = null;
        int copied = 0;
        for (int i = 0; i < text.Length;)
        {
            int end = i;
            if (text[i] == '[' && SkipTag(text, ref end))
            {
                if (kept == null)
                    kept = new StringBuilder(text.Length);
                kept.Append(text, copied, i - copied);
                copied = end;
                i = end;
            }
            else
                ++i;
        }
        if (kept == null)
            return text;
        kept.Append(text, copied, text.Length - copied);
        return kept.ToString();
    }

    // Hexadecimal colours.

    static float HexByte(string text, int offset)
    {
        return (UIMath.HexDigitValue(text[offset]) * 16 + UIMath.HexDigitValue(text[offset + 1])) * kByteToUnit;
    }

    public static float DecodeAlphaTag(string text, int index)
    {
        return Mathf.Clamp01((UIMath.HexDigitValue(text[index + 1]) * 16 + UIMath.HexDigitValue(text[index + 2])) / 255f);
    }

    public static Color DecodeColour24(string text, int offset)
    {
        return new Color(HexByte(text, offset), HexByte(text, offset + 2), HexByte(text, offset + 4), 1f);
    }

    public static Color DecodeColour(string text, int offset) { return DecodeColour24(text, offset); }

    public static Color DecodeColour32(string text, int offset)
    {
        return new Color(HexByte(text, offset), HexByte(text, offset + 2), HexByte(text, offset + 4), HexByte(text, offset + 6));
    }

    public static string FormatAlpha(float alpha) { return UIMath.ToHex2(Mathf.Clamp(Mathf.RoundToInt(alpha * 255f), 0, 255)); }

    public static string FormatColour24(Color col) { return UIMath.ToHex6(UIMath.PackColor(col) >> 8); }

    public static string FormatColour(Color col) { return FormatColour24(col); }

    public static string FormatColour32(Color col) { return UIMath.ToHex8(UIMath.PackColor(col)); }
}
