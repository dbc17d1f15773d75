// Fields of the game's packed 32-bit codes (bit 0 the least significant). Every
// field is masked after the arithmetic shift, so bit 31 never reaches a result.
using System.Globalization;

public static class PackedCode
{
    public static int HighField(int code) { return code >> 28 & 0x7; }
    public static int Field20(int code) { return code >> 20 & 0xFF; }
    public static int Field12(int code) { return code >> 12 & 0xFF; }
    public static int LowByte(int code) { return code & 0xFF; }

    // Hexadecimal digits with surrounding white space, no "0x" prefix; a bad text
    // or one above 32 bits raises the platform's failure.
    public static int Field12OfHex(string hex) { return Field12(int.Parse(hex, NumberStyles.HexNumber)); }
    public static int LowByteOfHex(string hex) { return LowByte(int.Parse(hex, NumberStyles.HexNumber)); }
}
