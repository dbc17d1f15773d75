// The zlib side of the voice-message codec, which the HTTP replies share: their
// bodies are zlib streams of UTF-8 text. A stream that is not zlib, fails its
// checksum or inflates past the cap raises InvalidDataException.
using System.IO;
using System.Text;
using Mpx.Util;
using NorvaEngine;

public static class VoiceCodec
{
    // No reply or upload answer of the game comes near this; a larger one is refused.
    public const int MaxInflatedBytes = 16 * 1024 * 1024;

    static readonly UTF8Encoding Utf8 = new UTF8Encoding(false, false);

    public static byte[] Inflate(byte[] bytes)
    {
        if (bytes == null)
            throw new InvalidDataException("VoiceCodec: no bytes");
        var buffer = new ByteArray(bytes) { Compressed = true };
        buffer.Uncompress(MaxInflatedBytes);
        return buffer.Bytes;
    }

    public static string InflateBytesToText(byte[] bytes) { return Utf8.GetString(Inflate(bytes)); }

    public static string InflateText(WWW download) { return InflateBytesToText(download.bytes); }
}
