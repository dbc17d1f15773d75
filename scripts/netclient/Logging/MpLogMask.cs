// Copies of containers for log output with session tokens and login data masked.
using Mpx.Core;
using Mpx.Entities.Data;

namespace Mpx.Logging
{
    public static class MpLogMask
    {
        public static bool IsSensitive(string key)
        {
            return System.Array.IndexOf(MpProtocolTable.SensitiveKeys, key) >= 0;
        }

        // The object itself when nothing in it is sensitive, else a masked copy.
        public static IMpDataObject Masked(IMpDataObject obj)
        {
            return Needs(obj, 0) ? Copy(obj, 0) : obj;
        }

        // The login request sends its parameters under the key every request shares for a
        // parameter object: in an object that holds a password, that key is masked too.
        static bool IsSensitiveIn(IMpDataObject obj, string key)
        {
            return IsSensitive(key) || (key == MpProtocolTable.ParamObjectKey && obj.ContainsKey(MpProtocolTable.LoginPasswordKey));
        }

        static bool Needs(IMpDataObject obj, int depth)
        {
            if (depth >= MpProtocolTable.MaxNestingDepth)
                return true;
            foreach (string key in obj.GetKeys())
                if (IsSensitiveIn(obj, key) || NeedsNested(obj.GetData(key).Data, depth))
                    return true;
            return false;
        }

        static bool NeedsNested(object value, int depth)
        {
            var obj = value as IMpDataObject;
            if (obj != null)
                return Needs(obj, depth + 1);
            var array = value as IMpDataArray;
            if (array == null)
                return false;
            if (depth + 1 >= MpProtocolTable.MaxNestingDepth)
                return true;
            for (int i = 0; i < array.Size(); ++i)
                if (NeedsNested(array.GetWrappedElementAt(i).Data, depth + 1))
                    return true;
            return false;
        }

        static MpDataWrapper CopyValue(MpDataWrapper wrapper, int depth)
        {
            if (depth >= MpProtocolTable.MaxNestingDepth)
                return new MpDataWrapper(MpDataType.UtfString, MpProtocolTable.MaskedValue);
            if (wrapper.Data is IMpDataObject)
                return new MpDataWrapper(wrapper.Type, Copy((IMpDataObject)wrapper.Data, depth + 1));
            if (wrapper.Data is IMpDataArray)
            {
                var source = (IMpDataArray)wrapper.Data;
                var copy = new MpDataArray();
                for (int i = 0; i < source.Size(); ++i)
                    copy.Add(CopyValue(source.GetWrappedElementAt(i), depth + 1));
                return new MpDataWrapper(wrapper.Type, copy);
            }
            return wrapper;
        }

        static MpDataObject Copy(IMpDataObject obj, int depth)
        {
            var copy = new MpDataObject();
            foreach (string key in obj.GetKeys())
            {
                if (IsSensitiveIn(obj, key))
                    copy.PutUtfString(key, MpProtocolTable.MaskedValue);
                else
                    copy.Put(key, CopyValue(obj.GetData(key), depth));
            }
            return copy;
        }
    }
}
