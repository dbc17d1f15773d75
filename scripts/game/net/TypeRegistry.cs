// Types entered under names, from which InstanceCache makes its objects.
using System;
using System.Collections.Generic;

public class TypeRegistry
{
    public static readonly TypeRegistry Instance;
    static readonly Dictionary<string, Type> types;

    static TypeRegistry()
    {
        types = new Dictionary<string, Type>();
        Instance = new TypeRegistry();
    }

    public static void Register(string name, Type type) { Instance.Enter(name, type); }

    public static Type GetType(string name)
    {
        Type type;
        return types.TryGetValue(name, out type) ? type : null;
    }

    void Enter(string name, Type type) { types[name] = type; }
}
