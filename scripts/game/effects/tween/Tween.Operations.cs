// The operations that start colour, opacity, screen-fade, audio, numeric and
// one-shot tweens. Each table form normalises the caller's table, prepares it,
// names the kind and variant and launches; each convenience form only builds a
// small table for it.
using System;
using System.Collections;
using NorvaEngine;

public partial class Tween
{
    // The colour a tint reads first: GUI texture, GUI text material, renderer
    // material, light; false (and transparent black) when the object has none.
    static bool ReadHolderColor(GameObject owner, out Color color)
    {
        color = new Color(0f, 0f, 0f, 0f);
        if (owner.GetComponent(typeof(GUITexture)))
            color = owner.guiTexture.color;
        else if (owner.GetComponent(typeof(GUIText)))
            color = owner.guiText.material.color;
        else if (owner.renderer)
            color = owner.renderer.material.color;
        else if (owner.light)
            color = owner.light.color;
        else
            return false;
        return true;
    }

    static void WriteHolderColor(GameObject owner, Color color)
    {
        if (owner.GetComponent(typeof(GUITexture)))
            owner.guiTexture.color = color;
        else if (owner.GetComponent(typeof(GUIText)))
            owner.guiText.material.color = color;
        else if (owner.renderer)
            owner.renderer.material.color = color;
        else if (owner.light)
            owner.light.color = color;
    }

    // "tint" as a whole, or the colour with each channel key that is present put in.
    static Color TintOf(Hashtable args, Color color)
    {
        if (args.Contains("tint"))
            return (Color)args["tint"];
        if (args.Contains("red"))
            color.r = (float)args["red"];
        if (args.Contains("green"))
            color.g = (float)args["green"];
        if (args.Contains("blue"))
            color.b = (float)args["blue"];
        if (args.Contains("alphachannel"))
            color.a = (float)args["alphachannel"];
        return color;
    }

    // The volume and pitch "loudness" and "tone" give, each kept where its key is absent.
    static Vector2 LevelsOf(Hashtable args, Vector2 levels)
    {
        if (args.Contains("loudness"))
            levels.x = (float)args["loudness"];
        if (args.Contains("tone"))
            levels.y = (float)args["tone"];
        return levels;
    }

    // The source under "soundsource" (an empty entry counts as none), else the
    // owner's own; null when it has none.
    static AudioSource SoundSourceOf(GameObject owner, Hashtable args)
    {
        object given = args["soundsource"];
        if (given != null)
            return (AudioSource)given;
        return owner.GetComponent(typeof(AudioSource)) ? owner.audio : null;
    }

    // Absent counts as true.
    static bool WithChildren(Hashtable args) { return !args.Contains("withchildren") || (bool)args["withchildren"]; }

    // The same operation on every child first (each doing the same for its own
    // children); the owner's table is launched last and so registered first.
    static void LaunchForChildren(GameObject owner, Hashtable args, Action<GameObject, Hashtable> operation)
    {
        if (!WithChildren(args))
            return;
        foreach (Transform child in owner.transform)
        {
            Hashtable copy = (Hashtable)args.Clone();
            copy["childtween"] = true;
            operation(child.gameObject, copy);
        }
    }

    static void LinearWhenAbsent(Hashtable args)
    {
        if (!args.Contains("easing"))
            args["easing"] = Easing.Linear;
    }

    static void Launch(GameObject owner, Hashtable args, string kind, string variant)
    {
        args["kind"] = kind;
        args["variant"] = variant;
        Spawn(owner, args);
    }

    public static void TintFrom(GameObject owner, Color tint, float duration)
    {
        TintFrom(owner, MakeArgs("tint", tint, "duration", duration));
    }

    // Runs from the start colour the arguments give back to the colour the object has.
    public static void TintFrom(GameObject owner, Hashtable args)
    {
        args = NormalizeArgs(args);
        LaunchForChildren(owner, args, TintFrom);
        LinearWhenAbsent(args);
        Color current;
        ReadHolderColor(owner, out current);
        Color start = TintOf(args, current);
        // Removed, they no longer override the end alpha stored below.
        if (args.Contains("magnitude"))
        {
            start.a = (float)args["magnitude"];
            args.Remove("magnitude");
        }
        else if (args.Contains("opacity"))
        {
            start.a = (float)args["opacity"];
            args.Remove("opacity");
        }
        WriteHolderColor(owner, start);
        args["tint"] = current;
        Launch(owner, args, "tint", "goal");
    }

    public static void TintTo(GameObject owner, Color tint, float duration)
    {
        TintTo(owner, MakeArgs("tint", tint, "duration", duration));
    }

    public static void TintTo(GameObject owner, Hashtable args)
    {
        args = NormalizeArgs(args);
        LaunchForChildren(owner, args, TintTo);
        LinearWhenAbsent(args);
        Launch(owner, args, "tint", "goal");
    }

    public static void OpacityFrom(GameObject owner, float opacity, float duration)
    {
        OpacityFrom(owner, MakeArgs("opacity", opacity, "duration", duration));
    }

    public static void OpacityFrom(GameObject owner, Hashtable args) { TintFrom(owner, args); }

    public static void OpacityTo(GameObject owner, float opacity, float duration)
    {
        OpacityTo(owner, MakeArgs("opacity", opacity, "duration", duration));
    }

    public static void OpacityTo(GameObject owner, Hashtable args) { TintTo(owner, args); }

    static bool FadeOverlayExists()
    {
        if (FadeOverlay)
            return true;
        Debug.LogError(TweenTexts.NoFadeOverlay);
        return false;
    }

    public static void FadeOverlayFrom(float alpha, float duration)
    {
        if (FadeOverlayExists())
            FadeOverlayFrom(MakeArgs("magnitude", alpha, "duration", duration));
    }

    public static void FadeOverlayFrom(Hashtable args)
    {
        if (FadeOverlayExists())
            TintFrom(FadeOverlay, args);
    }

    public static void FadeOverlayTo(float alpha, float duration)
    {
        if (FadeOverlayExists())
            FadeOverlayTo(MakeArgs("magnitude", alpha, "duration", duration));
    }

    public static void FadeOverlayTo(Hashtable args)
    {
        if (FadeOverlayExists())
            TintTo(FadeOverlay, args);
    }

    public static void SoundFrom(GameObject owner, float volume, float pitch, float duration)
    {
        SoundFrom(owner, MakeArgs("loudness", volume, "tone", pitch, "duration", duration));
    }

    // Runs from the levels the arguments give back to the source's own.
    public static void SoundFrom(GameObject owner, Hashtable args)
    {
        args = NormalizeArgs(args);
        AudioSource source = SoundSourceOf(owner, args);
        if (source == null)
        {
            Debug.LogError(TweenTexts.NoAudioSource);
            return;
        }
        Vector2 current = new Vector2(source.volume, source.pitch);
        Vector2 start = LevelsOf(args, current);
        source.volume = start.x;
        source.pitch = start.y;
        args["loudness"] = current.x;
        args["tone"] = current.y;
        LinearWhenAbsent(args);
        Launch(owner, args, "sound", "goal");
    }

    public static void SoundTo(GameObject owner, float volume, float pitch, float duration)
    {
        SoundTo(owner, MakeArgs("loudness", volume, "tone", pitch, "duration", duration));
    }

    public static void SoundTo(GameObject owner, Hashtable args)
    {
        args = NormalizeArgs(args);
        LinearWhenAbsent(args);
        Launch(owner, args, "sound", "goal");
    }

    public static void OneShot(GameObject owner, AudioClip clip, float delay)
    {
        OneShot(owner, MakeArgs("soundclip", clip, "startdelay", delay));
    }

    // No variant and no easing: the clip plays when the pass begins.
    public static void OneShot(GameObject owner, Hashtable args)
    {
        args = NormalizeArgs(args);
        args["kind"] = "oneshot";
        Spawn(owner, args);
    }

    // Changes nothing on the object: the current value goes to the onstep callback.
    public static void NumericTo(GameObject owner, Hashtable args)
    {
        args = NormalizeArgs(args);
        if (!args.Contains("onstep") || !args.Contains("origin") || !args.Contains("goal"))
        {
            Debug.LogError(TweenTexts.NumericKeysMissing);
            return;
        }
        object origin = args["origin"];
        Type type = origin != null ? origin.GetType() : null;
        string variant;
        if (type == typeof(Vector2))
            variant = "pair";
        else if (type == typeof(Vector3))
            variant = "triple";
        else if (type == typeof(Rect))
            variant = "area";
        else if (type == typeof(float))
            variant = "scalar";
        else if (type == typeof(Color))
            variant = "tint";
        else
        {
            Debug.LogError(TweenTexts.NumericTypeUnsupported);
            return;
        }
        args["kind"] = "numeric";
        args["variant"] = variant;
        LinearWhenAbsent(args);
        Spawn(owner, args);
    }
}
