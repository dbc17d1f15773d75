// The apply steps: the current progress turned into a value and written to the
// game object, one step per kind and variant (bound by target generation).
// Steps that move or turn an object with a rigid body hand the change to the
// body; steps that translate in the object's own axes hold the orientation the
// tween began with while the late facing step turns the object.
using NorvaEngine;

public partial class Tween
{
    Vector3 EaseVector(Vector3 start, Vector3 end)
    {
        return new Vector3(easingFn(start.x, end.x, progress), easingFn(start.y, end.y, progress),
                           easingFn(start.z, end.z, progress));
    }

    // Only an object with a rigid body hands the change over, so only then are
    // the values before and after it read.
    void BeginBodyMove(Transform moved)
    {
        if (hasBody)
            bodyPosBefore = moved.position;
    }

    void EndBodyMove(Transform moved)
    {
        if (!hasBody)
            return;
        bodyPosAfter = moved.position;
        moved.position = bodyPosBefore;
        rigidbody.MovePosition(bodyPosAfter);
    }

    void BeginBodyTurn(Transform turned)
    {
        if (hasBody)
            bodyPosBefore = turned.eulerAngles;
    }

    void EndBodyTurn(Transform turned)
    {
        if (!hasBody)
            return;
        bodyPosAfter = turned.eulerAngles;
        turned.eulerAngles = bodyPosBefore;
        rigidbody.MoveRotation(Quaternion.Euler(bodyPosAfter));
    }

    // Sets the held orientation for a move when a late facing step is at work;
    // EndHold puts the facing back.
    bool BeginHold(Transform moved, int heldEntry, out Vector3 facing)
    {
        facing = Vector3.zero;
        if (!args.Contains("facetarget"))
            return false;
        facing = moved.eulerAngles;
        moved.eulerAngles = vec3s[heldEntry];
        return true;
    }

    static void EndHold(Transform moved, bool held, Vector3 facing)
    {
        if (held)
            moved.eulerAngles = facing;
    }

    void SetPlace(Transform moved, Vector3 place)
    {
        if (useLocal)
            moved.localPosition = place;
        else
            moved.position = place;
    }

    void SetTurn(Transform turned, Vector3 angles)
    {
        if (useLocal)
            turned.localRotation = Quaternion.Euler(angles);
        else
            turned.rotation = Quaternion.Euler(angles);
    }

    void ApplyTint()
    {
        int rows = colors.GetLength(0);
        for (int k = 0; k < rows; k++)
        {
            colors[k, 2].r = easingFn(colors[k, 0].r, colors[k, 1].r, progress);
            colors[k, 2].g = easingFn(colors[k, 0].g, colors[k, 1].g, progress);
            colors[k, 2].b = easingFn(colors[k, 0].b, colors[k, 1].b, progress);
            colors[k, 2].a = easingFn(colors[k, 0].a, colors[k, 1].a, progress);
        }
        WriteTint(2);
        if (progress == 1f)
            WriteTint(1);
    }

    // The first colour target the object has, in the order target generation read it.
    void WriteTint(int entry)
    {
        if (GetComponent(typeof(GUITexture)))
            guiTexture.color = colors[0, entry];
        else if (GetComponent(typeof(GUIText)))
            guiText.material.color = colors[0, entry];
        else if (renderer)
        {
            string property = ColorSlotName(colorSlot);
            for (int k = 0; k < colors.GetLength(0); k++)
                renderer.materials[k].SetColor(property, colors[k, entry]);
        }
        else if (light)
            light.color = colors[0, entry];
    }

    void ApplySound()
    {
        vec2s[2].x = easingFn(vec2s[0].x, vec2s[1].x, progress);
        vec2s[2].y = easingFn(vec2s[0].y, vec2s[1].y, progress);
        soundSource.volume = vec2s[2].x;
        soundSource.pitch = vec2s[2].y;
        if (progress == 1f)
        {
            soundSource.volume = vec2s[1].x;
            soundSource.pitch = vec2s[1].y;
        }
    }

    // The clip is played when the pass begins.
    void ApplyOneShot() { }

    void ApplyRouteTravel()
    {
        Transform moved = ownTransform;
        BeginBodyMove(moved);
        float t = easingFn(0f, 1f, progress);
        SetPlace(moved, route.PointAt(Mathf.Clamp01(t)));
        if (args.Contains("faceroute") && (bool)args["faceroute"])
        {
            float lookAhead = args.Contains("routelookahead") ? (float)args["routelookahead"] : TweenDefaults.routeLookAhead;
            float ahead = easingFn(0f, 1f, Mathf.Min(1f, progress + lookAhead));
            args["facetarget"] = route.PointAt(Mathf.Clamp01(ahead));
        }
        EndBodyMove(moved);
    }

    void ApplyTravelGoal()
    {
        Transform moved = ownTransform;
        BeginBodyMove(moved);
        vec3s[2] = EaseVector(vec3s[0], vec3s[1]);
        SetPlace(moved, vec3s[2]);
        if (progress == 1f)
            SetPlace(moved, vec3s[1]);
        EndBodyMove(moved);
    }

    void ApplyTravelRelative()
    {
        Transform moved = ownTransform;
        BeginBodyMove(moved);
        vec3s[2] = EaseVector(vec3s[0], vec3s[1]);
        Vector3 facing;
        bool held = BeginHold(moved, 4, out facing);
        moved.Translate(vec3s[2] - vec3s[3], (Space)space);
        EndHold(moved, held, facing);
        vec3s[3] = vec3s[2];
        EndBodyMove(moved);
    }

    void ApplySizeGoal()
    {
        Transform scaled = ownTransform;
        vec3s[2] = EaseVector(vec3s[0], vec3s[1]);
        scaled.localScale = vec3s[2];
        if (progress == 1f)
            scaled.localScale = vec3s[1];
    }

    void ApplyFace()
    {
        vec3s[2] = EaseVector(vec3s[0], vec3s[1]);
        SetTurn(ownTransform, vec3s[2]);
    }

    void ApplySpinGoal()
    {
        Transform turned = ownTransform;
        BeginBodyTurn(turned);
        vec3s[2] = EaseVector(vec3s[0], vec3s[1]);
        SetTurn(turned, vec3s[2]);
        if (progress == 1f)
            SetTurn(turned, vec3s[1]);
        EndBodyTurn(turned);
    }

    void ApplySpinRelative()
    {
        Transform turned = ownTransform;
        BeginBodyTurn(turned);
        vec3s[2] = EaseVector(vec3s[0], vec3s[1]);
        turned.Rotate(vec3s[2] - vec3s[3], (Space)space);
        vec3s[3] = vec3s[2];
        EndBodyTurn(turned);
    }

    // The shaking shrinks linearly to nothing over the pass.
    Vector3 JitterOffset()
    {
        float left = 1f - progress;
        Vector3 amount = vec3s[1];
        float x = Random.Range(-amount.x * left, amount.x * left);
        float y = Random.Range(-amount.y * left, amount.y * left);
        float z = Random.Range(-amount.z * left, amount.z * left);
        return new Vector3(x, y, z);
    }

    void ApplyJitterPlace()
    {
        Transform moved = ownTransform;
        BeginBodyMove(moved);
        Vector3 facing;
        bool held = BeginHold(moved, 3, out facing);
        SetPlace(moved, vec3s[0]);
        vec3s[2] = JitterOffset();
        SetPlace(moved, (useLocal ? moved.localPosition : moved.position) + vec3s[2]);
        EndHold(moved, held, facing);
        EndBodyMove(moved);
    }

    void ApplyJitterSize()
    {
        Transform scaled = ownTransform;
        scaled.localScale = vec3s[0];
        vec3s[2] = JitterOffset();
        scaled.localScale = scaled.localScale + vec3s[2];
    }

    void ApplyJitterTurn()
    {
        Transform turned = ownTransform;
        BeginBodyTurn(turned);
        turned.eulerAngles = vec3s[0];
        vec3s[2] = JitterOffset();
        turned.Rotate(vec3s[2], (Space)space);
        EndBodyTurn(turned);
    }

    // A zero amount component keeps whatever offset it had.
    void KickOffset()
    {
        Vector3 amount = vec3s[1];
        if (amount.x > 0f)
            vec3s[2].x = KickWave(amount.x, progress);
        else if (amount.x < 0f)
            vec3s[2].x = -KickWave(Mathf.Abs(amount.x), progress);
        if (amount.y > 0f)
            vec3s[2].y = KickWave(amount.y, progress);
        else if (amount.y < 0f)
            vec3s[2].y = -KickWave(Mathf.Abs(amount.y), progress);
        if (amount.z > 0f)
            vec3s[2].z = KickWave(amount.z, progress);
        else if (amount.z < 0f)
            vec3s[2].z = -KickWave(Mathf.Abs(amount.z), progress);
    }

    void ApplyKickPlace()
    {
        Transform moved = ownTransform;
        BeginBodyMove(moved);
        KickOffset();
        Vector3 facing;
        bool held = BeginHold(moved, 4, out facing);
        moved.Translate(vec3s[2] - vec3s[3], (Space)space);
        EndHold(moved, held, facing);
        vec3s[3] = vec3s[2];
        EndBodyMove(moved);
    }

    void ApplyKickTurn()
    {
        Transform turned = ownTransform;
        BeginBodyTurn(turned);
        KickOffset();
        turned.Rotate(vec3s[2] - vec3s[3], (Space)space);
        vec3s[3] = vec3s[2];
        EndBodyTurn(turned);
    }

    void ApplyKickSize()
    {
        KickOffset();
        ownTransform.localScale = vec3s[0] + vec3s[2];
    }

    static readonly string[] ColorSlotNames = System.Enum.GetNames(typeof(ColorSlot));

    static string ColorSlotName(int slot)
    {
        return slot >= 0 && slot < ColorSlotNames.Length ? ColorSlotNames[slot] : ((ColorSlot)slot).ToString();
    }
}
