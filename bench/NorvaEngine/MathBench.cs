// Vector and quaternion operations of NorvaEngine.dll against the same
// operations on System.Numerics types in the same run: nanoseconds per
// operation (best of several passes) and the ratio to the System.Numerics time.
using System;
using System.Diagnostics;
using N = System.Numerics;
using NorvaEngine;

public static class MathBench
{
    const int Count = 4096;
    const int Passes = 7;
    static int repeats = 400;

    static double Best(Action pass)
    {
        pass();
        double best = double.MaxValue;
        for (int p = 0; p < Passes; p++)
        {
            Stopwatch watch = Stopwatch.StartNew();
            for (int r = 0; r < repeats; r++)
                pass();
            watch.Stop();
            best = Math.Min(best, watch.Elapsed.TotalMilliseconds * 1e6 / ((double)repeats * Count));
        }
        return best;
    }

    static void Report(string name, Action norva, Action numerics)
    {
        double a = Best(norva), b = Best(numerics);
        Console.WriteLine("{0,-22} {1,8:F2} ns  System.Numerics {2,8:F2} ns  ratio {3,6:F2}", name, a, b, a / b);
    }

    public static void Main(string[] args)
    {
        if (args.Length > 0)
            repeats = int.Parse(args[0]);
        System.Random random = new System.Random(7);
        Func<float> next = () => (float)(random.NextDouble() * 4.0 - 2.0);
        Vector3[] a = new Vector3[Count], b = new Vector3[Count], outV = new Vector3[Count];
        N.Vector3[] na = new N.Vector3[Count], nb = new N.Vector3[Count], outN = new N.Vector3[Count];
        Quaternion[] qa = new Quaternion[Count], qb = new Quaternion[Count], outQ = new Quaternion[Count];
        N.Quaternion[] nqa = new N.Quaternion[Count], nqb = new N.Quaternion[Count], outNQ = new N.Quaternion[Count];
        float[] outF = new float[Count];
        for (int i = 0; i < Count; i++)
        {
            a[i] = new Vector3(next(), next(), next());
            b[i] = new Vector3(next(), next(), next());
            na[i] = new N.Vector3(a[i].x, a[i].y, a[i].z);
            nb[i] = new N.Vector3(b[i].x, b[i].y, b[i].z);
            N.Quaternion q1 = N.Quaternion.Normalize(new N.Quaternion(next(), next(), next(), next()));
            N.Quaternion q2 = N.Quaternion.Normalize(new N.Quaternion(next(), next(), next(), next()));
            nqa[i] = q1;
            nqb[i] = q2;
            qa[i] = new Quaternion(q1.X, q1.Y, q1.Z, q1.W);
            qb[i] = new Quaternion(q2.X, q2.Y, q2.Z, q2.W);
        }

        Console.WriteLine("{0} elements per pass, best of {1} passes of {2}", Count, Passes, repeats);
        Report("Vector3 add", () => { for (int i = 0; i < Count; i++) outV[i] = a[i] + b[i]; },
            () => { for (int i = 0; i < Count; i++) outN[i] = na[i] + nb[i]; });
        Report("Vector3 scale", () => { for (int i = 0; i < Count; i++) outV[i] = a[i] * 1.5f; },
            () => { for (int i = 0; i < Count; i++) outN[i] = na[i] * 1.5f; });
        Report("Vector3 dot", () => { for (int i = 0; i < Count; i++) outF[i] = Vector3.Dot(a[i], b[i]); },
            () => { for (int i = 0; i < Count; i++) outF[i] = N.Vector3.Dot(na[i], nb[i]); });
        Report("Vector3 cross", () => { for (int i = 0; i < Count; i++) outV[i] = Vector3.Cross(a[i], b[i]); },
            () => { for (int i = 0; i < Count; i++) outN[i] = N.Vector3.Cross(na[i], nb[i]); });
        Report("Vector3 normalize", () => { for (int i = 0; i < Count; i++) outV[i] = Vector3.Normalize(a[i]); },
            () => { for (int i = 0; i < Count; i++) outN[i] = N.Vector3.Normalize(na[i]); });
        Report("Vector3 magnitude", () => { for (int i = 0; i < Count; i++) outF[i] = a[i].magnitude; },
            () => { for (int i = 0; i < Count; i++) outF[i] = na[i].Length(); });
        Report("Vector3 lerp", () => { for (int i = 0; i < Count; i++) outV[i] = Vector3.Lerp(a[i], b[i], 0.25f); },
            () => { for (int i = 0; i < Count; i++) outN[i] = N.Vector3.Lerp(na[i], nb[i], 0.25f); });
        Report("Vector3 distance", () => { for (int i = 0; i < Count; i++) outF[i] = Vector3.Distance(a[i], b[i]); },
            () => { for (int i = 0; i < Count; i++) outF[i] = N.Vector3.Distance(na[i], nb[i]); });
        Report("Quaternion multiply", () => { for (int i = 0; i < Count; i++) outQ[i] = qa[i] * qb[i]; },
            () => { for (int i = 0; i < Count; i++) outNQ[i] = nqa[i] * nqb[i]; });
        Report("Quaternion rotate", () => { for (int i = 0; i < Count; i++) outV[i] = qa[i] * a[i]; },
            () => { for (int i = 0; i < Count; i++) outN[i] = N.Vector3.Transform(na[i], nqa[i]); });
        Report("Quaternion dot", () => { for (int i = 0; i < Count; i++) outF[i] = Quaternion.Dot(qa[i], qb[i]); },
            () => { for (int i = 0; i < Count; i++) outF[i] = N.Quaternion.Dot(nqa[i], nqb[i]); });
    }
}
