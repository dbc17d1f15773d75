// Script methods for the invocation and exception tests.
using System;

namespace HostTests
{
    public class Thrower
    {
        public static int Calls;

        public static void Throw()
        {
            Calls++;
            throw new InvalidOperationException("boom"); // THROW-SITE
        }

        public static bool ThrowingBool() { throw new ArgumentException("no bool"); }
        public static bool True() { return true; }
        public static int Answer() { return 42; }
        public int InstanceAnswer() { return 43; }
        public static int Add(int a, int b) { return a + b; }
        // A reference test: the engine's own == asks the native side whether the object lives.
        public static string Describe(NorvaEngine.Object o) { return (object)o == null ? "null" : o.GetType().Name; }
        public static int First(int a) { return a; }
        public static long Wide(long value) { return value; }
        public static string Join(string a, float b, bool c) { return a + "|" + b.ToString(System.Globalization.CultureInfo.InvariantCulture) + "|" + c; }

        public static int Loop(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; i++)
                sum = Add(sum, 1);
            return sum;
        }
    }

    public class Overloads
    {
        public static int Pick(int a) { return 1; }
        public static int Pick() { return 0; }
        public static T Generic<T>(T value) { return value; }
        public static int Generic() { return 7; }
        public static int OnlyInBase() { return 1; }
    }

    public class DerivedOverloads : Overloads {}

    // Arrays made by the native side, read back as scripts see them.
    public struct Texel
    {
        public byte r, g, b, a;
    }

    public static class ArrayProbe
    {
        public static long Sum(int[] values)
        {
            long sum = 0;
            foreach (int v in values)
                sum += v;
            return sum;
        }

        // The array's runtime type, its length, and a copy's last element (copying checks
        // the element type and bounds).
        public static string Describe(Array values)
        {
            Array copy = (Array)values.Clone();
            return values.GetType().FullName + "|" + values.Length + "|" + copy.GetValue(copy.Length - 1);
        }

        public static bool AllNull(object[] values)
        {
            foreach (object v in values)
                if (v != null)
                    return false;
            return true;
        }
    }

    public class ThrowingConstructor
    {
        public ThrowingConstructor() { throw new NotSupportedException("ctor"); }
    }

    public class CountingConstructor
    {
        public static int Constructed;
        public int value;
        public CountingConstructor() { Constructed++; value = 5; }
    }

    public class MyScript : NorvaEngine.MonoBehaviour {}
    // Named like an engine class but a script: the engine name does not count.
    public class Transform : NorvaEngine.MonoBehaviour {}
}
