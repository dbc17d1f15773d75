// Type codes of the binary object format, one unsigned byte on the wire.
namespace Mpx.Entities.Data
{
    public enum MpDataType
    {
        Null = 0,
        Bool = 1,
        Byte = 2,
        Short = 3,
        Int = 4,
        Long = 5,
        Float = 6,
        Double = 7,
        UtfString = 8,
        BoolArray = 9,
        ByteArray = 10,
        ShortArray = 11,
        IntArray = 12,
        LongArray = 13,
        FloatArray = 14,
        DoubleArray = 15,
        UtfStringArray = 16,
        MpArray = 17,
        MpObject = 18,
        Class = 19
    }
}
