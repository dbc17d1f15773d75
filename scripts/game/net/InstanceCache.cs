// One object per name: made from the type registered under the name on the first
// request, the same object afterwards.
using System;
using System.Collections.Generic;

public static class InstanceCache
{
    static Dictionary<string, object> instances = new Dictionary<string, object>();

    public static void Add(string name, object instance) { instances[name] = instance; }

    public static T Get<T>(string name) where T : class
    {
        object instance;
        if (instances.TryGetValue(name, out instance))
            return (T)instance;
        Type type = TypeRegistry.GetType(name);
        if (type == null)
            return null;
        var made = (T)Activator.CreateInstance(type);
        instances[name] = made;
        return made;
    }

    // Drops the whole table; the cache is unusable until the next run.
    public static void Reset() { instances = null; }
}
