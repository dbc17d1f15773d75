// The array container: an ordered list of typed values.
using System;
using System.Collections;
using System.Collections.Generic;
using Mpx.Exceptions;
using Mpx.Util;

namespace Mpx.Entities.Data
{
    public class MpDataArray : IMpDataArray, ICollection
    {
        readonly List<MpDataWrapper> dataHolder = new List<MpDataWrapper>();
        readonly IMpDataSerializer serializer;

        public MpDataArray()
        {
            serializer = MpDataSerializer.Instance;
        }

        public static MpDataArray NewInstance()
        {
            return new MpDataArray();
        }

        public static MpDataArray NewFromBinaryData(ByteArray data)
        {
            return MpDataSerializer.Instance.BinaryToArray(data) as MpDataArray;
        }

        public bool Contains(object value)
        {
            if (value is IMpDataArray || value is IMpDataObject)
                throw new MpError("MpDataArray.Contains cannot search for a data container");
            foreach (var wrapper in dataHolder)
                if (object.Equals(wrapper == null ? null : wrapper.Data, value))
                    return true;
            return false;
        }

        public object GetElementAt(int index)
        {
            var wrapper = dataHolder[index];
            return wrapper == null ? null : wrapper.Data;
        }

        public MpDataWrapper GetWrappedElementAt(int index) { return dataHolder[index]; }

        public object RemoveElementAt(int index)
        {
            if (index >= dataHolder.Count)
                return null;
            var wrapper = dataHolder[index];
            dataHolder.RemoveAt(index);
            return wrapper == null ? null : wrapper.Data;
        }

        public int Size() { return dataHolder.Count; }
        public ByteArray ToBinary() { return serializer.ArrayToBinary(this); }

        public string GetDump(bool format)
        {
            string dump = MpDumpFormatter.ArrayDump(this);
            return format ? MpDumpFormatter.PrettyPrint(dump) : dump;
        }

        public string GetDump() { return GetDump(true); }
        public string GetHexDump() { return MpDumpFormatter.HexDump(ToBinary()); }

        public void AddNull() { Add(new MpDataWrapper(MpDataType.Null, null)); }
        public void AddBool(bool value) { Add(new MpDataWrapper(MpDataType.Bool, value)); }
        public void AddByte(byte value) { Add(new MpDataWrapper(MpDataType.Byte, value)); }
        public void AddShort(short value) { Add(new MpDataWrapper(MpDataType.Short, value)); }
        public void AddInt(int value) { Add(new MpDataWrapper(MpDataType.Int, value)); }
        public void AddLong(long value) { Add(new MpDataWrapper(MpDataType.Long, value)); }
        public void AddFloat(float value) { Add(new MpDataWrapper(MpDataType.Float, value)); }
        public void AddDouble(double value) { Add(new MpDataWrapper(MpDataType.Double, value)); }
        public void AddUtfString(string value) { Add(new MpDataWrapper(MpDataType.UtfString, value)); }
        public void AddBoolArray(bool[] value) { Add(new MpDataWrapper(MpDataType.BoolArray, value)); }
        public void AddByteArray(ByteArray value) { Add(new MpDataWrapper(MpDataType.ByteArray, value)); }
        public void AddShortArray(short[] value) { Add(new MpDataWrapper(MpDataType.ShortArray, value)); }
        public void AddIntArray(int[] value) { Add(new MpDataWrapper(MpDataType.IntArray, value)); }
        public void AddLongArray(long[] value) { Add(new MpDataWrapper(MpDataType.LongArray, value)); }
        public void AddFloatArray(float[] value) { Add(new MpDataWrapper(MpDataType.FloatArray, value)); }
        public void AddDoubleArray(double[] value) { Add(new MpDataWrapper(MpDataType.DoubleArray, value)); }
        public void AddUtfStringArray(string[] value) { Add(new MpDataWrapper(MpDataType.UtfStringArray, value)); }
        public void AddMpArray(IMpDataArray value) { Add(new MpDataWrapper(MpDataType.MpArray, value)); }
        public void AddMpObject(IMpDataObject value) { Add(new MpDataWrapper(MpDataType.MpObject, value)); }
        public void AddClass(object value) { Add(new MpDataWrapper(MpDataType.Class, value)); }
        public void Add(MpDataWrapper wrapper) { dataHolder.Add(wrapper); }

        public bool IsNull(int index)
        {
            if (index >= dataHolder.Count)
                return true;
            var wrapper = dataHolder[index];
            return wrapper == null || wrapper.Type == (int)MpDataType.Null;
        }

        // The value at the index as exactly T, or T's zero value past the end.
        public T GetValue<T>(int index)
        {
            if (index >= dataHolder.Count)
                return default(T);
            return MpDataValues.Value<T>(dataHolder[index]);
        }

        T GetReference<T>(int index) where T : class
        {
            if (index >= dataHolder.Count)
                return null;
            return MpDataValues.Reference<T>(dataHolder[index]);
        }

        public bool GetBool(int index) { return GetValue<bool>(index); }
        public byte GetByte(int index) { return GetValue<byte>(index); }
        public short GetShort(int index) { return GetValue<short>(index); }
        public int GetInt(int index) { return GetValue<int>(index); }
        public long GetLong(int index) { return GetValue<long>(index); }
        public float GetFloat(int index) { return GetValue<float>(index); }
        public double GetDouble(int index) { return GetValue<double>(index); }
        public string GetUtfString(int index) { return GetReference<string>(index); }
        public bool[] GetBoolArray(int index) { return GetReference<bool[]>(index); }
        public ByteArray GetByteArray(int index) { return GetReference<ByteArray>(index); }
        public short[] GetShortArray(int index) { return GetReference<short[]>(index); }
        public int[] GetIntArray(int index) { return GetReference<int[]>(index); }
        public long[] GetLongArray(int index) { return GetReference<long[]>(index); }
        public float[] GetFloatArray(int index) { return GetReference<float[]>(index); }
        public double[] GetDoubleArray(int index) { return GetReference<double[]>(index); }
        public string[] GetUtfStringArray(int index) { return GetReference<string[]>(index); }
        public IMpDataArray GetMpArray(int index) { return GetReference<IMpDataArray>(index); }
        public IMpDataObject GetMpObject(int index) { return GetReference<IMpDataObject>(index); }
        public object GetClass(int index) { return GetElementAt(index); }

        public int Count { get { return dataHolder.Count; } }
        public bool IsSynchronized { get { return false; } }
        public object SyncRoot { get { return this; } }

        public void CopyTo(Array array, int index)
        {
            ((ICollection)dataHolder).CopyTo(array, index);
        }

        public IEnumerator GetEnumerator()
        {
            return new MpDataArrayEnumerator(dataHolder);
        }
    }
}
