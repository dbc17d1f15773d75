// The tween's argument table: built from key/value pairs, normalised to
// lower-case keys and single-precision numbers, and copied into the component's
// fields when it wakes.
using System;
using System.Collections;
using NorvaEngine;

public partial class Tween
{
    // The table a launch holds: a plain Hashtable that also remembers its last
    // answers to "does it hold this key" (asked of every running tween every
    // frame), forgetting them at any change.
    sealed class ArgumentTable : Hashtable
    {
        const int Remembered = 4;
        readonly object[] askedKeys = new object[Remembered];
        readonly bool[] answers = new bool[Remembered];
        int next;

        public ArgumentTable(int capacity)
            : base(capacity)
        {
        }

        // By reference: the keys asked every frame are the same literals.
        public override bool ContainsKey(object key)
        {
            if (key == null)
                return base.ContainsKey(key);
            for (int i = 0; i < Remembered; i++)
                if (ReferenceEquals(askedKeys[i], key))
                    return answers[i];
            bool answer = base.ContainsKey(key);
            askedKeys[next] = key;
            answers[next] = answer;
            next = (next + 1) % Remembered;
            return answer;
        }

        public override bool Contains(object key) { return ContainsKey(key); }

        public override object this[object key]
        {
            get { return base[key]; }
            set
            {
                Forget();
                base[key] = value;
            }
        }

        public override void Add(object key, object value)
        {
            Forget();
            base.Add(key, value);
        }

        public override void Remove(object key)
        {
            Forget();
            base.Remove(key);
        }

        public override void Clear()
        {
            Forget();
            base.Clear();
        }

        void Forget() { Array.Clear(askedKeys, 0, Remembered); }
    }

    public static Hashtable MakeArgs(params object[] pairs)
    {
        Hashtable table = new Hashtable(pairs.Length / 2);
        if (pairs.Length % 2 != 0)
        {
            Debug.LogError(TweenTexts.UnbalancedPairs);
            return null;
        }
        for (int i = 0; i < pairs.Length - 1; i += 2)
            table.Add(pairs[i], pairs[i + 1]);
        return table;
    }

    // The caller's own table gets its whole numbers and doubles turned into
    // floats in place; the result is a copy with lower-case keys.
    public static Hashtable NormalizeArgs(Hashtable args)
    {
        Hashtable copy = new Hashtable(args.Count);
        foreach (DictionaryEntry entry in args)
            copy.Add(entry.Key, entry.Value);
        foreach (DictionaryEntry entry in copy)
        {
            if (entry.Value == null)
                continue;
            Type type = entry.Value.GetType();
            if (type == typeof(int))
                args[entry.Key] = (float)(int)entry.Value;
            else if (type == typeof(double))
                args[entry.Key] = (float)(double)entry.Value;
        }
        Hashtable result = new ArgumentTable(args.Count);
        foreach (DictionaryEntry entry in args)
            result.Add(entry.Key.ToString().ToLowerInvariant(), entry.Value);
        return result;
    }

    public void LoadArgs()
    {
        GameObject self = gameObject;
        foreach (object entry in Registry)
        {
            Hashtable table = (Hashtable)entry;
            if ((GameObject)table["owner"] == self)
            {
                args = table;
                break;
            }
        }
        tweenId = (string)args["tweenid"];
        kind = (string)args["kind"];
        label = (string)args["label"];
        variant = (string)args["variant"];
        duration = args.Contains("duration") ? (float)args["duration"] : TweenDefaults.duration;
        if (rigidbody != null)
            hasBody = true;
        startDelay = args.Contains("startdelay") ? (float)args["startdelay"] : TweenDefaults.delay;
        colorSlot = EnumSetting("colorslot", typeof(ColorSlot), TweenDefaults.colorSlot, 0);
        loopMode = EnumSetting("loopmode", typeof(LoopMode), TweenDefaults.loopMode, (int)LoopMode.None);
        easing = EnumSetting("easing", typeof(Easing), TweenDefaults.easing, TweenDefaults.easing);
        space = EnumSetting("coordspace", typeof(Space), TweenDefaults.space, TweenDefaults.space);
        useLocal = args.Contains("uselocal") ? (bool)args["uselocal"] : TweenDefaults.useLocal;
        unscaledTime = args.Contains("unscaledtime") ? (bool)args["unscaledtime"] : TweenDefaults.unscaledTime;
        PickEasing();
    }

    // The enumeration itself, or one of its member names in any letter case;
    // anything else is warned about and falls back.
    int EnumSetting(string key, Type enumType, int absent, int fallback)
    {
        if (!args.Contains(key))
            return absent;
        object value = args[key];
        if (value != null && value.GetType() == enumType)
            return Convert.ToInt32(value);
        string name = value as string;
        if (name != null)
            foreach (string member in Enum.GetNames(enumType))
                if (string.Equals(member, name, StringComparison.OrdinalIgnoreCase))
                    return Convert.ToInt32(Enum.Parse(enumType, member));
        Debug.LogWarning(string.Format(TweenTexts.UnknownSetting, key));
        return fallback;
    }
}
