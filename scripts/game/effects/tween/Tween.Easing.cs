// The 32 easing curves (start, end, fraction) in single precision, their
// selection, and the small numbers the steps share: the shorter-way angle, the
// kick wave and the per-frame smoothing steps. Only Linear and Spring clamp the
// fraction; the others extrapolate outside 0..1.
using NorvaEngine;

public partial class Tween
{
    // The single-precision constants.
    const float Pi = (float)System.Math.PI;
    const float HalfPi = (float)(System.Math.PI / 2.0);
    const float TwoPi = (float)(System.Math.PI * 2.0);
    const float ElasticPeriod = 0.3f;
    const float BackOvershoot = 1.70158f;

    public void PickEasing()
    {
        switch (easing)
        {
            case 0: easingFn = EaseQuadIn; break;
            case 1: easingFn = EaseQuadOut; break;
            case 2: easingFn = EaseQuadInOut; break;
            case 3: easingFn = EaseCubicIn; break;
            case 4: easingFn = EaseCubicOut; break;
            case 5: easingFn = EaseCubicInOut; break;
            case 6: easingFn = EaseQuartIn; break;
            case 7: easingFn = EaseQuartOut; break;
            case 8: easingFn = EaseQuartInOut; break;
            case 9: easingFn = EaseQuintIn; break;
            case 10: easingFn = EaseQuintOut; break;
            case 11: easingFn = EaseQuintInOut; break;
            case 12: easingFn = EaseSineIn; break;
            case 13: easingFn = EaseSineOut; break;
            case 14: easingFn = EaseSineInOut; break;
            case 15: easingFn = EaseExpoIn; break;
            case 16: easingFn = EaseExpoOut; break;
            case 17: easingFn = EaseExpoInOut; break;
            case 18: easingFn = EaseCircIn; break;
            case 19: easingFn = EaseCircOut; break;
            case 20: easingFn = EaseCircInOut; break;
            case 21: easingFn = EaseLinear; break;
            case 22: easingFn = EaseSpring; break;
            case 23: easingFn = EaseBounceIn; break;
            case 24: easingFn = EaseBounceOut; break;
            case 25: easingFn = EaseBounceInOut; break;
            case 26: easingFn = EaseBackIn; break;
            case 27: easingFn = EaseBackOut; break;
            case 28: easingFn = EaseBackInOut; break;
            case 29: easingFn = EaseElasticIn; break;
            case 30: easingFn = EaseElasticOut; break;
            case 31: easingFn = EaseElasticInOut; break;
        }
    }

    public float EaseQuadIn(float s, float e, float t)
    {
        float d = e - s;
        return d * t * t + s;
    }

    public float EaseQuadOut(float s, float e, float t)
    {
        float d = e - s;
        return -d * t * (t - 2f) + s;
    }

    public float EaseQuadInOut(float s, float e, float t)
    {
        float d = e - s;
        float u = t / 0.5f;
        if (u < 1f)
            return d / 2f * u * u + s;
        u -= 1f;
        return -d / 2f * (u * (u - 2f) - 1f) + s;
    }

    public float EaseCubicIn(float s, float e, float t)
    {
        float d = e - s;
        return d * t * t * t + s;
    }

    public float EaseCubicOut(float s, float e, float t)
    {
        float d = e - s;
        float u = t - 1f;
        return d * (u * u * u + 1f) + s;
    }

    public float EaseCubicInOut(float s, float e, float t)
    {
        float d = e - s;
        float u = t / 0.5f;
        if (u < 1f)
            return d / 2f * u * u * u + s;
        u -= 2f;
        return d / 2f * (u * u * u + 2f) + s;
    }

    public float EaseQuartIn(float s, float e, float t)
    {
        float d = e - s;
        return d * t * t * t * t + s;
    }

    public float EaseQuartOut(float s, float e, float t)
    {
        float d = e - s;
        float u = t - 1f;
        return -d * (u * u * u * u - 1f) + s;
    }

    public float EaseQuartInOut(float s, float e, float t)
    {
        float d = e - s;
        float u = t / 0.5f;
        if (u < 1f)
            return d / 2f * u * u * u * u + s;
        u -= 2f;
        return -d / 2f * (u * u * u * u - 2f) + s;
    }

    public float EaseQuintIn(float s, float e, float t)
    {
        float d = e - s;
        return d * t * t * t * t * t + s;
    }

    public float EaseQuintOut(float s, float e, float t)
    {
        float d = e - s;
        float u = t - 1f;
        return d * (u * u * u * u * u + 1f) + s;
    }

    public float EaseQuintInOut(float s, float e, float t)
    {
        float d = e - s;
        float u = t / 0.5f;
        if (u < 1f)
            return d / 2f * u * u * u * u * u + s;
        u -= 2f;
        return d / 2f * (u * u * u * u * u + 2f) + s;
    }

    public float EaseSineIn(float s, float e, float t)
    {
        float d = e - s;
        return -d * Mathf.Cos(t * HalfPi) + d + s;
    }

    public float EaseSineOut(float s, float e, float t)
    {
        float d = e - s;
        return d * Mathf.Sin(t * HalfPi) + s;
    }

    public float EaseSineInOut(float s, float e, float t)
    {
        float d = e - s;
        return -d / 2f * (Mathf.Cos(Pi * t) - 1f) + s;
    }

    public float EaseExpoIn(float s, float e, float t)
    {
        float d = e - s;
        return d * Mathf.Pow(2f, 10f * (t - 1f)) + s;
    }

    public float EaseExpoOut(float s, float e, float t)
    {
        float d = e - s;
        return d * (1f - Mathf.Pow(2f, -10f * t)) + s;
    }

    public float EaseExpoInOut(float s, float e, float t)
    {
        float d = e - s;
        float u = t / 0.5f;
        if (u < 1f)
            return d / 2f * Mathf.Pow(2f, 10f * (u - 1f)) + s;
        u -= 1f;
        return d / 2f * (2f - Mathf.Pow(2f, -10f * u)) + s;
    }

    public float EaseCircIn(float s, float e, float t)
    {
        float d = e - s;
        return -d * (Mathf.Sqrt(1f - t * t) - 1f) + s;
    }

    public float EaseCircOut(float s, float e, float t)
    {
        float d = e - s;
        float u = t - 1f;
        return d * Mathf.Sqrt(1f - u * u) + s;
    }

    public float EaseCircInOut(float s, float e, float t)
    {
        float d = e - s;
        float u = t / 0.5f;
        if (u < 1f)
            return -d / 2f * (Mathf.Sqrt(1f - u * u) - 1f) + s;
        u -= 2f;
        return d / 2f * (Mathf.Sqrt(1f - u * u) + 1f) + s;
    }

    public float EaseLinear(float s, float e, float t) { return Mathf.Lerp(s, e, t); }

    public float EaseSpring(float s, float e, float t)
    {
        float x = Mathf.Clamp01(t);
        float y = (Mathf.Sin(x * Pi * (0.2f + 2.5f * x * x * x)) * Mathf.Pow(1f - x, 2.2f) + x) * (1f + 1.2f * (1f - x));
        return s + (e - s) * y;
    }

    public float EaseBounceIn(float s, float e, float t)
    {
        float d = e - s;
        return d - EaseBounceOut(0f, d, 1f - t) + s;
    }

    public float EaseBounceOut(float s, float e, float t)
    {
        float d = e - s;
        if (t < 1f / 2.75f)
            return d * (7.5625f * t * t) + s;
        if (t < 2f / 2.75f)
        {
            float u = t - 1.5f / 2.75f;
            return d * (7.5625f * u * u + 0.75f) + s;
        }
        // This bound alone is compared in double precision.
        if (t < 2.5 / 2.75)
        {
            float u = t - 2.25f / 2.75f;
            return d * (7.5625f * u * u + 0.9375f) + s;
        }
        float v = t - 2.625f / 2.75f;
        return d * (7.5625f * v * v + 0.984375f) + s;
    }

    public float EaseBounceInOut(float s, float e, float t)
    {
        float d = e - s;
        if (t < 0.5f)
            return EaseBounceIn(0f, d, t * 2f) * 0.5f + s;
        return EaseBounceOut(0f, d, t * 2f - 1f) * 0.5f + d * 0.5f + s;
    }

    public float EaseBackIn(float s, float e, float t)
    {
        float d = e - s;
        float k = BackOvershoot;
        return d * t * t * ((k + 1f) * t - k) + s;
    }

    public float EaseBackOut(float s, float e, float t)
    {
        float d = e - s;
        float k = BackOvershoot;
        float u = t - 1f;
        return d * (u * u * ((k + 1f) * u + k) + 1f) + s;
    }

    public float EaseBackInOut(float s, float e, float t)
    {
        float d = e - s;
        float k = BackOvershoot;
        k *= 1.525f;
        float u = t / 0.5f;
        if (u < 1f)
            return d / 2f * (u * u * ((k + 1f) * u - k)) + s;
        u -= 2f;
        return d / 2f * (u * u * ((k + 1f) * u + k) + 2f) + s;
    }

    public float EaseElasticIn(float s, float e, float t)
    {
        float d = e - s;
        float p = ElasticPeriod;
        float q = p / 4f;
        if (t == 0f)
            return s;
        if (t == 1f)
            return s + d;
        float u = t - 1f;
        return -(d * Mathf.Pow(2f, 10f * u) * Mathf.Sin((u - q) * TwoPi / p)) + s;
    }

    public float EaseElasticOut(float s, float e, float t)
    {
        float d = e - s;
        float p = ElasticPeriod;
        float q = p / 4f;
        if (t == 0f)
            return s;
        if (t == 1f)
            return s + d;
        return d * Mathf.Pow(2f, -10f * t) * Mathf.Sin((t - q) * TwoPi / p) + d + s;
    }

    public float EaseElasticInOut(float s, float e, float t)
    {
        float d = e - s;
        float p = ElasticPeriod;
        float q = p / 4f;
        if (t == 0f)
            return s;
        float u = t / 0.5f;
        if (u == 2f)
            return s + d;
        float v = u - 1f;
        if (u < 1f)
            return -0.5f * (d * Mathf.Pow(2f, 10f * v) * Mathf.Sin((v - q) * TwoPi / p)) + s;
        return d * Mathf.Pow(2f, -10f * v) * Mathf.Sin((v - q) * TwoPi / p) * 0.5f + d + s;
    }

    // Angles in degrees: the interpolation takes the shorter way through 0/360.
    public static float AngleLerp(float start, float end, float fraction)
    {
        const float half = 180f;
        float d = end - start;
        if (d < -half)
            return start + ((360f - start) + end) * fraction;
        if (d > half)
            return start + -((360f - end) + start) * fraction;
        return start + d * fraction;
    }

    // Period 0.3 of the pass, decaying by 2^-10t, exactly 0 at both ends.
    public static float KickWave(float amplitude, float fraction)
    {
        if (fraction == 0f || fraction == 1f)
            return 0f;
        float period = 1f * ElasticPeriod;
        float shift = period / TwoPi * Mathf.Asin(0f);
        return amplitude * Mathf.Pow(2f, -10f * fraction) * Mathf.Sin((fraction * 1f - shift) * TwoPi / period);
    }

    public static float StepFloat(float current, float target, float speed)
    {
        return current + (target - current) * speed * Time.deltaTime;
    }

    public static Vector2 StepVector2(Vector2 current, Vector2 target, float speed)
    {
        return current + (target - current) * speed * Time.deltaTime;
    }

    public static Vector3 StepVector3(Vector3 current, Vector3 target, float speed)
    {
        return current + (target - current) * speed * Time.deltaTime;
    }

    public static Rect StepRect(Rect current, Rect target, float speed)
    {
        float x = StepFloat(current.x, target.x, speed);
        float y = StepFloat(current.y, target.y, speed);
        float width = StepFloat(current.width, target.width, speed);
        float height = StepFloat(current.height, target.height, speed);
        return new Rect(x, y, width, height);
    }
}
