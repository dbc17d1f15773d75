// The object container: text keys to typed values, listed in insertion order.
using System.Collections.Generic;
using Mpx.Util;

namespace Mpx.Entities.Data
{
    public class MpDataObject : IMpDataObject
    {
        readonly Dictionary<string, MpDataWrapper> dataHolder = new Dictionary<string, MpDataWrapper>();
        readonly List<string> keys = new List<string>();
        readonly IMpDataSerializer serializer;

        public MpDataObject()
        {
            serializer = MpDataSerializer.Instance;
        }

        public static MpDataObject NewInstance()
        {
            return new MpDataObject();
        }

        public static MpDataObject NewFromBinaryData(ByteArray data)
        {
            return MpDataSerializer.Instance.BinaryToObject(data) as MpDataObject;
        }

        public bool IsNull(string key)
        {
            MpDataWrapper wrapper;
            return !dataHolder.TryGetValue(key, out wrapper) || wrapper == null || wrapper.Data == null;
        }

        public bool ContainsKey(string key) { return dataHolder.ContainsKey(key); }

        public void RemoveElement(string key)
        {
            if (dataHolder.Remove(key))
                keys.Remove(key);
        }

        public string[] GetKeys() { return keys.ToArray(); }
        public int Size() { return dataHolder.Count; }
        public ByteArray ToBinary() { return serializer.ObjectToBinary(this); }

        public string GetDump(bool format)
        {
            string dump = MpDumpFormatter.ObjectDump(this);
            return format ? MpDumpFormatter.PrettyPrint(dump) : dump;
        }

        public string GetDump() { return GetDump(true); }
        public string GetHexDump() { return MpDumpFormatter.HexDump(ToBinary()); }

        public MpDataWrapper GetData(string key) { return dataHolder[key]; }

        // The value under the key as exactly T, or T's zero value for an absent key.
        public T GetValue<T>(string key)
        {
            MpDataWrapper wrapper;
            if (!dataHolder.TryGetValue(key, out wrapper))
                return default(T);
            return MpDataValues.Value<T>(wrapper);
        }

        T GetReference<T>(string key) where T : class
        {
            MpDataWrapper wrapper;
            dataHolder.TryGetValue(key, out wrapper);
            return MpDataValues.Reference<T>(wrapper);
        }

        public bool GetBool(string key) { return GetValue<bool>(key); }
        public byte GetByte(string key) { return GetValue<byte>(key); }
        public short GetShort(string key) { return GetValue<short>(key); }
        public int GetInt(string key) { return GetValue<int>(key); }
        public long GetLong(string key) { return GetValue<long>(key); }
        public float GetFloat(string key) { return GetValue<float>(key); }
        public double GetDouble(string key) { return GetValue<double>(key); }
        public string GetUtfString(string key) { return GetReference<string>(key); }
        public bool[] GetBoolArray(string key) { return GetReference<bool[]>(key); }
        public ByteArray GetByteArray(string key) { return GetReference<ByteArray>(key); }
        public short[] GetShortArray(string key) { return GetReference<short[]>(key); }
        public int[] GetIntArray(string key) { return GetReference<int[]>(key); }
        public long[] GetLongArray(string key) { return GetReference<long[]>(key); }
        public float[] GetFloatArray(string key) { return GetReference<float[]>(key); }
        public double[] GetDoubleArray(string key) { return GetReference<double[]>(key); }
        public string[] GetUtfStringArray(string key) { return GetReference<string[]>(key); }
        public IMpDataArray GetMpArray(string key) { return GetReference<IMpDataArray>(key); }
        public IMpDataObject GetMpObject(string key) { return GetReference<IMpDataObject>(key); }
        public object GetClass(string key) { return dataHolder[key].Data; }

        public void PutNull(string key) { Put(key, new MpDataWrapper(MpDataType.Null, null)); }
        public void PutBool(string key, bool value) { Put(key, new MpDataWrapper(MpDataType.Bool, value)); }
        public void PutByte(string key, byte value) { Put(key, new MpDataWrapper(MpDataType.Byte, value)); }
        public void PutShort(string key, short value) { Put(key, new MpDataWrapper(MpDataType.Short, value)); }
        public void PutInt(string key, int value) { Put(key, new MpDataWrapper(MpDataType.Int, value)); }
        public void PutLong(string key, long value) { Put(key, new MpDataWrapper(MpDataType.Long, value)); }
        public void PutFloat(string key, float value) { Put(key, new MpDataWrapper(MpDataType.Float, value)); }
        public void PutDouble(string key, double value) { Put(key, new MpDataWrapper(MpDataType.Double, value)); }
        public void PutUtfString(string key, string value) { Put(key, new MpDataWrapper(MpDataType.UtfString, value)); }
        public void PutBoolArray(string key, bool[] value) { Put(key, new MpDataWrapper(MpDataType.BoolArray, value)); }
        public void PutByteArray(string key, ByteArray value) { Put(key, new MpDataWrapper(MpDataType.ByteArray, value)); }
        public void PutShortArray(string key, short[] value) { Put(key, new MpDataWrapper(MpDataType.ShortArray, value)); }
        public void PutIntArray(string key, int[] value) { Put(key, new MpDataWrapper(MpDataType.IntArray, value)); }
        public void PutLongArray(string key, long[] value) { Put(key, new MpDataWrapper(MpDataType.LongArray, value)); }
        public void PutFloatArray(string key, float[] value) { Put(key, new MpDataWrapper(MpDataType.FloatArray, value)); }
        public void PutDoubleArray(string key, double[] value) { Put(key, new MpDataWrapper(MpDataType.DoubleArray, value)); }
        public void PutUtfStringArray(string key, string[] value) { Put(key, new MpDataWrapper(MpDataType.UtfStringArray, value)); }
        public void PutMpArray(string key, IMpDataArray value) { Put(key, new MpDataWrapper(MpDataType.MpArray, value)); }
        public void PutMpObject(string key, IMpDataObject value) { Put(key, new MpDataWrapper(MpDataType.MpObject, value)); }
        public void PutClass(string key, object value) { Put(key, new MpDataWrapper(MpDataType.Class, value)); }

        // A key stored again keeps its place in the key order and takes the new value.
        public void Put(string key, MpDataWrapper wrapper)
        {
            if (!dataHolder.ContainsKey(key))
                keys.Add(key);
            dataHolder[key] = wrapper;
        }
    }
}
