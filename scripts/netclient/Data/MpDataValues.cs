// The typed reads shared by both containers: exact kinds only, no widening.
using System;

namespace Mpx.Entities.Data
{
    static class MpDataValues
    {
        // Plain numbers and booleans.
        public static T Value<T>(MpDataWrapper wrapper)
        {
            object value = wrapper == null ? null : wrapper.Data;
            if (value is T)
                return (T)value;
            throw Mismatch(typeof(T), value);
        }

        // Texts, byte buffers, containers and typed arrays: no value reads as nothing.
        public static T Reference<T>(MpDataWrapper wrapper) where T : class
        {
            object value = wrapper == null ? null : wrapper.Data;
            if (value == null)
                return null;
            var typed = value as T;
            if (typed == null || (typeof(T).IsArray && value.GetType() != typeof(T)))
                throw Mismatch(typeof(T), value);
            return typed;
        }

        static InvalidCastException Mismatch(Type wanted, object value)
        {
            return new InvalidCastException("Cannot read " + (value == null ? "no value" : value.GetType().Name)
                + " as " + wanted.Name);
        }
    }
}
