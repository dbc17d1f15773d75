// Tweens a colour on every target the object has: its widget, its renderer's
// own material and its light (lit only while the colour is not black); with
// none of them, the first widget below it. The targets are looked up once.
using System;
using NorvaEngine;

public class UIColorTween : UIPropertyTween
{
    [NonSerialized] UIWidget cachedWidget;
    [NonSerialized] Material cachedMaterial;
    [NonSerialized] Light cachedLight;
    public Color startValue = Color.white;
    public Color endValue = Color.white;
    [NonSerialized] bool targetsCached;

    void CacheTargets()
    {
        if (targetsCached)
            return;
        targetsCached = true;
        cachedWidget = GetComponent<UIWidget>();
        Renderer r = renderer;
        if (r != null)
            cachedMaterial = r.material;
        cachedLight = light;
        if (cachedWidget == null && cachedMaterial == null && cachedLight == null)
            cachedWidget = GetComponentInChildren<UIWidget>();
    }

    public Color GetValue()
    {
        CacheTargets();
        if (cachedWidget != null)
            return cachedWidget.color;
        if (cachedLight != null)
            return cachedLight.color;
        if (cachedMaterial != null)
            return cachedMaterial.color;
        return Color.black;
    }

    public void SetValue(Color value)
    {
        CacheTargets();
        if (cachedWidget != null)
            cachedWidget.SetColor(value);
        if (cachedMaterial != null)
            cachedMaterial.color = value;
        if (cachedLight != null)
        {
            cachedLight.color = value;
            cachedLight.enabled = value.r + value.g + value.b > 0.01f;
        }
    }

    public override void CaptureStartValue() { startValue = GetValue(); }

    public override void CaptureEndValue() { endValue = GetValue(); }

    public void ApplyStartValue() { SetValue(startValue); }

    public void ApplyEndValue() { SetValue(endValue); }

    public override void ApplyFactor(float value, bool isFinished) { SetValue(Color.Lerp(startValue, endValue, value)); }

    public static UIColorTween Launch(GameObject go, float duration, Color color)
    {
        UIColorTween tween = Launch<UIColorTween>(go, duration);
        tween.startValue = tween.GetValue();
        tween.endValue = color;
        tween.FinishIfInstant(duration);
        return tween;
    }
}
