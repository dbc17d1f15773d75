// The operations that move, scale, spin, face, shake and kick a game object's
// transform. The "to" forms take another object's transform as their goal (its
// state at the call); the "from" forms put the object into the start state at
// once and launch a "to" tween back to the state it had.
using System.Collections;
using NorvaEngine;

public partial class Tween
{
    // A transform under the tested key becomes copies of its position, angles and scale.
    static void TransformGoal(Hashtable args, string key)
    {
        if (!args.Contains(key) || !IsTransform(args[key]))
            return;
        Transform goal = (Transform)args[key];
        args["place"] = goal.position;
        args["turn"] = goal.eulerAngles;
        args["size"] = goal.localScale;
    }

    static void LaunchGoal(GameObject owner, Hashtable args, string key, string kind)
    {
        args = NormalizeArgs(args);
        TransformGoal(args, key);
        Launch(owner, args, kind, "goal");
    }

    static bool UseLocal(Hashtable args) { return args.Contains("uselocal") ? (bool)args["uselocal"] : TweenDefaults.useLocal; }

    static Hashtable VectorArgs(string key, Vector3 value, float duration) { return MakeArgs(key, value, "duration", duration); }

    public static void TravelTo(GameObject owner, Vector3 place, float duration) { TravelTo(owner, VectorArgs("place", place, duration)); }

    public static void TravelTo(GameObject owner, Hashtable args) { LaunchGoal(owner, args, "place", "travel"); }

    public static void TravelFrom(GameObject owner, Vector3 place, float duration) { TravelFrom(owner, VectorArgs("place", place, duration)); }

    public static void TravelFrom(GameObject owner, Hashtable args)
    {
        args = NormalizeArgs(args);
        bool local = UseLocal(args);
        Transform moved = owner.transform;
        Vector3 current = local ? moved.localPosition : moved.position;
        if (args.Contains("route"))
        {
            Vector3[] points = RoutePoints(args["route"]);
            // The route ends where the owner is now; an empty route is just that point.
            if (points.Length == 0 || points[points.Length - 1] != current)
            {
                System.Array.Resize(ref points, points.Length + 1);
                points[points.Length - 1] = current;
            }
            SetPosition(moved, local, points[0]);
            args["route"] = points;
        }
        else
        {
            SetPosition(moved, local, VectorTargetOr(args, "place", current, t => t.position));
            args["place"] = current;
        }
        Launch(owner, args, "travel", "goal");
    }

    static void SetPosition(Transform moved, bool local, Vector3 position)
    {
        if (local)
            moved.localPosition = position;
        else
            moved.position = position;
    }

    public static void TravelPlus(GameObject owner, Vector3 amount, float duration) { TravelPlus(owner, VectorArgs("magnitude", amount, duration)); }

    public static void TravelPlus(GameObject owner, Hashtable args) { Launch(owner, NormalizeArgs(args), "travel", "plus"); }

    public static void TravelRelative(GameObject owner, Vector3 amount, float duration)
    {
        TravelRelative(owner, VectorArgs("magnitude", amount, duration));
    }

    public static void TravelRelative(GameObject owner, Hashtable args) { Launch(owner, NormalizeArgs(args), "travel", "relative"); }

    public static void SizeTo(GameObject owner, Vector3 size, float duration) { SizeTo(owner, VectorArgs("size", size, duration)); }

    public static void SizeTo(GameObject owner, Hashtable args) { LaunchGoal(owner, args, "size", "size"); }

    public static void SizeFrom(GameObject owner, Vector3 size, float duration) { SizeFrom(owner, VectorArgs("size", size, duration)); }

    public static void SizeFrom(GameObject owner, Hashtable args)
    {
        args = NormalizeArgs(args);
        Transform scaled = owner.transform;
        Vector3 current = scaled.localScale;
        scaled.localScale = VectorTargetOr(args, "size", current, t => t.localScale);
        args["size"] = current;
        Launch(owner, args, "size", "goal");
    }

    public static void SizePlus(GameObject owner, Vector3 amount, float duration) { SizePlus(owner, VectorArgs("magnitude", amount, duration)); }

    public static void SizePlus(GameObject owner, Hashtable args) { Launch(owner, NormalizeArgs(args), "size", "plus"); }

    public static void SizeRelative(GameObject owner, Vector3 amount, float duration) { SizeRelative(owner, VectorArgs("magnitude", amount, duration)); }

    public static void SizeRelative(GameObject owner, Hashtable args) { Launch(owner, NormalizeArgs(args), "size", "relative"); }

    public static void SpinTo(GameObject owner, Vector3 turn, float duration) { SpinTo(owner, VectorArgs("turn", turn, duration)); }

    public static void SpinTo(GameObject owner, Hashtable args) { LaunchGoal(owner, args, "turn", "spin"); }

    public static void SpinFrom(GameObject owner, Vector3 turn, float duration) { SpinFrom(owner, VectorArgs("turn", turn, duration)); }

    public static void SpinFrom(GameObject owner, Hashtable args)
    {
        args = NormalizeArgs(args);
        bool local = UseLocal(args);
        Transform turned = owner.transform;
        Vector3 current = local ? turned.localEulerAngles : turned.eulerAngles;
        Vector3 start = VectorTargetOr(args, "turn", current, t => t.eulerAngles);
        if (local)
            turned.localEulerAngles = start;
        else
            turned.eulerAngles = start;
        args["turn"] = current;
        Launch(owner, args, "spin", "goal");
    }

    public static void SpinPlus(GameObject owner, Vector3 amount, float duration) { SpinPlus(owner, VectorArgs("magnitude", amount, duration)); }

    public static void SpinPlus(GameObject owner, Hashtable args) { Launch(owner, NormalizeArgs(args), "spin", "plus"); }

    public static void SpinRelative(GameObject owner, Vector3 amount, float duration) { SpinRelative(owner, VectorArgs("magnitude", amount, duration)); }

    public static void SpinRelative(GameObject owner, Hashtable args) { Launch(owner, NormalizeArgs(args), "spin", "relative"); }

    public static void FaceTo(GameObject owner, Vector3 faceTarget, float duration) { FaceTo(owner, VectorArgs("facetarget", faceTarget, duration)); }

    public static void FaceTo(GameObject owner, Hashtable args)
    {
        args = NormalizeArgs(args);
        if (args.Contains("facetarget") && IsTransform(args["facetarget"]))
        {
            Transform target = (Transform)args["facetarget"];
            args["place"] = target.position;
            args["turn"] = target.eulerAngles;
        }
        Launch(owner, args, "face", "goal");
    }

    public static void FaceFrom(GameObject owner, Vector3 faceTarget, float duration) { FaceFrom(owner, VectorArgs("facetarget", faceTarget, duration)); }

    // Snaps to face the target and turns back to the rotation it had; without
    // a target nothing turns.
    public static void FaceFrom(GameObject owner, Hashtable args)
    {
        args = NormalizeArgs(args);
        Transform turned = owner.transform;
        Vector3 before = turned.eulerAngles;
        if (args.Contains("facetarget"))
            LookAtFaceTarget(turned, args);
        if (args.Contains("lockaxis"))
            turned.eulerAngles = LockAxis((string)args["lockaxis"], before, turned.eulerAngles);
        args["turn"] = before;
        Launch(owner, args, "spin", "goal");
    }

    public static void JitterPlace(GameObject owner, Vector3 amount, float duration) { JitterPlace(owner, VectorArgs("magnitude", amount, duration)); }

    public static void JitterPlace(GameObject owner, Hashtable args) { Launch(owner, NormalizeArgs(args), "jitter", "place"); }

    public static void JitterSize(GameObject owner, Vector3 amount, float duration) { JitterSize(owner, VectorArgs("magnitude", amount, duration)); }

    public static void JitterSize(GameObject owner, Hashtable args) { Launch(owner, NormalizeArgs(args), "jitter", "size"); }

    public static void JitterTurn(GameObject owner, Vector3 amount, float duration) { JitterTurn(owner, VectorArgs("magnitude", amount, duration)); }

    public static void JitterTurn(GameObject owner, Hashtable args) { Launch(owner, NormalizeArgs(args), "jitter", "turn"); }

    public static void KickPlace(GameObject owner, Vector3 amount, float duration) { KickPlace(owner, VectorArgs("magnitude", amount, duration)); }

    public static void KickPlace(GameObject owner, Hashtable args) { Kick(owner, args, "place"); }

    public static void KickTurn(GameObject owner, Vector3 amount, float duration) { KickTurn(owner, VectorArgs("magnitude", amount, duration)); }

    public static void KickTurn(GameObject owner, Hashtable args) { Kick(owner, args, "turn"); }

    public static void KickSize(GameObject owner, Vector3 amount, float duration) { KickSize(owner, VectorArgs("magnitude", amount, duration)); }

    public static void KickSize(GameObject owner, Hashtable args) { Kick(owner, args, "size"); }

    // The kick's own damped wave replaces any easing the caller gave.
    static void Kick(GameObject owner, Hashtable args, string variant)
    {
        args = NormalizeArgs(args);
        args["easing"] = Easing.Kick;
        Launch(owner, args, "kick", variant);
    }

    // A zero relative travel that ends on its first update.
    public static void Prime(GameObject owner) { TravelRelative(owner, Vector3.zero, 0f); }
}
