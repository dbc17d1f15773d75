// Target generation on a tween's first pass: the start and end values of the
// transform kinds read once from the arguments and the object, the duration a
// rate gives, and the apply step bound for the kind and variant. The value
// kinds (numeric, tint, sound, oneshot) are in Tween.ValueTargets.cs.
using System;
using System.Collections;
using NorvaEngine;

public partial class Tween
{
    // False when the generation failed and the pass must not start; a wrong-typed
    // argument raises the invalid-cast error instead. An unknown kind or variant
    // generates nothing and binds nothing.
    bool GenerateTargets()
    {
        if (kind == null)
            return true;
        if (kind == "oneshot")
        {
            GenerateOneShot();
            applyFn = ApplyOneShot;
            return true;
        }
        if (variant == null)
            return true;
        switch (kind)
        {
            case "numeric":
                switch (variant)
                {
                    case "scalar": GenerateNumericScalar(); applyFn = ApplyNumericScalar; break;
                    case "pair": GenerateNumericPair(); applyFn = ApplyNumericPair; break;
                    case "triple": GenerateNumericTriple(); applyFn = ApplyNumericTriple; break;
                    case "tint": GenerateNumericTint(); applyFn = ApplyNumericTint; break;
                    case "area": GenerateNumericArea(); applyFn = ApplyNumericArea; break;
                }
                break;
            case "tint":
                if (variant == "goal")
                {
                    GenerateTint();
                    applyFn = ApplyTint;
                }
                break;
            case "sound":
                if (variant == "goal")
                {
                    if (!GenerateSound())
                        return false;
                    applyFn = ApplySound;
                }
                break;
            case "travel":
                if (variant == "goal" && args.Contains("route"))
                {
                    if (!GenerateRouteTravel())
                        return false;
                    applyFn = ApplyRouteTravel;
                }
                else if (variant == "goal")
                {
                    GenerateTravelGoal();
                    applyFn = ApplyTravelGoal;
                }
                else if (variant == "relative" || variant == "plus")
                {
                    GenerateTravelRelative();
                    applyFn = ApplyTravelRelative;
                }
                break;
            case "size":
                switch (variant)
                {
                    case "goal": GenerateSizeGoal(); applyFn = ApplySizeGoal; break;
                    case "relative": GenerateSizeRelative(); applyFn = ApplySizeGoal; break;
                    case "plus": GenerateSizePlus(); applyFn = ApplySizeGoal; break;
                }
                break;
            case "spin":
                switch (variant)
                {
                    case "goal": GenerateSpinGoal(); applyFn = ApplySpinGoal; break;
                    case "plus": GenerateSpinPlus(); applyFn = ApplySpinRelative; break;
                    case "relative": GenerateSpinRelative(); applyFn = ApplySpinRelative; break;
                }
                break;
            case "jitter":
                switch (variant)
                {
                    case "place": GenerateJitterPlace(); applyFn = ApplyJitterPlace; break;
                    case "size": GenerateJitterSize(); applyFn = ApplyJitterSize; break;
                    case "turn": GenerateJitterTurn(); applyFn = ApplyJitterTurn; break;
                }
                break;
            case "kick":
                switch (variant)
                {
                    case "place": GenerateKickPlace(); applyFn = ApplyKickPlace; break;
                    case "turn": GenerateKickTurn(); applyFn = ApplyKickTurn; break;
                    case "size": GenerateKickSize(); applyFn = ApplyKickSize; break;
                }
                break;
            case "face":
                if (variant == "goal")
                {
                    GenerateFace();
                    applyFn = ApplyFace;
                }
                break;
        }
        return true;
    }

    // A rate (units per second) replaces the duration with distance / rate.
    void ApplyRate(float distance)
    {
        if (args.Contains("rate"))
            duration = (float)(Math.Abs((double)distance) / (float)args["rate"]);
    }

    // Travel goal and relative travel: the late facing step turns toward the end.
    void FaceEndOfRoute()
    {
        if (args.Contains("faceroute") && (bool)args["faceroute"])
            args["facetarget"] = vec3s[1];
    }

    static bool IsTransform(object value) { return value != null && value.GetType() == typeof(Transform); }

    // The whole-vector key: a transform's value as picked, a Vector3 itself,
    // anything else nothing; false when the key is absent.
    static bool ReadVectorTarget(Hashtable args, string key, Func<Transform, Vector3> pick, ref Vector3 target)
    {
        if (!args.Contains(key))
            return false;
        object value = args[key];
        if (IsTransform(value))
            target = pick((Transform)value);
        else if (value is Vector3)
            target = (Vector3)value;
        return true;
    }

    // xpart, ypart, zpart, each combined with the start component as given.
    static void ReadParts(Hashtable args, Vector3 start, ref Vector3 target, Func<float, float, float> combine)
    {
        if (args.Contains("xpart"))
            target.x = combine(start.x, (float)args["xpart"]);
        if (args.Contains("ypart"))
            target.y = combine(start.y, (float)args["ypart"]);
        if (args.Contains("zpart"))
            target.z = combine(start.z, (float)args["zpart"]);
    }

    // The whole-vector key's value, or the current value with the component
    // keys put in (read only when the whole-vector key is absent).
    static Vector3 VectorTargetOr(Hashtable args, string key, Vector3 current, Func<Transform, Vector3> pick)
    {
        Vector3 target = current;
        if (!ReadVectorTarget(args, key, pick, ref target))
            ReadParts(args, current, ref target, TakePart);
        return target;
    }

    // The amount of relative, jitter and kick kinds: magnitude, or the parts.
    Vector3 ReadAmount(Vector3 start, Func<float, float, float> combine)
    {
        if (args.Contains("magnitude"))
            return (Vector3)args["magnitude"];
        Vector3 amount = Vector3.zero;
        ReadParts(args, start, ref amount, combine);
        return amount;
    }

    static float TakePart(float start, float part) { return part; }
    static float AddPart(float start, float part) { return start + part; }
    static float ScalePart(float start, float part) { return start * part; }
    static float TurnsPart(float start, float part) { return start + 360f * part; }

    void ShortestWayEnd()
    {
        vec3s[1].x = AngleLerp(vec3s[0].x, vec3s[1].x, 1f);
        vec3s[1].y = AngleLerp(vec3s[0].y, vec3s[1].y, 1f);
        vec3s[1].z = AngleLerp(vec3s[0].z, vec3s[1].z, 1f);
    }

    void GenerateTravelGoal()
    {
        Transform moved = transform;
        vec3s = new Vector3[3];
        vec3s[0] = vec3s[1] = useLocal ? moved.localPosition : moved.position;
        vec3s[1] = VectorTargetOr(args, "place", vec3s[0], t => t.position);
        FaceEndOfRoute();
        ApplyRate(Vector3.Distance(vec3s[0], vec3s[1]));
    }

    void GenerateTravelRelative()
    {
        Transform moved = transform;
        vec3s = new Vector3[5];
        vec3s[4] = moved.eulerAngles;
        vec3s[0] = vec3s[1] = vec3s[3] = moved.position;
        if (args.Contains("magnitude"))
            vec3s[1] = vec3s[0] + (Vector3)args["magnitude"];
        else
            ReadParts(args, vec3s[0], ref vec3s[1], AddPart);
        FaceEndOfRoute();
        ApplyRate(Vector3.Distance(vec3s[0], vec3s[1]));
    }

    // A copy of a Vector3 array, or the positions of an array of transforms now.
    static Vector3[] RoutePoints(object route)
    {
        if (route != null && route.GetType() == typeof(Vector3[]))
            return (Vector3[])((Vector3[])route).Clone();
        return PathPoints((Transform[])route);
    }

    bool GenerateRouteTravel()
    {
        Vector3[] points = RoutePoints(args["route"]);
        // The curve needs a section; an empty route has not even a first point.
        if (points.Length < 2)
        {
            Debug.LogError(TweenTexts.RouteTooShort);
            Retire();
            return false;
        }
        Vector3 current = transform.position;
        bool prepend = current != points[0] && (!args.Contains("routefromcurrent") || (bool)args["routefromcurrent"]);
        Vector3[] control;
        if (prepend)
        {
            control = new Vector3[points.Length + 3];
            control[1] = current;
            Array.Copy(points, 0, control, 2, points.Length);
        }
        else
        {
            control = new Vector3[points.Length + 2];
            Array.Copy(points, 0, control, 1, points.Length);
        }
        ExtendEnds(control);
        vec3s = control;
        route = new TweenSpline(control);
        ApplyRate(MeasurePath(control));
        return true;
    }

    void GenerateSizeGoal()
    {
        vec3s = new Vector3[3];
        vec3s[0] = vec3s[1] = transform.localScale;
        vec3s[1] = VectorTargetOr(args, "size", vec3s[0], t => t.localScale);
        ApplyRate(Vector3.Distance(vec3s[0], vec3s[1]));
    }

    void GenerateSizeRelative()
    {
        vec3s = new Vector3[3];
        vec3s[0] = vec3s[1] = transform.localScale;
        if (args.Contains("magnitude"))
            vec3s[1] = Vector3.Scale(vec3s[0], (Vector3)args["magnitude"]);
        else
            ReadParts(args, vec3s[0], ref vec3s[1], ScalePart);
        ApplyRate(Vector3.Distance(vec3s[0], vec3s[1]));
    }

    void GenerateSizePlus()
    {
        vec3s = new Vector3[3];
        vec3s[0] = vec3s[1] = transform.localScale;
        if (args.Contains("magnitude"))
            vec3s[1] = vec3s[0] + (Vector3)args["magnitude"];
        else
            ReadParts(args, vec3s[0], ref vec3s[1], AddPart);
        ApplyRate(Vector3.Distance(vec3s[0], vec3s[1]));
    }

    void GenerateSpinGoal()
    {
        Transform turned = transform;
        vec3s = new Vector3[3];
        vec3s[0] = vec3s[1] = useLocal ? turned.localEulerAngles : turned.eulerAngles;
        vec3s[1] = VectorTargetOr(args, "turn", vec3s[0], t => t.eulerAngles);
        ShortestWayEnd();
        ApplyRate(Vector3.Distance(vec3s[0], vec3s[1]));
    }

    void GenerateSpinPlus()
    {
        vec3s = new Vector3[4];
        vec3s[0] = vec3s[1] = vec3s[3] = transform.eulerAngles;
        if (args.Contains("magnitude"))
            vec3s[1] = vec3s[0] + (Vector3)args["magnitude"];
        else
            ReadParts(args, vec3s[0], ref vec3s[1], AddPart);
        ApplyRate(Vector3.Distance(vec3s[0], vec3s[1]));
    }

    // Whole turns: a magnitude of 0.5 is half a turn.
    void GenerateSpinRelative()
    {
        vec3s = new Vector3[4];
        vec3s[0] = vec3s[1] = vec3s[3] = transform.eulerAngles;
        if (args.Contains("magnitude"))
            vec3s[1] = vec3s[0] + 360f * (Vector3)args["magnitude"];
        else
            ReadParts(args, vec3s[0], ref vec3s[1], TurnsPart);
        ApplyRate(Vector3.Distance(vec3s[0], vec3s[1]));
    }

    // The end is read by turning the object and turning it back.
    void GenerateFace()
    {
        Transform turned = transform;
        vec3s = new Vector3[3];
        vec3s[0] = turned.eulerAngles;
        if (args.Contains("facetarget"))
            LookAtFaceTarget(turned, args);
        else
        {
            Debug.LogError(TweenTexts.NoFaceTarget);
            Retire();
        }
        vec3s[1] = turned.eulerAngles;
        turned.eulerAngles = vec3s[0];
        if (args.Contains("lockaxis"))
            vec3s[1] = LockAxis((string)args["lockaxis"], vec3s[0], vec3s[1]);
        ShortestWayEnd();
        ApplyRate(Vector3.Distance(vec3s[0], vec3s[1]));
    }

    // A transform or a world point under "facetarget"; any other value turns nothing.
    static void LookAtFaceTarget(Transform turned, Hashtable args)
    {
        Vector3 up = args.Contains("upvector") ? (Vector3)args["upvector"] : TweenDefaults.upVector;
        object target = args["facetarget"];
        if (IsTransform(target))
            turned.LookAt((Transform)target, up);
        else if (target is Vector3)
            turned.LookAt((Vector3)target, up);
    }

    // Only the named axis keeps the turned angle; the others keep the original.
    static Vector3 LockAxis(string axis, Vector3 original, Vector3 turned)
    {
        if (axis == "xpart")
            return new Vector3(turned.x, original.y, original.z);
        if (axis == "ypart")
            return new Vector3(original.x, turned.y, original.z);
        if (axis == "zpart")
            return new Vector3(original.x, original.y, turned.z);
        return turned;
    }

    void GenerateJitterPlace()
    {
        Transform moved = transform;
        vec3s = new Vector3[4];
        vec3s[0] = moved.position;
        vec3s[3] = moved.eulerAngles;
        vec3s[1] = ReadAmount(Vector3.zero, TakePart);
    }

    void GenerateJitterSize()
    {
        vec3s = new Vector3[3];
        vec3s[0] = transform.localScale;
        vec3s[1] = ReadAmount(Vector3.zero, TakePart);
    }

    void GenerateJitterTurn()
    {
        vec3s = new Vector3[3];
        vec3s[0] = transform.eulerAngles;
        vec3s[1] = ReadAmount(Vector3.zero, TakePart);
    }

    void GenerateKickPlace()
    {
        Transform moved = transform;
        vec3s = new Vector3[5];
        vec3s[0] = moved.position;
        vec3s[4] = moved.eulerAngles;
        vec3s[1] = ReadAmount(Vector3.zero, TakePart);
    }

    void GenerateKickTurn()
    {
        vec3s = new Vector3[4];
        vec3s[0] = transform.eulerAngles;
        vec3s[1] = ReadAmount(Vector3.zero, TakePart);
    }

    void GenerateKickSize()
    {
        vec3s = new Vector3[3];
        vec3s[0] = transform.localScale;
        vec3s[1] = ReadAmount(Vector3.zero, TakePart);
    }
}
