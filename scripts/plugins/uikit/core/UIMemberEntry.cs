// One readable member a component class declares for hook arguments: its
// value type and how to read it.
using System;

public sealed class UIMemberEntry
{
    public readonly string name;
    public readonly Type valueType;
    readonly Func<object, object> read;

    public UIMemberEntry(string name, Type valueType, Func<object, object> read)
    {
        this.name = name;
        this.valueType = valueType;
        this.read = read;
    }

    public object Read(object source) { return read(source); }
}
