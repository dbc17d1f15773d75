// One handler a component class declares for hooks and calls by name: its
// parameter types, whether it returns a value, and how to call it.
using System;

public sealed class UIHandlerEntry
{
    public readonly string name;
    public readonly Type declaringType;
    public readonly Type[] parameters;
    public readonly bool hasResult;
    readonly Func<object, object[], object> invoke;

    public UIHandlerEntry(string name, Type declaringType, Type[] parameters, bool hasResult, Func<object, object[], object> invoke)
    {
        this.name = name;
        this.declaringType = declaringType;
        this.parameters = parameters ?? Type.EmptyTypes;
        this.hasResult = hasResult;
        this.invoke = invoke;
    }

    public object Invoke(object target, object[] arguments) { return invoke(target, arguments); }

    public UIHookCallback Bind(object target) { return () => invoke(target, null); }
}
