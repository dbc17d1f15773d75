// One argument of a hook whose handler takes parameters: the value of a
// member of some object, read when the hook runs.
using System;
using NorvaEngine;
using Object = NorvaEngine.Object;

[Serializable]
public class UIHookArgument
{
    public Object obj;
    public string memberName;
    [NonSerialized] public Type expectedType = typeof(void);
    [NonSerialized] UIMemberEntry member;
    [NonSerialized] bool lookedUp;

    public UIHookArgument() { }

    public UIHookArgument(Object obj, string memberName)
    {
        this.obj = obj;
        this.memberName = memberName;
    }

    public object GetValue()
    {
        if (!lookedUp)
        {
            lookedUp = true;
            member = null;
            if (obj != null && !string.IsNullOrEmpty(memberName))
                member = UIMemberTable.FindMember(obj.GetType(), memberName);
        }
        if (member != null)
            return member.Read(obj);
        if (obj != null)
            return obj;
        return null;
    }

    public Type GetValueType() { return obj != null ? obj.GetType() : typeof(void); }
}
