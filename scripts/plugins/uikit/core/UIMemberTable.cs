// The table of handlers and members that names in scene data may reach:
// components declare theirs (usually in a static constructor), and hooks,
// hook arguments, value links and calls by name look names up here only, so
// scene data can never reach a method or member its class did not offer.
using System;
using System.Collections.Generic;

public static class UIMemberTable
{
    static readonly Dictionary<Type, Dictionary<string, UIHandlerEntry>> handlers = new Dictionary<Type, Dictionary<string, UIHandlerEntry>>();
    static readonly Dictionary<Type, Dictionary<string, UIMemberEntry>> members = new Dictionary<Type, Dictionary<string, UIMemberEntry>>();

    public static void AddHandler(UIHandlerEntry entry)
    {
        Dictionary<string, UIHandlerEntry> byName;
        if (!handlers.TryGetValue(entry.declaringType, out byName))
            handlers[entry.declaringType] = byName = new Dictionary<string, UIHandlerEntry>();
        byName[entry.name] = entry;
    }

    public static void AddHandler<T>(string name, Action<T> call) where T : class
    {
        AddHandler(new UIHandlerEntry(name, typeof(T), Type.EmptyTypes, false, (target, arguments) => {
            call((T)target);
            return null;
        }));
    }

    public static void AddHandler<T, A>(string name, Action<T, A> call) where T : class
    {
        AddHandler(new UIHandlerEntry(name, typeof(T), new[] { typeof(A) }, false, (target, arguments) => {
            call((T)target, (A)arguments[0]);
            return null;
        }));
    }

    public static void AddMember<T>(string name, Type valueType, Func<T, object> read) where T : class
    {
        AddMember(typeof(T), new UIMemberEntry(name, valueType, source => read((T)source)));
    }

    // A member value links may also write.
    public static void AddMember<T, V>(string name, Func<T, V> read, Action<T, V> write) where T : class
    {
        AddMember(typeof(T), new UIMemberEntry(name, typeof(V), source => read((T)source), (owner, value) => write((T)owner, (V)value)));
    }

    static void AddMember(Type type, UIMemberEntry entry)
    {
        Dictionary<string, UIMemberEntry> byName;
        if (!members.TryGetValue(type, out byName))
            members[type] = byName = new Dictionary<string, UIMemberEntry>();
        byName[entry.name] = entry;
    }

    // The handler of the first class, from the object's own class down to its
    // bases, that declares one of that name.
    public static UIHandlerEntry FindHandler(Type type, string name)
    {
        for (Type t = type; t != null; t = t.BaseType)
        {
            Dictionary<string, UIHandlerEntry> byName;
            UIHandlerEntry entry;
            if (handlers.TryGetValue(t, out byName) && byName.TryGetValue(name, out entry))
                return entry;
        }
        return null;
    }

    public static UIMemberEntry FindMember(Type type, string name)
    {
        for (Type t = type; t != null; t = t.BaseType)
        {
            Dictionary<string, UIMemberEntry> byName;
            UIMemberEntry entry;
            if (members.TryGetValue(t, out byName) && byName.TryGetValue(name, out entry))
                return entry;
        }
        return null;
    }
}
