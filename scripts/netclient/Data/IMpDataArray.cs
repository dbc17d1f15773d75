// The array container: an ordered list of typed values.
using Mpx.Util;

namespace Mpx.Entities.Data
{
    public interface IMpDataArray
    {
        bool Contains(object value);
        object GetElementAt(int index);
        MpDataWrapper GetWrappedElementAt(int index);
        object RemoveElementAt(int index);
        int Size();
        ByteArray ToBinary();
        string GetDump(bool format);
        string GetDump();
        string GetHexDump();
        void AddNull();
        void AddBool(bool value);
        void AddByte(byte value);
        void AddShort(short value);
        void AddInt(int value);
        void AddLong(long value);
        void AddFloat(float value);
        void AddDouble(double value);
        void AddUtfString(string value);
        void AddBoolArray(bool[] value);
        void AddByteArray(ByteArray value);
        void AddShortArray(short[] value);
        void AddIntArray(int[] value);
        void AddLongArray(long[] value);
        void AddFloatArray(float[] value);
        void AddDoubleArray(double[] value);
        void AddUtfStringArray(string[] value);
        void AddMpArray(IMpDataArray value);
        void AddMpObject(IMpDataObject value);
        void AddClass(object value);
        void Add(MpDataWrapper wrapper);
        bool IsNull(int index);
        bool GetBool(int index);
        byte GetByte(int index);
        short GetShort(int index);
        int GetInt(int index);
        long GetLong(int index);
        float GetFloat(int index);
        double GetDouble(int index);
        string GetUtfString(int index);
        bool[] GetBoolArray(int index);
        ByteArray GetByteArray(int index);
        short[] GetShortArray(int index);
        int[] GetIntArray(int index);
        long[] GetLongArray(int index);
        float[] GetFloatArray(int index);
        double[] GetDoubleArray(int index);
        string[] GetUtfStringArray(int index);
        IMpDataArray GetMpArray(int index);
        IMpDataObject GetMpObject(int index);
        object GetClass(int index);
    }
}
