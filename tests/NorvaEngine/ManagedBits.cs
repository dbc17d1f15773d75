// The results of the members computed on the script side, as bit patterns, for
// a fixed table of inputs: the same text must come out of every runtime.
using System;
using System.Text;
using NorvaEngine;

namespace NorvaEngine.Tests
{
    public static class ManagedBits
    {
        // A fixed stream of awkward singles (a small LCG, independent of the engine's generator).
        sealed class Inputs
        {
            uint state = 12345;

            public float Next()
            {
                state = state * 1664525u + 1013904223u;
                float unit = (state >> 8) * (1f / 16777216f);
                return (unit - 0.5f) * 20f;
            }

            public Vector2 V2() { return new Vector2(Next(), Next()); }
            public Vector3 V3() { return new Vector3(Next(), Next(), Next()); }
            public Vector4 V4() { return new Vector4(Next(), Next(), Next(), Next()); }
            public Quaternion Q() { return new Quaternion(Next() * 0.1f, Next() * 0.1f, Next() * 0.1f, Next() * 0.1f); }

            public Matrix4x4 M()
            {
                Matrix4x4 m = new Matrix4x4();
                for (int i = 0; i < 16; i++)
                    m[i] = Next();
                return m;
            }
        }

        static void Line(StringBuilder text, string name, params float[] values)
        {
            text.Append(name).Append(' ').Append(Bits.Hex(values)).Append('\n');
        }

        static void Line(StringBuilder text, string name, int value)
        {
            text.Append(name).Append(' ').Append(value.ToString("x8")).Append('\n');
        }

        public static string Compute()
        {
            StringBuilder text = new StringBuilder();
            Inputs input = new Inputs();
            for (int i = 0; i < 24; i++)
            {
                string n = i.ToString("d2");
                Vector3 a = input.V3(), b = input.V3();
                float t = input.Next() * 0.1f;
                Vector3 r = Vector3.Normalize(a);
                Line(text, n + " v3 normalize", r.x, r.y, r.z);
                Line(text, n + " v3 magnitude distance angle", a.magnitude, Vector3.Distance(a, b), Vector3.Angle(a, b));
                Vector3 c = Vector3.Cross(a, b);
                Line(text, n + " v3 cross", c.x, c.y, c.z);
                Vector3 p = Vector3.Project(a, b);
                Line(text, n + " v3 project", p.x, p.y, p.z);
                Vector3 f = Vector3.Reflect(a, b);
                Line(text, n + " v3 reflect", f.x, f.y, f.z);
                Vector3 l = Vector3.Lerp(a, b, t);
                Line(text, n + " v3 lerp", l.x, l.y, l.z);
                Vector3 m = Vector3.MoveTowards(a, b, t);
                Line(text, n + " v3 movetowards", m.x, m.y, m.z);
                Vector3 k = Vector3.ClampMagnitude(a, Math.Abs(t));
                Line(text, n + " v3 clampmagnitude", k.x, k.y, k.z);
                Vector3 velocity = input.V3();
                Vector3 s = Vector3.SmoothDamp(a, b, ref velocity, Math.Abs(t), 5f, 0.02f);
                Line(text, n + " v3 smoothdamp", s.x, s.y, s.z, velocity.x, velocity.y, velocity.z);
                Line(text, n + " v3 hash", a.GetHashCode());

                Vector2 a2 = input.V2(), b2 = input.V2();
                Vector2 n2 = a2.normalized;
                Line(text, n + " v2 normalized angle", n2.x, n2.y, Vector2.Angle(a2, b2), Vector2.Distance(a2, b2));
                Vector2 velocity2 = input.V2();
                Vector2 s2 = Vector2.SmoothDamp(a2, b2, ref velocity2, Math.Abs(t), Mathf.Infinity, 0.02f);
                Line(text, n + " v2 smoothdamp", s2.x, s2.y, velocity2.x, velocity2.y);
                Line(text, n + " v2 hash", a2.GetHashCode());

                Vector4 a4 = input.V4(), b4 = input.V4();
                Vector4 n4 = a4.normalized;
                Line(text, n + " v4 normalized", n4.x, n4.y, n4.z, n4.w, Vector4.Distance(a4, b4));
                Vector4 p4 = Vector4.Project(a4, b4);
                Line(text, n + " v4 project", p4.x, p4.y, p4.z, p4.w);

                Quaternion q1 = input.Q(), q2 = input.Q();
                Quaternion qq = q1 * q2;
                Line(text, n + " quat product", qq.x, qq.y, qq.z, qq.w);
                Vector3 qv = q1 * a;
                Line(text, n + " quat rotate", qv.x, qv.y, qv.z);
                Line(text, n + " quat angle dot", Quaternion.Angle(q1, q2), Quaternion.Dot(q1, q2));
                Line(text, n + " quat hash", q1.GetHashCode());

                Matrix4x4 m1 = input.M(), m2 = input.M();
                Matrix4x4 mm = m1 * m2;
                Line(text, n + " matrix product", mm.m00, mm.m11, mm.m22, mm.m33, mm.m03, mm.m30, mm.m12, mm.m21);
                Vector4 mv = m1 * a4;
                Line(text, n + " matrix vector", mv.x, mv.y, mv.z, mv.w);
                Vector3 mp = m1.MultiplyPoint(a);
                Vector3 mp3 = m1.MultiplyPoint3x4(a);
                Vector3 mvec = m1.MultiplyVector(a);
                Line(text, n + " matrix points", mp.x, mp.y, mp.z, mp3.x, mp3.y, mp3.z, mvec.x, mvec.y, mvec.z);
                Line(text, n + " matrix hash", m1.GetHashCode());

                Color col = new Color(input.Next() * 0.1f, input.Next() * 0.1f, input.Next() * 0.1f, input.Next() * 0.1f);
                Color32 c32 = col;
                Color back = c32;
                Color32 l32 = Color32.Lerp(c32, new Color32(200, 10, 99, 255), t);
                Line(text, n + " colour", col.grayscale, back.r, back.g, back.b, back.a, c32.r, l32.r, l32.g, l32.b, l32.a);

                Rect rect = new Rect(a.x, a.y, b.x, b.y);
                Vector2 np = Rect.PointToNormalized(rect, a2);
                Vector2 pn = Rect.NormalizedToPoint(rect, new Vector2(t, -t));
                Line(text, n + " rect", np.x, np.y, pn.x, pn.y, rect.center.x, rect.center.y);
                Line(text, n + " rect hash", rect.GetHashCode());

                Plane plane = new Plane(a, b, c);
                float enter;
                bool hit = plane.Raycast(new Ray(b, a), out enter);
                Line(text, n + " plane", plane.normal.x, plane.normal.y, plane.normal.z, plane.distance, plane.GetDistanceToPoint(c), enter, hit ? 1f : 0f);

                Bounds box = new Bounds(a, b);
                box.Encapsulate(c);
                Line(text, n + " bounds", box.center.x, box.center.y, box.center.z, box.extents.x, box.extents.y, box.extents.z);

                float x = input.Next(), y = input.Next();
                Line(text, n + " mathf trig", Mathf.Sin(x), Mathf.Cos(x), Mathf.Tan(x), Mathf.Atan2(y, x), Mathf.Asin(x * 0.1f), Mathf.Acos(y * 0.1f), Mathf.Atan(x));
                Line(text, n + " mathf powers", Mathf.Sqrt(Math.Abs(x)), Mathf.Pow(Math.Abs(x), y * 0.1f), Mathf.Exp(y * 0.5f), Mathf.Log(Math.Abs(x)), Mathf.Log10(Math.Abs(y)), Mathf.Log(Math.Abs(x), 3f));
                Line(text, n + " mathf angles", Mathf.DeltaAngle(x * 40f, y * 40f), Mathf.LerpAngle(x * 40f, y * 40f, t), Mathf.Repeat(x, 3f), Mathf.PingPong(y, 3f), Mathf.SmoothStep(x, y, t));
                float fv = input.Next();
                float sd = Mathf.SmoothDamp(x, y, ref fv, Math.Abs(t), 8f, 0.02f);
                Line(text, n + " mathf smoothdamp", sd, fv, Mathf.InverseLerp(x, y, t), Mathf.Gamma(x, 5f, 2.2f));
                Line(text, n + " mathf round", Mathf.Round(x), Mathf.Floor(x), Mathf.Ceil(x), Mathf.RoundToInt(x * 1000f), Mathf.Approximately(x, x * 1.0000005f) ? 1f : 0f);
            }
            return text.ToString();
        }
    }

    // The runner's entry for the engine host: the same text from inside the engine.
    public static partial class EngineTestRunner
    {
        public static string ComputeManagedBits() { return ManagedBits.Compute(); }
    }
}
