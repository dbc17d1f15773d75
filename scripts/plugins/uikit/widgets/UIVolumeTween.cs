// Tweens the volume of the object's audio source (or the first one below
// it), which plays only while audible.
using System;
using NorvaEngine;

public class UIVolumeTween : UIPropertyTween
{
    [NonSerialized] AudioSource cachedSource;
    public float startValue = 1f;
    public float endValue = 1f;

    AudioSource Target()
    {
        if (cachedSource == null)
        {
            cachedSource = audio;
            if (cachedSource == null)
                cachedSource = GetComponentInChildren<AudioSource>();
            if (cachedSource == null)
            {
                Debug.LogError(UIKitTexts.NoAudioSourceForTween, this);
                enabled = false;
            }
        }
        return cachedSource;
    }

    public float GetValue()
    {
        AudioSource source = Target();
        return source != null ? source.volume : 0f;
    }

    public void SetValue(float value)
    {
        AudioSource source = Target();
        if (source == null)
            return;
        source.volume = value;
        source.enabled = source.volume > 0.01f;
    }

    public override void CaptureStartValue() { startValue = GetValue(); }

    public override void CaptureEndValue() { endValue = GetValue(); }

    public void ApplyStartValue() { SetValue(startValue); }

    public void ApplyEndValue() { SetValue(endValue); }

    public override void ApplyFactor(float value, bool isFinished) { SetValue(UIMath.LerpUnclamped(startValue, endValue, value)); }

    // The values are stored before a zero-length run's sample, so it ends at
    // the requested volume.
    public static UIVolumeTween Launch(GameObject go, float duration, float volume)
    {
        UIVolumeTween tween = Launch<UIVolumeTween>(go, duration);
        tween.startValue = tween.GetValue();
        tween.endValue = volume;
        tween.FinishIfInstant(duration);
        return tween;
    }
}
