// The registry of the client's own serializable classes: only these are built
// from class objects that a peer sends. Fields are listed base class first, each
// class's fields in declaration order.
using System;
using System.Collections.Generic;
using System.Reflection;

namespace Mpx.Entities.Data
{
    public static class MpSerializableTypes
    {
        static readonly object registryLock = new object();
        static readonly Dictionary<string, Type> byName = new Dictionary<string, Type>();
        static readonly Dictionary<Type, FieldInfo[]> fieldLists = new Dictionary<Type, FieldInfo[]>();

        public static void Register(Type type)
        {
            if (!typeof(MpSerializableType).IsAssignableFrom(type) || type.IsAbstract)
                throw new ArgumentException(type.FullName + " is not a concrete MpSerializableType");
            if (type.GetConstructor(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic, null, Type.EmptyTypes, null) == null)
                throw new ArgumentException(type.FullName + " has no parameterless constructor");
            lock (registryLock)
                byName[type.FullName] = type;
        }

        public static Type Resolve(string className)
        {
            Type type;
            lock (registryLock)
                byName.TryGetValue(className, out type);
            return type;
        }

        public static object CreateInstance(Type type)
        {
            return Activator.CreateInstance(type, true);
        }

        public static FieldInfo[] GetFields(Type type)
        {
            lock (registryLock)
            {
                FieldInfo[] fields;
                if (fieldLists.TryGetValue(type, out fields))
                    return fields;
                var chain = new List<Type>();
                for (var t = type; t != null && t != typeof(object); t = t.BaseType)
                    chain.Insert(0, t);
                var list = new List<FieldInfo>();
                foreach (var t in chain)
                {
                    var declared = t.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly);
                    Array.Sort(declared, (a, b) => a.MetadataToken.CompareTo(b.MetadataToken));
                    list.AddRange(declared);
                }
                fields = list.ToArray();
                fieldLists[type] = fields;
                return fields;
            }
        }

        public static FieldInfo FindField(Type type, string name)
        {
            foreach (var field in GetFields(type))
                if (field.Name == name)
                    return field;
            return null;
        }
    }
}
