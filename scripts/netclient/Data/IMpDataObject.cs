// The object container: text keys to typed values.
using Mpx.Util;

namespace Mpx.Entities.Data
{
    public interface IMpDataObject
    {
        bool IsNull(string key);
        bool ContainsKey(string key);
        void RemoveElement(string key);
        string[] GetKeys();
        int Size();
        ByteArray ToBinary();
        string GetDump(bool format);
        string GetDump();
        string GetHexDump();
        MpDataWrapper GetData(string key);
        bool GetBool(string key);
        byte GetByte(string key);
        short GetShort(string key);
        int GetInt(string key);
        long GetLong(string key);
        float GetFloat(string key);
        double GetDouble(string key);
        string GetUtfString(string key);
        bool[] GetBoolArray(string key);
        ByteArray GetByteArray(string key);
        short[] GetShortArray(string key);
        int[] GetIntArray(string key);
        long[] GetLongArray(string key);
        float[] GetFloatArray(string key);
        double[] GetDoubleArray(string key);
        string[] GetUtfStringArray(string key);
        IMpDataArray GetMpArray(string key);
        IMpDataObject GetMpObject(string key);
        object GetClass(string key);
        void PutNull(string key);
        void PutBool(string key, bool value);
        void PutByte(string key, byte value);
        void PutShort(string key, short value);
        void PutInt(string key, int value);
        void PutLong(string key, long value);
        void PutFloat(string key, float value);
        void PutDouble(string key, double value);
        void PutUtfString(string key, string value);
        void PutBoolArray(string key, bool[] value);
        void PutByteArray(string key, ByteArray value);
        void PutShortArray(string key, short[] value);
        void PutIntArray(string key, int[] value);
        void PutLongArray(string key, long[] value);
        void PutFloatArray(string key, float[] value);
        void PutDoubleArray(string key, double[] value);
        void PutUtfStringArray(string key, string[] value);
        void PutMpArray(string key, IMpDataArray value);
        void PutMpObject(string key, IMpDataObject value);
        void PutClass(string key, object value);
        void Put(string key, MpDataWrapper wrapper);
    }
}
