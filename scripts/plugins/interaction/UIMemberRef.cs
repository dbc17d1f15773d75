// One side of a value link: a component and the name of a member its class
// declares in the kit's member table. Members the table does not list are
// never reached, whatever the scene data names.
using System;
using System.Globalization;
using NorvaEngine;

public class UIMemberRef
{
    static readonly int sharedHash = UIInteractionTexts.MemberRefHash.GetHashCode();

    Component owner;
    string memberName;
    [NonSerialized] UIMemberEntry entry;

    public UIMemberRef() { }

    public UIMemberRef(Component owner, string memberName)
    {
        this.owner = owner;
        this.memberName = memberName;
    }

    public Component GetComponent() { return owner; }

    public void SetComponent(Component value)
    {
        owner = value;
        entry = null;
    }

    public string GetMemberName() { return memberName; }

    public void SetMemberName(string value)
    {
        memberName = value;
        entry = null;
    }

    public void Assign(Component value, string name)
    {
        owner = value;
        memberName = name;
        entry = null;
    }

    public void Clear() { Assign(null, null); }

    public void Forget() { entry = null; }

    public bool IsValid() { return owner != null && !string.IsNullOrEmpty(memberName); }

    public bool IsEnabled()
    {
        if (owner == null)
            return false;
        MonoBehaviour b = owner as MonoBehaviour;
        return b == null || b.enabled;
    }

    bool Resolve()
    {
        if (entry == null && IsValid())
            entry = UIMemberTable.FindMember(owner.GetType(), memberName);
        return entry != null;
    }

    public Type GetMemberType() { return Resolve() ? entry.valueType : typeof(void); }

    public object Get() { return Resolve() ? entry.Read(owner) : null; }

    public bool Set(object value)
    {
        if (!Resolve() || !entry.CanWrite())
            return false;
        Type to = entry.valueType;
        if (value == null && !to.IsValueType)
        {
            entry.Write(owner, null);
            return true;
        }
        Type from = value != null ? value.GetType() : to;
        if (!Convert(ref value, from, to))
        {
            if (Application.isPlaying)
                Debug.LogError(UIInteractionTexts.LinkConvertBefore + from + UIInteractionTexts.LinkConvertMiddle + to, owner);
            return false;
        }
        entry.Write(owner, value);
        return true;
    }

    public static bool Convert(ref object value, Type to)
    {
        return Convert(ref value, value != null ? value.GetType() : to, to);
    }

    public static bool Convert(Type from, Type to)
    {
        object none = null;
        return Convert(ref none, from, to);
    }

    // Text parses with the invariant culture: optional sign and surrounding
    // white space; floats round half to even into whole numbers.
    public static bool Convert(ref object value, Type from, Type to)
    {
        if (to.IsAssignableFrom(from))
            return true;
        if (to == typeof(string))
        {
            value = value != null ? value.ToString() : UIInteractionTexts.LinkNoValue;
            return true;
        }
        if (value == null)
            return false;
        if (to == typeof(int))
        {
            if (from == typeof(string))
            {
                int n;
                if (!int.TryParse((string)value, NumberStyles.Integer, CultureInfo.InvariantCulture, out n))
                    return false;
                value = n;
                return true;
            }
            if (from == typeof(float))
            {
                value = Mathf.RoundToInt((float)value);
                return true;
            }
            return false;
        }
        if (to == typeof(float) && from == typeof(string))
        {
            float f;
            if (!float.TryParse((string)value, NumberStyles.Float, CultureInfo.InvariantCulture, out f))
                return false;
            value = f;
            return true;
        }
        return false;
    }

    public override bool Equals(object other)
    {
        if (other == null)
            return !IsValid();
        UIMemberRef r = other as UIMemberRef;
        return r != null && owner == r.owner && memberName == r.memberName;
    }

    public override int GetHashCode() { return sharedHash; }

    public string Describe()
    {
        if (owner == null)
            return null;
        string type = owner.GetType().ToString();
        int dot = type.LastIndexOf('.');
        if (dot > 0)
            type = type.Substring(dot + 1);
        return type + UIInteractionTexts.LinkMemberSeparator + (string.IsNullOrEmpty(memberName) ? UIInteractionTexts.LinkNoMember : memberName);
    }
}
