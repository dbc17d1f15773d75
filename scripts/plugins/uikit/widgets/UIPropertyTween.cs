// The base of the kit's property tweens: while enabled it moves a factor from
// 0 to 1 (or back) over its duration after a start delay, on real or scaled
// time, wraps or reflects it by its play style, shapes it with an easing and a
// curve and hands the result to the subclass, which writes one property. A
// one-shot run disables itself at its end and notifies its listeners.
using System;
using System.Collections.Generic;
using NorvaEngine;

public abstract class UIPropertyTween : MonoBehaviour
{
    public UITweenEasing easing = UITweenEasing.Linear;
    public UITweenPlayStyle playStyle = UITweenPlayStyle.PlayOnce;
    public AnimationCurve curve = DefaultCurve();
    public bool useRealTime = true;
    public float startDelay;
    public float duration = 1f;
    public bool steeperEasing;
    public int group;
    public List<UIEventHook> finishedCallbacks = new List<UIEventHook>();
    public GameObject finishReceiver;
    public string finishMessage;

    [NonSerialized] bool started;
    [NonSerialized] float startTime;
    [NonSerialized] float cachedDuration;
    [NonSerialized] float amountPerDelta = 1000f;
    [NonSerialized] float factor;
    [NonSerialized] List<UIEventHook> callbacksInFlight;

    // The tween whose finish notification runs; also the guard against nested ones.
    public static UIPropertyTween currentFinishing;

    const float HalfPi = 1.5707964f;
    const float TwoPi = 6.2831855f;

    static AnimationCurve DefaultCurve() { return new AnimationCurve(new Keyframe(0f, 0f, 0f, 1f), new Keyframe(1f, 1f, 1f, 0f)); }

    public virtual void CaptureEndValue() { }

    public virtual void CaptureStartValue() { }

    public abstract void ApplyFactor(float value, bool isFinished);

    protected virtual void Start() { Update(); }

    // The sign is the direction, the magnitude follows the duration.
    public float GetAmountPerDelta()
    {
        if (cachedDuration != duration)
        {
            cachedDuration = duration;
            float speed = duration > 0f ? 1f / duration : 1000f;
            amountPerDelta = amountPerDelta >= 0f ? Mathf.Abs(speed) : -Mathf.Abs(speed);
        }
        return amountPerDelta;
    }

    public float GetFactor() { return factor; }

    public void SetFactor(float value) { factor = Mathf.Clamp01(value); }

    public int GetDirection() { return GetAmountPerDelta() >= 0f ? 1 : -1; }

    public void Update()
    {
        float delta = useRealTime ? UIClock.DeltaTime() : Time.deltaTime;
        float time = useRealTime ? UIClock.Time() : Time.time;
        if (!started)
        {
            started = true;
            startTime = time + startDelay;
        }
        if (time < startTime)
            return;
        factor += GetAmountPerDelta() * delta;
        if (playStyle == UITweenPlayStyle.Repeat)
        {
            if (factor > 1f)
                factor -= Mathf.Floor(factor);
        }
        else if (playStyle == UITweenPlayStyle.Alternate)
        {
            if (factor > 1f)
            {
                factor = 1f - (factor - Mathf.Floor(factor));
                amountPerDelta = -amountPerDelta;
            }
            else if (factor < 0f)
            {
                factor = -factor;
                factor -= Mathf.Floor(factor);
                amountPerDelta = -amountPerDelta;
            }
        }
        if (playStyle == UITweenPlayStyle.PlayOnce && (duration == 0f || factor > 1f || factor < 0f))
            Finish();
        else
            Sample(factor, false);
    }

    void Finish()
    {
        factor = Mathf.Clamp01(factor);
        Sample(factor, true);
        if (duration == 0f || (factor == 1f && amountPerDelta > 0f) || (factor == 0f && amountPerDelta < 0f))
            enabled = false;
        if (currentFinishing != null)
            return;
        currentFinishing = this;
        try
        {
            if (finishedCallbacks != null)
            {
                callbacksInFlight = finishedCallbacks;
                finishedCallbacks = new List<UIEventHook>();
                UIEventHook.Execute(callbacksInFlight);
                // Entries the callbacks added come first; an equal one is not added twice.
                for (int i = 0; i < callbacksInFlight.Count; ++i)
                {
                    UIEventHook h = callbacksInFlight[i];
                    if (h != null && !h.oneShot)
                        UIEventHook.Add(finishedCallbacks, h, false);
                }
            }
            if (finishReceiver != null && !string.IsNullOrEmpty(finishMessage))
                finishReceiver.SendMessage(finishMessage, this, SendMessageOptions.DontRequireReceiver);
        }
        finally
        {
            callbacksInFlight = null;
            currentFinishing = null;
        }
    }

    public void Sample(float f, bool isFinished)
    {
        float t = Mathf.Clamp01(f);
        switch (easing)
        {
            case UITweenEasing.SineEaseIn:
                t = 1f - Mathf.Sin(HalfPi * (1f - t));
                if (steeperEasing)
                    t *= t;
                break;
            case UITweenEasing.SineEaseOut:
                t = Mathf.Sin(HalfPi * t);
                if (steeperEasing)
                {
                    t = 1f - t;
                    t = 1f - t * t;
                }
                break;
            case UITweenEasing.SineEaseInOut:
                t -= Mathf.Sin(TwoPi * t) / TwoPi;
                if (steeperEasing)
                {
                    float u = t * 2f - 1f;
                    float s = Mathf.Sign(u);
                    u = 1f - Mathf.Abs(u);
                    u = 1f - u * u;
                    t = s * u * 0.5f + 0.5f;
                }
                break;
            case UITweenEasing.BounceAtEnd:
                t = Bounce(t);
                break;
            case UITweenEasing.BounceAtStart:
                t = 1f - Bounce(1f - t);
                break;
        }
        if (curve != null)
            t = curve.Evaluate(t);
        ApplyFactor(t, isFinished);
    }

    // Four parabolic arcs: a rise, then three shrinking bounces settling on 1.
    public static float Bounce(float x)
    {
        if (x < 0.363636f)
            return 7.5625f * x * x;
        if (x < 0.727272f)
        {
            x -= 0.545454f;
            return 7.5625f * x * x + 0.75f;
        }
        if (x < 0.90909f)
        {
            x -= 0.818181f;
            return 7.5625f * x * x + 0.9375f;
        }
        x -= 0.9545454f;
        return 7.5625f * x * x + 0.984375f;
    }

    public void Play(bool forward)
    {
        amountPerDelta = Mathf.Abs(GetAmountPerDelta());
        if (!forward)
            amountPerDelta = -amountPerDelta;
        enabled = true;
        Update();
    }

    public void Play() { Play(true); }

    public void PlayForward() { Play(true); }

    public void PlayReverse() { Play(false); }

    public void ResetToBeginning()
    {
        started = false;
        factor = GetAmountPerDelta() < 0f ? 1f : 0f;
        Sample(factor, false);
    }

    public void FlipDirection()
    {
        float amount = GetAmountPerDelta();
        amountPerDelta = factor > 0f ? -amount : Mathf.Abs(amount);
        enabled = true;
    }

    public void SetOnFinished(UIHookCallback call) { UIEventHook.Set(finishedCallbacks, call); }

    public void SetOnFinished(UIEventHook hook) { UIEventHook.Set(finishedCallbacks, hook); }

    public void AddOnFinished(UIHookCallback call) { UIEventHook.Add(finishedCallbacks, call); }

    public void AddOnFinished(UIEventHook hook) { UIEventHook.Add(finishedCallbacks, hook); }

    public void RemoveOnFinished(UIEventHook hook)
    {
        if (finishedCallbacks != null)
            finishedCallbacks.Remove(hook);
        if (callbacksInFlight != null)
            callbacksInFlight.Remove(hook);
    }

    protected virtual void OnDisable() { started = false; }

    // Both ends take the current value.
    public void HandleReset()
    {
        if (started)
            return;
        CaptureStartValue();
        CaptureEndValue();
    }

    public static T Launch<T>(GameObject go, float duration) where T : UIPropertyTween
    {
        T tween = go.GetComponent<T>();
        if (tween != null && tween.group != 0)
        {
            tween = null;
            T[] all = go.GetComponents<T>();
            for (int i = 0; i < all.Length; ++i)
            {
                if (all[i] != null && all[i].group == 0)
                {
                    tween = all[i];
                    break;
                }
            }
        }
        if (tween == null)
            tween = go.AddComponent<T>();
        tween.started = false;
        tween.duration = duration;
        tween.factor = 0f;
        tween.amountPerDelta = Mathf.Abs(tween.GetAmountPerDelta());
        tween.playStyle = UITweenPlayStyle.PlayOnce;
        tween.curve = DefaultCurve();
        tween.finishReceiver = null;
        tween.finishMessage = null;
        tween.enabled = true;
        if (duration <= 0f)
        {
            tween.Sample(1f, true);
            tween.enabled = false;
        }
        return tween;
    }

    // The launch operations' last step: a zero-length run shows its end value at once.
    protected void FinishIfInstant(float duration)
    {
        if (duration > 0f)
            return;
        Sample(1f, true);
        enabled = false;
    }
}
