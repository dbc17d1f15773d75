// Value rules shared by every variable kind: type inference, strict typed
// reads and the name-type-value wire form.
using System;
using Mpx.Entities.Data;
using Mpx.Exceptions;

namespace Mpx.Entities.Variables
{
    static class MpVariableValues
    {
        const string UnsupportedTypeText = "Unsupported type of variable value: ";

        public static int InferType(object value)
        {
            if (value == null)
                return (int)MpVariableType.Null;
            Type type = value.GetType();
            if (type == typeof(bool)) return (int)MpVariableType.Bool;
            if (type == typeof(int)) return (int)MpVariableType.Int;
            if (type == typeof(double)) return (int)MpVariableType.Double;
            if (type == typeof(string)) return (int)MpVariableType.String;
            if (type == typeof(MpDataObject)) return (int)MpVariableType.Object;
            if (type == typeof(MpDataArray)) return (int)MpVariableType.Array;
            throw new MpError(UnsupportedTypeText + type.FullName);
        }

        // The value as exactly T; another kind or no value is an invalid cast.
        public static T Strict<T>(object value) where T : struct
        {
            if (!(value is T))
                throw new InvalidCastException("Variable value is not a " + typeof(T).Name);
            return (T)value;
        }

        public static object ElementAt(IMpDataArray array, int index)
        {
            return array.Size() > index ? array.GetElementAt(index) : null;
        }

        public static MpDataArray ToMpArray(string name, int type, object value)
        {
            MpDataArray array = MpDataArray.NewInstance();
            array.AddUtfString(name);
            array.AddByte((byte)type);
            switch (type)
            {
                case (int)MpVariableType.Null: array.AddNull(); break;
                case (int)MpVariableType.Bool: array.AddBool(Convert.ToBoolean(value)); break;
                case (int)MpVariableType.Int: array.AddInt(Convert.ToInt32(value)); break;
                case (int)MpVariableType.Double: array.AddDouble(Convert.ToDouble(value)); break;
                case (int)MpVariableType.String: array.AddUtfString(Convert.ToString(value)); break;
                case (int)MpVariableType.Object: array.AddMpObject((IMpDataObject)value); break;
                case (int)MpVariableType.Array: array.AddMpArray((IMpDataArray)value); break;
            }
            return array;
        }

        public static string TypeName(int type)
        {
            return Enum.IsDefined(typeof(MpVariableType), type) ? ((MpVariableType)type).ToString() : type.ToString();
        }
    }
}
