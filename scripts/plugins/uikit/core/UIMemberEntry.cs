// One member a component class declares for hook arguments and value links:
// its value type, how to read it and, when it may be written, how to write it.
using System;

public sealed class UIMemberEntry
{
    public readonly string name;
    public readonly Type valueType;
    readonly Func<object, object> read;
    readonly Action<object, object> write;

    public UIMemberEntry(string name, Type valueType, Func<object, object> read) : this(name, valueType, read, null) { }

    public UIMemberEntry(string name, Type valueType, Func<object, object> read, Action<object, object> write)
    {
        this.name = name;
        this.valueType = valueType;
        this.read = read;
        this.write = write;
    }

    public object Read(object source) { return read(source); }

    public bool CanWrite() { return write != null; }

    public void Write(object owner, object value) { write(owner, value); }
}
