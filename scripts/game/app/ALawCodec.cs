// G.711 A-law on 16-bit samples: the segment of each magnitude and the expansion
// of each code, both filled once.
public static class ALawCodec
{
    const int Clip = 32635;
    const int EvenBits = 0x55;

    static readonly byte[] segmentTable = new byte[128];
    static readonly short[] expansionTable = new short[256];

    static ALawCodec()
    {
        for (int k = 1; k < 128; k++)
        {
            int segment = 1;
            while ((k >> segment) != 0)
                segment++;
            segmentTable[k] = (byte)segment;
        }
        for (int code = 0; code < 256; code++)
            expansionTable[code] = Expand(code);
    }

    static short Expand(int code)
    {
        code ^= EvenBits;
        int magnitude = (code & 0x0F) << 4;
        int segment = (code & 0x70) >> 4;
        if (segment == 0)
            magnitude += 8;
        else
            magnitude = (magnitude + 0x108) << (segment - 1);
        return (short)((code & 0x80) != 0 ? magnitude : -magnitude);
    }

    public static byte EncodeSample(short sample)
    {
        int x = sample;
        int sign = (~x >> 8) & 0x80;
        // The one's complement, as G.711 takes it: plain negation would leave -32768
        // negative and round negative multiples of 16 one step off.
        if (sign == 0)
            x = -x - 1;
        if (x > Clip)
            x = Clip;
        int code;
        if (x >= 256)
        {
            int e = segmentTable[(x >> 8) & 0x7F];
            int m = (x >> (e + 3)) & 0x0F;
            code = (e << 4) | m;
        }
        else
        {
            code = x >> 4;
        }
        return (byte)(code ^ (sign ^ EvenBits));
    }

    public static short DecodeSample(byte code) { return expansionTable[code]; }
}
