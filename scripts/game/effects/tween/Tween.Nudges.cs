// Per-frame nudges: called once a frame from a script's own update, each moves
// one property part of the way toward its target with the engine's critically
// damped spring over the frame's time. Nothing is kept between calls (the
// spring's velocity starts at zero every time). They read the caller's table
// with its keys as given; normalising only turns its numbers into floats.
using System.Collections;
using NorvaEngine;

public partial class Tween
{
    static float SmoothingTime(Hashtable args)
    {
        return args.Contains("duration") ? (float)args["duration"] * TweenDefaults.updateTimeFraction : TweenDefaults.updateTime;
    }

    static Vector3 Smooth(Vector3 current, Vector3 target, ref Vector3 velocity, float time)
    {
        float x = Mathf.SmoothDamp(current.x, target.x, ref velocity.x, time);
        float y = Mathf.SmoothDamp(current.y, target.y, ref velocity.y, time);
        float z = Mathf.SmoothDamp(current.z, target.z, ref velocity.z, time);
        return new Vector3(x, y, z);
    }

    static Vector3 SmoothAngles(Vector3 current, Vector3 target, ref Vector3 velocity, float time)
    {
        float x = Mathf.SmoothDampAngle(current.x, target.x, ref velocity.x, time);
        float y = Mathf.SmoothDampAngle(current.y, target.y, ref velocity.y, time);
        float z = Mathf.SmoothDampAngle(current.z, target.z, ref velocity.z, time);
        return new Vector3(x, y, z);
    }

    public static void NudgeColor(GameObject target, Color tint, float duration)
    {
        NudgeColor(target, MakeArgs("tint", tint, "duration", duration));
    }

    // Children first, so every object of the subtree is nudged after its children.
    public static void NudgeColor(GameObject target, Hashtable args)
    {
        NormalizeArgs(args);
        Color velocity = new Color(0f, 0f, 0f, 0f);
        if (WithChildren(args))
            foreach (Transform child in target.transform)
                NudgeColor(child.gameObject, args);
        float time = SmoothingTime(args);
        Color current;
        bool held = ReadHolderColor(target, out current);
        Color goal = TintOf(args, current);
        Color result;
        result.r = Mathf.SmoothDamp(current.r, goal.r, ref velocity.r, time);
        result.g = Mathf.SmoothDamp(current.g, goal.g, ref velocity.g, time);
        result.b = Mathf.SmoothDamp(current.b, goal.b, ref velocity.b, time);
        result.a = Mathf.SmoothDamp(current.a, goal.a, ref velocity.a, time);
        if (held)
            WriteHolderColor(target, result);
    }

    public static void NudgeAlpha(GameObject target, float opacity, float duration)
    {
        NudgeAlpha(target, MakeArgs("opacity", opacity, "duration", duration));
    }

    public static void NudgeAlpha(GameObject target, Hashtable args)
    {
        args["alphachannel"] = args["opacity"];
        NudgeColor(target, args);
    }

    public static void NudgeAudio(GameObject target, float loudness, float tone, float duration)
    {
        NudgeAudio(target, MakeArgs("loudness", loudness, "tone", tone, "duration", duration));
    }

    // Volume and pitch take the angle form of the spring, as rotations do.
    public static void NudgeAudio(GameObject target, Hashtable args)
    {
        NormalizeArgs(args);
        Vector2 velocity = Vector2.zero;
        float time = SmoothingTime(args);
        AudioSource source = SoundSourceOf(target, args);
        if (source == null)
        {
            Debug.LogError(TweenTexts.NoAudioSource);
            return;
        }
        Vector2 current = new Vector2(source.volume, source.pitch);
        Vector2 goal = LevelsOf(args, current);
        source.volume = Mathf.SmoothDampAngle(current.x, goal.x, ref velocity.x, time);
        source.pitch = Mathf.SmoothDampAngle(current.y, goal.y, ref velocity.y, time);
    }

    public static void NudgeRotation(GameObject target, Vector3 turn, float duration)
    {
        NudgeRotation(target, MakeArgs("turn", turn, "duration", duration));
    }

    // Without a turn the object heads for (0, 0, 0), not for where it is.
    public static void NudgeRotation(GameObject target, Hashtable args)
    {
        NormalizeArgs(args);
        Vector3 velocity = Vector3.zero;
        Transform turned = target.transform;
        Vector3 before = turned.eulerAngles;
        float time = SmoothingTime(args);
        bool local = UseLocal(args);
        Vector3 current = local ? turned.localEulerAngles : turned.eulerAngles;
        Vector3 goal = Vector3.zero;
        if (args.Contains("turn"))
        {
            object value = args["turn"];
            if (IsTransform(value))
                goal = ((Transform)value).eulerAngles;
            else if (value is Vector3)
                goal = (Vector3)value;
        }
        Vector3 result = SmoothAngles(current, goal, ref velocity, time);
        if (local)
            turned.localEulerAngles = result;
        else
            turned.eulerAngles = result;
        Rigidbody body = target.rigidbody;
        if (body != null)
        {
            Vector3 after = turned.eulerAngles;
            turned.eulerAngles = before;
            body.MoveRotation(Quaternion.Euler(after));
        }
    }

    public static void NudgeScale(GameObject target, Vector3 size, float duration)
    {
        NudgeScale(target, MakeArgs("size", size, "duration", duration));
    }

    public static void NudgeScale(GameObject target, Hashtable args)
    {
        NormalizeArgs(args);
        Vector3 velocity = Vector3.zero;
        float time = SmoothingTime(args);
        Transform scaled = target.transform;
        Vector3 current = scaled.localScale;
        Vector3 goal = VectorTargetOr(args, "size", current, t => t.localScale);
        scaled.localScale = Smooth(current, goal, ref velocity, time);
    }

    public static void NudgePosition(GameObject target, Vector3 place, float duration)
    {
        NudgePosition(target, MakeArgs("place", place, "duration", duration));
    }

    // The object turns toward its next point from where it stands, then moves.
    public static void NudgePosition(GameObject target, Hashtable args)
    {
        NormalizeArgs(args);
        Vector3 velocity = Vector3.zero;
        Transform moved = target.transform;
        Vector3 before = moved.position;
        float time = SmoothingTime(args);
        bool local = UseLocal(args);
        Vector3 current = local ? moved.localPosition : moved.position;
        Vector3 goal = VectorTargetOr(args, "place", current, t => t.position);
        Vector3 result = Smooth(current, goal, ref velocity, time);
        if (args.Contains("faceroute") && (bool)args["faceroute"])
            args["facetarget"] = result;
        if (args.Contains("facetarget"))
            NudgeFacing(target, args);
        SetPosition(moved, local, result);
        Rigidbody body = target.rigidbody;
        if (body != null)
        {
            Vector3 after = moved.position;
            moved.position = before;
            body.MovePosition(after);
        }
    }

    public static void NudgeFacing(GameObject target, Vector3 faceTarget, float duration)
    {
        NudgeFacing(target, MakeArgs("facetarget", faceTarget, "duration", duration));
    }

    // The facing turns in 15 % of the other nudges' smoothing time unless
    // "facetime" sets its own.
    public static void NudgeFacing(GameObject target, Hashtable args)
    {
        NormalizeArgs(args);
        Vector3 velocity = Vector3.zero;
        float time;
        if (args.Contains("facetime"))
            time = (float)args["facetime"] * TweenDefaults.updateTimeFraction;
        else if (args.Contains("duration"))
            time = (float)args["duration"] * 0.15f * TweenDefaults.updateTimeFraction;
        else
            time = TweenDefaults.updateTime;
        Transform turned = target.transform;
        Vector3 current = turned.eulerAngles;
        if (!args.Contains("facetarget"))
        {
            Debug.LogError(TweenTexts.NoFaceTarget);
            return;
        }
        LookAtFaceTarget(turned, args);
        Vector3 goal = turned.eulerAngles;
        turned.eulerAngles = current;
        turned.eulerAngles = SmoothAngles(current, goal, ref velocity, time);
        if (args.Contains("lockaxis"))
            turned.eulerAngles = LockAxis((string)args["lockaxis"], current, turned.eulerAngles);
    }
}
