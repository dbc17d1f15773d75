// The voice-message codec: the recording frequency, float and 16-bit samples,
// chunks brought to the message rate, whole messages to Speex narrowband and back,
// G.711 A-law, and zlib (which the HTTP replies share: their bodies are zlib
// streams of UTF-8 text). A zlib stream that is not zlib, fails its checksum or
// inflates past the cap raises InvalidDataException.
using System;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;
using Mpx.Util;
using NorvaEngine;

public static class VoiceCodec
{
    // No reply or upload answer of the game comes near this; a larger one is refused.
    public const int MaxInflatedBytes = 16 * 1024 * 1024;
    public const int ChunkSamples = 640;
    public const int FrameSamples = 160;
    // A minute of speech: the most chunks a received message may declare.
    public const int MaxChunks = 1500;
    public const int DefaultFrequency = 8000;
    const float Scale = 32767f;
    const string CapsCaption = "microphone caps min ";
    const string CapsMaxCaption = " max ";
    const string LengthCaption = "samples ";
    const string LengthTargetCaption = " do not fit a buffer of ";

    static readonly UTF8Encoding Utf8 = new UTF8Encoding(false, false);
    static readonly object codecLock = new object();

    public static int GetMicrophoneFrequency()
    {
        int min = 0, max = 0;
        try
        {
            Microphone.GetDeviceCaps(null, out min, out max);
            LogUtil.Log(CapsCaption, min, CapsMaxCaption, max);
        }
        catch (Exception)
        {
        }
        return min == 0 && max == 0 ? DefaultFrequency : max;
    }

    // Nearest-sample decimation or repetition: no filter, no interpolation.
    public static void Resample(float[] source, float[] target)
    {
        int s = source.Length, t = target.Length;
        if (s == t)
        {
            Array.Copy(source, target, s);
            return;
        }
        float step = 1f / t;
        for (int i = 0; i < t; i++)
            target[i] = source[(int)(step * i * s)];
    }

    public static short ToPcm(float sample) { return (short)Mathf.Clamp((int)(sample * Scale), short.MinValue, short.MaxValue); }

    public static void FloatToPcm16(float[] source, short[] target)
    {
        if (target.Length < source.Length)
            throw new ArgumentException(LengthCaption + source.Length + LengthTargetCaption + target.Length);
        for (int i = 0; i < source.Length; i++)
            target[i] = ToPcm(source[i]);
    }

    public static void Pcm16ToFloat(short[] source, float[] target, int count)
    {
        if (target.Length < count || source.Length < count)
            throw new ArgumentException();
        for (int i = 0; i < count; i++)
            target[i] = source[i] / Scale;
    }

    // The whole buffer comes back; its first encodedLength bytes are the Speex bytes.
    public static byte[] Encode(float[] samples, int chunks, out int encodedLength)
    {
        int size = Math.Max(chunks, 0) * ChunkSamples;
        var pcm = new short[size];
        var bytes = new byte[size];
        FloatToPcm16(samples, pcm);
        int frames = (samples.Length + FrameSamples - 1) / FrameSamples;
        lock (codecLock)
            encodedLength = SpeexCoders.Encoder.Encode(pcm, frames, bytes);
        return bytes;
    }

    // The declared length reads no further than the bytes held and the chunk count is
    // capped, so a reply's numbers cannot make the decoder read or allocate more.
    public static float[] Decode(byte[] bytes, int chunks, int encodedLength)
    {
        chunks = Math.Min(Math.Max(chunks, 0), MaxChunks);
        int length = Math.Min(Math.Max(encodedLength, 0), bytes != null ? bytes.Length : 0);
        int size = chunks * ChunkSamples;
        var pcm = new short[size];
        var result = new float[size];
        if (length > 0 && size > 0)
            lock (codecLock)
                SpeexCoders.Decoder.Decode(bytes, length, pcm);
        Pcm16ToFloat(pcm, result, size);
        return result;
    }

    public static byte[] EncodeALaw(float[] samples)
    {
        var codes = new byte[samples.Length];
        for (int i = 0; i < samples.Length; i++)
            codes[i] = ALawCodec.EncodeSample(ToPcm(samples[i]));
        return codes;
    }

    public static float[] DecodeALaw(byte[] codes, int count)
    {
        var samples = new float[count];
        for (int i = 0; i < count; i++)
            samples[i] = ALawCodec.DecodeSample(codes[i]) / Scale;
        return samples;
    }

    public static byte[] Compress(byte[] data, int length)
    {
        var buffer = new ByteArray(CommonUtil.SubBytes(data, 0, length));
        buffer.Compress();
        return buffer.Bytes;
    }

    public static byte[] Decompress(byte[] data, int length) { return Inflate(CommonUtil.SubBytes(data, 0, length)); }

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

    // The two coders, made on the first message (the zlib replies never need them)
    // and released with the script domain.
    static class SpeexCoders
    {
        public static readonly SpeexState Encoder = new SpeexState(true);
        public static readonly SpeexState Decoder = new SpeexState(false);

        static SpeexCoders()
        {
            AppDomain.CurrentDomain.DomainUnload += Release;
            AppDomain.CurrentDomain.ProcessExit += Release;
        }

        static void Release(object sender, EventArgs e)
        {
            lock (codecLock)
            {
                Encoder.Release();
                Decoder.Release();
            }
        }
    }

    // One Speex narrowband coder with its own bit buffer.
    sealed class SpeexState
    {
        const string Library = "libspeex.so.1";
        const int NarrowbandMode = 0;
        const int SetEnhancement = 0;
        // Larger than the library's bit-buffer record on every platform it builds for.
        const int BitsRecordSize = 128;

        readonly bool encoding;
        IntPtr state;
        IntPtr bits;

        public SpeexState(bool encoding)
        {
            this.encoding = encoding;
            IntPtr mode = speex_lib_get_mode(NarrowbandMode);
            state = encoding ? speex_encoder_init(mode) : speex_decoder_init(mode);
            if (!encoding)
            {
                int on = 1;
                speex_decoder_ctl(state, SetEnhancement, ref on);
            }
            bits = Marshal.AllocHGlobal(BitsRecordSize);
            speex_bits_init(bits);
        }

        public void Release()
        {
            if (state == IntPtr.Zero)
                return;
            if (encoding)
                speex_encoder_destroy(state);
            else
                speex_decoder_destroy(state);
            speex_bits_destroy(bits);
            Marshal.FreeHGlobal(bits);
            state = IntPtr.Zero;
            bits = IntPtr.Zero;
        }

        public int Encode(short[] pcm, int frames, byte[] output)
        {
            if (state == IntPtr.Zero)
                return 0;
            speex_bits_reset(bits);
            var frame = new short[FrameSamples];
            for (int f = 0; f < frames; f++)
            {
                Array.Copy(pcm, f * FrameSamples, frame, 0, FrameSamples);
                speex_encode_int(state, frame, bits);
            }
            return speex_bits_write(bits, output, output.Length);
        }

        // Frames until the stream ends or the buffer is full.
        public void Decode(byte[] input, int length, short[] pcm)
        {
            if (state == IntPtr.Zero)
                return;
            speex_bits_read_from(bits, input, length);
            var frame = new short[FrameSamples];
            for (int offset = 0; offset + FrameSamples <= pcm.Length; offset += FrameSamples)
            {
                if (speex_decode_int(state, bits, frame) != 0)
                    break;
                Array.Copy(frame, 0, pcm, offset, FrameSamples);
            }
        }

        [DllImport(Library)] static extern IntPtr speex_lib_get_mode(int mode);
        [DllImport(Library)] static extern IntPtr speex_encoder_init(IntPtr mode);
        [DllImport(Library)] static extern IntPtr speex_decoder_init(IntPtr mode);
        [DllImport(Library)] static extern int speex_decoder_ctl(IntPtr state, int request, ref int value);
        [DllImport(Library)] static extern void speex_encoder_destroy(IntPtr state);
        [DllImport(Library)] static extern void speex_decoder_destroy(IntPtr state);
        [DllImport(Library)] static extern void speex_bits_init(IntPtr bits);
        [DllImport(Library)] static extern void speex_bits_destroy(IntPtr bits);
        [DllImport(Library)] static extern void speex_bits_reset(IntPtr bits);
        [DllImport(Library)] static extern int speex_encode_int(IntPtr state, short[] input, IntPtr bits);
        [DllImport(Library)] static extern int speex_bits_write(IntPtr bits, byte[] output, int maxBytes);
        [DllImport(Library)] static extern void speex_bits_read_from(IntPtr bits, byte[] input, int length);
        [DllImport(Library)] static extern int speex_decode_int(IntPtr state, IntPtr bits, short[] output);
    }
}
