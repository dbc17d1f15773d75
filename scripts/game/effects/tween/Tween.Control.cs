// Pausing, resuming, stopping and counting tweens: those of one object (and its
// subtree), those whose kind and variant start with a text, those of a label,
// or every registered one. Pausing disables the component; stopping retires it.
using System.Collections;
using System.Collections.Generic;
using NorvaEngine;

public partial class Tween
{
    // Every Tween of the object itself, enabled or not, also on an inactive object.
    static Component[] TweensOf(GameObject owner) { return owner.GetComponents(typeof(Tween)); }

    // The kind followed by the variant starts with the text, letter case aside.
    static bool KindStartsWith(string kind, string variant, string text)
    {
        string whole = kind + variant;
        if (whole.Length < text.Length)
            return false;
        return whole.Substring(0, text.Length).ToLowerInvariant() == text.ToLowerInvariant();
    }

    bool MatchesKind(string text) { return KindStartsWith(kind, variant, text); }

    void Pause()
    {
        if (startDelay > 0f)
        {
            startDelay -= Time.time - delayStartedAt;
            StopCoroutine("WaitStartDelay");
        }
        paused = true;
        enabled = false;
    }

    // The enable message does the rest: the remaining delay, or straight on.
    void Resume() { enabled = true; }

    enum Pick
    {
        All,
        Kind,
        Label,
    }

    enum Act
    {
        Pause,
        Resume,
        Stop,
    }

    static void ActOn(GameObject owner, Pick pick, string text, Act act, bool withChildren)
    {
        foreach (Tween tween in TweensOf(owner))
        {
            if (pick == Pick.Kind && !tween.MatchesKind(text))
                continue;
            if (pick == Pick.Label && tween.label != text)
                continue;
            if (act == Act.Pause)
                tween.Pause();
            else if (act == Act.Resume)
                tween.Resume();
            else
                tween.Retire();
        }
        if (!withChildren)
            return;
        foreach (Transform child in owner.transform)
            ActOn(child.gameObject, pick, text, act, true);
    }

    // The owners of the registry's entries, in registry order and with
    // repetitions; entries whose owner is gone leave the registry on the way.
    static List<GameObject> RegisteredOwners()
    {
        List<GameObject> owners = new List<GameObject>(Registry.Count);
        for (int i = 0; i < Registry.Count;)
        {
            GameObject owner = (GameObject)((Hashtable)Registry[i])["owner"];
            if (owner == null)
            {
                Registry.RemoveAt(i);
                continue;
            }
            owners.Add(owner);
            i++;
        }
        return owners;
    }

    static void ActOnRegistered(Pick pick, string text, Act act)
    {
        foreach (GameObject owner in RegisteredOwners())
            ActOn(owner, pick, text, act, false);
    }

    public static void PauseOn(GameObject owner) { PauseOn(owner, false); }
    public static void PauseOn(GameObject owner, bool withChildren) { ActOn(owner, Pick.All, null, Act.Pause, withChildren); }
    public static void PauseKindOn(GameObject owner, string kind) { PauseKindOn(owner, kind, false); }
    public static void PauseKindOn(GameObject owner, string kind, bool withChildren) { ActOn(owner, Pick.Kind, kind, Act.Pause, withChildren); }
    public static void PauseAllTweens() { ActOnRegistered(Pick.All, null, Act.Pause); }
    public static void PauseAllOfKind(string kind) { ActOnRegistered(Pick.Kind, kind, Act.Pause); }

    public static void ResumeOn(GameObject owner) { ResumeOn(owner, false); }
    public static void ResumeOn(GameObject owner, bool withChildren) { ActOn(owner, Pick.All, null, Act.Resume, withChildren); }
    public static void ResumeKindOn(GameObject owner, string kind) { ResumeKindOn(owner, kind, false); }
    public static void ResumeKindOn(GameObject owner, string kind, bool withChildren) { ActOn(owner, Pick.Kind, kind, Act.Resume, withChildren); }
    public static void ResumeAllTweens() { ActOnRegistered(Pick.All, null, Act.Resume); }
    public static void ResumeAllOfKind(string kind) { ActOnRegistered(Pick.Kind, kind, Act.Resume); }

    public static void StopOn(GameObject owner) { StopOn(owner, false); }
    public static void StopOn(GameObject owner, bool withChildren) { ActOn(owner, Pick.All, null, Act.Stop, withChildren); }
    public static void StopKindOn(GameObject owner, string kind) { StopKindOn(owner, kind, false); }
    public static void StopKindOn(GameObject owner, string kind, bool withChildren) { ActOn(owner, Pick.Kind, kind, Act.Stop, withChildren); }
    public static void StopLabelOn(GameObject owner, string label) { StopLabelOn(owner, label, false); }
    public static void StopLabelOn(GameObject owner, string label, bool withChildren) { ActOn(owner, Pick.Label, label, Act.Stop, withChildren); }
    public static void StopAllOfKind(string kind) { ActOnRegistered(Pick.Kind, kind, Act.Stop); }
    public static void StopAllWithLabel(string label) { ActOnRegistered(Pick.Label, label, Act.Stop); }

    // Entries left by components destroyed without retirement go too.
    public static void StopAllTweens()
    {
        ActOnRegistered(Pick.All, null, Act.Stop);
        Registry.Clear();
    }

    public static int CountOn(GameObject owner) { return TweensOf(owner).Length; }

    public static int CountKindOn(GameObject owner, string kind)
    {
        int count = 0;
        foreach (Tween tween in TweensOf(owner))
            if (tween.MatchesKind(kind))
                count++;
        return count;
    }

    public static int CountAllTweens() { return RegisteredOwners().Count; }

    public static int CountAllOfKind(string kind)
    {
        RegisteredOwners();
        int count = 0;
        foreach (Hashtable entry in Registry)
            if (KindStartsWith((string)entry["kind"], (string)entry["variant"], kind))
                count++;
        return count;
    }
}
