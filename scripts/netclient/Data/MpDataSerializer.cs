// The binary object format: containers, typed values and class objects to bytes
// and back. Every count read from the wire is checked against the bytes left
// before anything is allocated, and nesting is limited to MaxNestingDepth.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using Mpx.Core;
using Mpx.Exceptions;
using Mpx.Util;

namespace Mpx.Entities.Data
{
    public class MpDataSerializer : IMpDataSerializer
    {
        public static readonly string ClassMarkerKey = MpProtocolTable.ClassMarkerKey;
        public static readonly string ClassFieldsKey = MpProtocolTable.ClassFieldsKey;
        public static readonly string FieldNameKey = MpProtocolTable.FieldNameKey;
        public static readonly string FieldValueKey = MpProtocolTable.FieldValueKey;
        public const int MaxNestingDepth = MpProtocolTable.MaxNestingDepth;

        const string NotSerializableText = " is not serializable: class ";
        const string NotSerializableEnd = " does not implement MpSerializableType";
        const string NegativeArrayCountText = "Negative array count: ";
        const string TooShortEnd = " bytes, too short";

        static MpDataSerializer instance;
        static MpClassResolver classResolver;

        public static MpDataSerializer Instance
        {
            get
            {
                if (instance == null)
                    instance = new MpDataSerializer();
                return instance;
            }
        }

        public static MpClassResolver ClassResolver
        {
            get { return classResolver; }
            set { classResolver = value; }
        }

        public ByteArray ObjectToBinary(IMpDataObject obj)
        {
            var buffer = new ByteArray();
            WriteObject(buffer, obj);
            return buffer;
        }

        public ByteArray ArrayToBinary(IMpDataArray array)
        {
            var buffer = new ByteArray();
            WriteArray(buffer, array);
            return buffer;
        }

        void WriteObject(ByteArray buffer, IMpDataObject obj)
        {
            buffer.WriteByte((int)MpDataType.MpObject);
            buffer.WriteShort(checked((short)obj.Size()));
            foreach (string key in obj.GetKeys())
            {
                buffer.WriteUTF(key);
                MpDataWrapper wrapper = obj.GetData(key);
                EncodeValue(buffer, wrapper.Type, wrapper.Data);
            }
        }

        void WriteArray(ByteArray buffer, IMpDataArray array)
        {
            buffer.WriteByte((int)MpDataType.MpArray);
            int count = array.Size();
            buffer.WriteShort(checked((short)count));
            for (int i = 0; i < count; ++i)
            {
                MpDataWrapper wrapper = array.GetWrappedElementAt(i);
                EncodeValue(buffer, wrapper.Type, wrapper.Data);
            }
        }

        static T Expect<T>(object value, int code)
        {
            if (value is T && (!typeof(T).IsArray || value.GetType() == typeof(T)))
                return (T)value;
            throw new InvalidCastException("Type code " + code + " cannot hold "
                + (value == null ? "no value" : value.GetType().Name));
        }

        // A value that fails part-way is cut off again, so the target is left unchanged.
        ByteArray EncodeValue(ByteArray buffer, int code, object value)
        {
            if (code >= 20 || code < 0)
                throw new MpCodecError("Unknown type code for encoding: " + code);
            int start = buffer.Length;
            try
            {
                WriteValue(buffer, code, value);
            }
            catch
            {
                buffer.TruncateTo(start);
                throw;
            }
            return buffer;
        }

        void WriteValue(ByteArray part, int code, object value)
        {
            switch ((MpDataType)code)
            {
                case MpDataType.Null:
                    part.WriteByte(code);
                    break;
                case MpDataType.Bool: part.WriteByte(code); part.WriteBool(Expect<bool>(value, code)); break;
                case MpDataType.Byte: part.WriteByte(code); part.WriteByte(Expect<byte>(value, code)); break;
                case MpDataType.Short: part.WriteByte(code); part.WriteShort(Expect<short>(value, code)); break;
                case MpDataType.Int: part.WriteByte(code); part.WriteInt(Expect<int>(value, code)); break;
                case MpDataType.Long: part.WriteByte(code); part.WriteLong(Expect<long>(value, code)); break;
                case MpDataType.Float: part.WriteByte(code); part.WriteFloat(Expect<float>(value, code)); break;
                case MpDataType.Double: part.WriteByte(code); part.WriteDouble(Expect<double>(value, code)); break;
                case MpDataType.UtfString: part.WriteByte(code); part.WriteUTF(Expect<string>(value, code)); break;
                case MpDataType.BoolArray:
                {
                    var a = Expect<bool[]>(value, code);
                    WriteCount(part, code, a.Length);
                    foreach (bool v in a) part.WriteBool(v);
                    break;
                }
                case MpDataType.ByteArray:
                {
                    byte[] bytes = Expect<ByteArray>(value, code).Bytes;
                    part.WriteByte(code);
                    part.WriteInt(bytes.Length);
                    part.WriteBytes(bytes);
                    break;
                }
                case MpDataType.ShortArray:
                {
                    var a = Expect<short[]>(value, code);
                    WriteCount(part, code, a.Length);
                    foreach (short v in a) part.WriteShort(v);
                    break;
                }
                case MpDataType.IntArray:
                {
                    var a = Expect<int[]>(value, code);
                    WriteCount(part, code, a.Length);
                    foreach (int v in a) part.WriteInt(v);
                    break;
                }
                case MpDataType.LongArray:
                {
                    var a = Expect<long[]>(value, code);
                    WriteCount(part, code, a.Length);
                    foreach (long v in a) part.WriteLong(v);
                    break;
                }
                case MpDataType.FloatArray:
                {
                    var a = Expect<float[]>(value, code);
                    WriteCount(part, code, a.Length);
                    foreach (float v in a) part.WriteFloat(v);
                    break;
                }
                case MpDataType.DoubleArray:
                {
                    var a = Expect<double[]>(value, code);
                    WriteCount(part, code, a.Length);
                    foreach (double v in a) part.WriteDouble(v);
                    break;
                }
                case MpDataType.UtfStringArray:
                {
                    var a = Expect<string[]>(value, code);
                    WriteCount(part, code, a.Length);
                    foreach (string v in a) part.WriteUTF(v);
                    break;
                }
                case MpDataType.MpArray:
                    WriteArray(part, Expect<IMpDataArray>(value, code));
                    break;
                case MpDataType.MpObject:
                    WriteObject(part, Expect<MpDataObject>(value, code));
                    break;
                case MpDataType.Class:
                    if (value == null)
                        throw new InvalidCastException("Type code 19 cannot hold no value");
                    WriteObject(part, ClassToObject(value));
                    break;
            }
        }

        static void WriteCount(ByteArray part, int code, int count)
        {
            part.WriteByte(code);
            part.WriteShort(checked((short)count));
        }

        public IMpDataObject BinaryToObject(ByteArray data)
        {
            if (data.Length < 3)
                throw new MpCodecError("Cannot decode an MpDataObject from " + data.Length + TooShortEnd);
            data.Position = 0;
            return DecodeObject(data, 0);
        }

        public IMpDataArray BinaryToArray(ByteArray data)
        {
            if (data.Length < 3)
                throw new MpCodecError("Cannot decode an MpDataArray from " + data.Length + TooShortEnd);
            data.Position = 0;
            return DecodeArray(data, 0);
        }

        static void CheckDepth(int depth)
        {
            if (depth >= MaxNestingDepth)
                throw new MpCodecError("Containers nested deeper than " + MaxNestingDepth);
        }

        // A count of elements of at least minBytes each must fit in what is left.
        static void CheckFits(ByteArray data, int count, int minBytes)
        {
            if ((long)count * minBytes > data.BytesAvailable)
                throw new MpCodecError("Count " + count + " exceeds the " + data.BytesAvailable + " bytes left");
        }

        static void CheckLeadingByte(ByteArray data, MpDataType expected)
        {
            int found = data.ReadByte();
            if (found != (int)expected)
                throw new MpCodecError("Invalid type byte, expected: " + (int)expected + ", found: " + found);
        }

        MpDataObject DecodeObject(ByteArray data, int depth)
        {
            CheckDepth(depth);
            CheckLeadingByte(data, MpDataType.MpObject);
            int count = data.ReadShort();
            if (count < 0)
                throw new MpCodecError("Negative MpDataObject entry count: " + count);
            CheckFits(data, count, 3);
            var obj = new MpDataObject();
            for (int i = 0; i < count; ++i)
            {
                string key = data.ReadUTF();
                MpDataWrapper wrapper = DecodeValue(data, depth);
                if (wrapper == null)
                    throw new MpCodecError("Could not decode the value of key: " + key);
                obj.Put(key, wrapper);
            }
            return obj;
        }

        MpDataArray DecodeArray(ByteArray data, int depth)
        {
            CheckDepth(depth);
            CheckLeadingByte(data, MpDataType.MpArray);
            int count = data.ReadShort();
            if (count < 0)
                throw new MpCodecError("Negative MpDataArray element count: " + count);
            CheckFits(data, count, 1);
            var array = new MpDataArray();
            for (int i = 0; i < count; ++i)
            {
                MpDataWrapper wrapper = DecodeValue(data, depth);
                if (wrapper == null)
                    throw new MpCodecError("Could not decode the element at index: " + i);
                array.Add(wrapper);
            }
            return array;
        }

        int ReadArrayCount(ByteArray data, int elementBytes)
        {
            int count = data.ReadShort();
            if (count < 0)
                throw new MpCodecError(NegativeArrayCountText + count);
            CheckFits(data, count, elementBytes);
            return count;
        }

        MpDataWrapper DecodeValue(ByteArray data, int depth)
        {
            int code = data.ReadByte();
            switch (code)
            {
                case 0: return new MpDataWrapper(code, null);
                case 1: return new MpDataWrapper(code, data.ReadBool());
                case 2: return new MpDataWrapper(code, data.ReadByte());
                case 3: return new MpDataWrapper(code, data.ReadShort());
                case 4: return new MpDataWrapper(code, data.ReadInt());
                case 5: return new MpDataWrapper(code, data.ReadLong());
                case 6: return new MpDataWrapper(code, data.ReadFloat());
                case 7: return new MpDataWrapper(code, data.ReadDouble());
                case 8: return new MpDataWrapper(code, data.ReadUTF());
                case 9:
                {
                    var a = new bool[ReadArrayCount(data, 1)];
                    for (int i = 0; i < a.Length; ++i) a[i] = data.ReadBool();
                    return new MpDataWrapper(code, a);
                }
                case 10:
                {
                    int count = data.ReadInt();
                    if (count < 0)
                        throw new MpCodecError(NegativeArrayCountText + count);
                    CheckFits(data, count, 1);
                    return new MpDataWrapper(code, new ByteArray(data.ReadBytes(count)));
                }
                case 11:
                {
                    var a = new short[ReadArrayCount(data, 2)];
                    for (int i = 0; i < a.Length; ++i) a[i] = data.ReadShort();
                    return new MpDataWrapper(code, a);
                }
                case 12:
                {
                    var a = new int[ReadArrayCount(data, 4)];
                    for (int i = 0; i < a.Length; ++i) a[i] = data.ReadInt();
                    return new MpDataWrapper(code, a);
                }
                case 13:
                {
                    var a = new long[ReadArrayCount(data, 8)];
                    for (int i = 0; i < a.Length; ++i) a[i] = data.ReadLong();
                    return new MpDataWrapper(code, a);
                }
                case 14:
                {
                    var a = new float[ReadArrayCount(data, 4)];
                    for (int i = 0; i < a.Length; ++i) a[i] = data.ReadFloat();
                    return new MpDataWrapper(code, a);
                }
                case 15:
                {
                    var a = new double[ReadArrayCount(data, 8)];
                    for (int i = 0; i < a.Length; ++i) a[i] = data.ReadDouble();
                    return new MpDataWrapper(code, a);
                }
                case 16:
                {
                    var a = new string[ReadArrayCount(data, 2)];
                    for (int i = 0; i < a.Length; ++i) a[i] = data.ReadUTF();
                    return new MpDataWrapper(code, a);
                }
                case 17:
                    data.Position = data.Position - 1;
                    return new MpDataWrapper(code, DecodeArray(data, depth + 1));
                case 18:
                {
                    data.Position = data.Position - 1;
                    MpDataObject obj = DecodeObject(data, depth + 1);
                    if (obj.ContainsKey(ClassMarkerKey) && obj.ContainsKey(ClassFieldsKey))
                        return new MpDataWrapper(MpDataType.Class, ObjectToClass(obj, depth + 1));
                    return new MpDataWrapper(code, obj);
                }
                default:
                    throw new Exception("Unknown type code while decoding: " + code);
            }
        }

        MpDataObject ClassToObject(object instance)
        {
            Type type = instance.GetType();
            if (!(instance is MpSerializableType))
                throw new MpCodecError("Cannot serialize " + instance + NotSerializableText + type.FullName + NotSerializableEnd);
            var obj = new MpDataObject();
            obj.PutUtfString(ClassMarkerKey, type.FullName);
            var fields = new MpDataArray();
            obj.PutMpArray(ClassFieldsKey, fields);
            foreach (FieldInfo field in MpSerializableTypes.GetFields(type))
            {
                MpDataWrapper wrapper = WrapField(field.GetValue(instance));
                if (wrapper == null)
                    throw new MpCodecError("Cannot serialize " + instance + ", field " + field.Name
                        + NotSerializableText + field.FieldType.FullName + UnsupportedEnd);
                var descriptor = new MpDataObject();
                descriptor.PutUtfString(FieldNameKey, field.Name);
                descriptor.Put(FieldValueKey, wrapper);
                fields.AddMpObject(descriptor);
            }
            return obj;
        }

        const string UnsupportedEnd = ": unsupported field type";

        MpDataWrapper WrapField(object value)
        {
            if (value == null) return new MpDataWrapper(MpDataType.Null, null);
            if (value is bool) return new MpDataWrapper(MpDataType.Bool, value);
            if (value is byte) return new MpDataWrapper(MpDataType.Byte, value);
            if (value is short) return new MpDataWrapper(MpDataType.Short, value);
            if (value is int) return new MpDataWrapper(MpDataType.Int, value);
            if (value is long) return new MpDataWrapper(MpDataType.Long, value);
            if (value is float) return new MpDataWrapper(MpDataType.Float, value);
            if (value is double) return new MpDataWrapper(MpDataType.Double, value);
            if (value is string) return new MpDataWrapper(MpDataType.UtfString, value);
            var list = value as ArrayList;
            if (list != null)
            {
                var array = new MpDataArray();
                foreach (object element in list)
                {
                    MpDataWrapper wrapper = WrapField(element);
                    if (wrapper == null)
                        throw new MpCodecError("Cannot serialize list element " + element + UnsupportedEnd);
                    array.Add(wrapper);
                }
                return new MpDataWrapper(MpDataType.MpArray, array);
            }
            if (value is MpSerializableType)
                return new MpDataWrapper(MpDataType.MpObject, ClassToObject(value));
            var table = value as Hashtable;
            if (table != null)
            {
                var obj = new MpDataObject();
                foreach (DictionaryEntry entry in table)
                {
                    var key = entry.Key as string;
                    if (key == null)
                        throw new InvalidCastException("Hashtable key is not a string: " + entry.Key);
                    MpDataWrapper wrapper = WrapField(entry.Value);
                    if (wrapper == null)
                        throw new MpCodecError("Cannot serialize Hashtable key " + key + ", value " + entry.Value + UnsupportedEnd);
                    obj.Put(key, wrapper);
                }
                return new MpDataWrapper(MpDataType.MpObject, obj);
            }
            return null;
        }

        object ObjectToClass(IMpDataObject obj, int depth)
        {
            if (!obj.ContainsKey(ClassMarkerKey) || !obj.ContainsKey(ClassFieldsKey))
                throw new MpCodecError("Not a class object: the class marker or field list is missing");
            string className = obj.GetUtfString(ClassMarkerKey);
            Type type = className == null ? null
                : (classResolver != null ? classResolver(className) : MpSerializableTypes.Resolve(className));
            if (type == null)
                throw new MpCodecError("Unknown serializable class: " + className);
            // A peer-named type is checked before anything of it is constructed.
            if (!typeof(MpSerializableType).IsAssignableFrom(type) || type.IsAbstract)
                throw new MpCodecError("Cannot deserialize " + className + NotSerializableText + type.FullName + NotSerializableEnd);
            object instance = MpSerializableTypes.CreateInstance(type);
            IMpDataArray fields = obj.GetMpArray(ClassFieldsKey);
            for (int i = 0; i < fields.Size(); ++i)
            {
                IMpDataObject descriptor = fields.GetMpObject(i);
                string name = descriptor.GetUtfString(FieldNameKey);
                object value = UnwrapField(descriptor.GetData(FieldValueKey), depth + 1);
                FieldInfo field = name == null ? null : MpSerializableTypes.FindField(type, name);
                if (field != null)
                    field.SetValue(instance, value);
            }
            return instance;
        }

        object UnwrapField(MpDataWrapper wrapper, int depth)
        {
            CheckDepth(depth);
            switch ((MpDataType)wrapper.Type)
            {
                case MpDataType.MpArray:
                {
                    var array = (IMpDataArray)wrapper.Data;
                    var list = new ArrayList();
                    for (int i = 0; i < array.Size(); ++i)
                        list.Add(UnwrapField(array.GetWrappedElementAt(i), depth + 1));
                    return list;
                }
                case MpDataType.MpObject:
                {
                    var obj = (IMpDataObject)wrapper.Data;
                    if (obj.ContainsKey(ClassMarkerKey) && obj.ContainsKey(ClassFieldsKey))
                        return ObjectToClass(obj, depth + 1);
                    var table = new Hashtable();
                    foreach (string key in obj.GetKeys())
                        table[key] = UnwrapField(obj.GetData(key), depth + 1);
                    return table;
                }
                default:
                    return wrapper.Type >= 9 && wrapper.Type <= 16 ? null : wrapper.Data;
            }
        }
    }
}
