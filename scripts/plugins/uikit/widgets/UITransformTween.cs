// Tweens a whole pose towards an end transform: world position and rotation
// and local scale, from a start transform or from the pose the object had
// when the tween first ran; optionally the end transform becomes the parent
// when the run finishes.
using System;
using NorvaEngine;

public class UITransformTween : UIPropertyTween
{
    public Transform startTransform;
    public Transform endTransform;
    [NonSerialized] Transform cachedTransform;
    public bool reparentOnFinish;
    [NonSerialized] Vector3 cachedStartPosition;
    [NonSerialized] Quaternion cachedStartRotation;
    [NonSerialized] Vector3 cachedStartScale;

    public override void ApplyFactor(float value, bool isFinished)
    {
        if (endTransform == null)
            return;
        if (cachedTransform == null)
        {
            cachedTransform = transform;
            cachedStartPosition = cachedTransform.position;
            cachedStartRotation = cachedTransform.rotation;
            cachedStartScale = cachedTransform.localScale;
        }
        Vector3 position = startTransform != null ? startTransform.position : cachedStartPosition;
        Quaternion rotation = startTransform != null ? startTransform.rotation : cachedStartRotation;
        Vector3 scale = startTransform != null ? startTransform.localScale : cachedStartScale;
        cachedTransform.position = position * (1f - value) + endTransform.position * value;
        cachedTransform.localScale = scale * (1f - value) + endTransform.localScale * value;
        cachedTransform.rotation = Quaternion.Slerp(rotation, endTransform.rotation, value);
        if (reparentOnFinish && isFinished)
            cachedTransform.parent = endTransform;
    }

    public static UITransformTween Launch(GameObject go, float duration, Transform to) { return Launch(go, duration, null, to); }

    public static UITransformTween Launch(GameObject go, float duration, Transform from, Transform to)
    {
        UITransformTween tween = Launch<UITransformTween>(go, duration);
        tween.startTransform = from;
        tween.endTransform = to;
        tween.FinishIfInstant(duration);
        return tween;
    }
}
