// Shared helpers of the managed math tests: exact bit access to singles, and
// the gate for tests that need the engine's internal calls.
using System;
using System.Runtime.InteropServices;
using NUnit.Framework;
using NorvaEngine;

namespace NorvaEngine.Tests
{
    public static class Bits
    {
        [StructLayout(LayoutKind.Explicit)]
        struct FloatInt
        {
            [FieldOffset(0)] public float f;
            [FieldOffset(0)] public int i;
        }

        public static int Of(float value)
        {
            FloatInt u = new FloatInt();
            u.f = value;
            return u.i;
        }

        public static float ToFloat(int bits)
        {
            FloatInt u = new FloatInt();
            u.i = bits;
            return u.f;
        }

        public static string Hex(params float[] values)
        {
            string[] parts = new string[values.Length];
            for (int i = 0; i < values.Length; i++)
                parts[i] = Of(values[i]).ToString("x8");
            return string.Join(" ", parts);
        }
    }

    // A second variable holding the same value, for comparing a value with itself.
    public static class Copy
    {
        public static T Of<T>(T value) { return value; }
    }

    // Set by the engine's test runner; under plain mono the internal calls are absent.
    public static class EngineHost
    {
        public static bool Active;
    }

    // A test (or fixture) that calls the engine's internal calls.
    [AttributeUsage(AttributeTargets.Method | AttributeTargets.Class)]
    public sealed class EngineOnlyAttribute : Attribute
    {
    }

    // Skips engine-only tests under plain mono before their bodies are compiled,
    // so the runtime never tries to bind their internal calls.
    public abstract class EngineAwareFixture
    {
        [SetUp]
        public void SkipEngineOnlyTestsOutsideTheEngine()
        {
            if (EngineHost.Active)
                return;
            string name = TestContext.CurrentContext.Test.Name;
            int arguments = name.IndexOf('(');
            if (arguments >= 0)
                name = name.Substring(0, arguments);
            bool engineOnly = GetType().IsDefined(typeof(EngineOnlyAttribute), false);
            foreach (System.Reflection.MethodInfo method in GetType().GetMethods())
                if (method.Name == name && method.IsDefined(typeof(EngineOnlyAttribute), false))
                    engineOnly = true;
            if (engineOnly)
                Assert.Ignore("needs the engine's internal calls");
        }
    }

    public static class Expect
    {
        public static void Same(float expected, float actual, string what)
        {
            Assert.AreEqual(Bits.Of(expected), Bits.Of(actual), "{0}: expected {1:R}, got {2:R}", what, expected, actual);
        }

        public static void Near(float expected, float actual, float tolerance, string what)
        {
            Assert.That(Math.Abs(expected - actual) <= tolerance, "{0}: expected {1:R}, got {2:R}", what, expected, actual);
        }

        public static void Near(Vector3 expected, Vector3 actual, float tolerance)
        {
            Near(expected.x, actual.x, tolerance, "x");
            Near(expected.y, actual.y, tolerance, "y");
            Near(expected.z, actual.z, tolerance, "z");
        }

        public static void Near(Quaternion expected, Quaternion actual, float tolerance)
        {
            Near(expected.x, actual.x, tolerance, "x");
            Near(expected.y, actual.y, tolerance, "y");
            Near(expected.z, actual.z, tolerance, "z");
            Near(expected.w, actual.w, tolerance, "w");
        }
    }
}
