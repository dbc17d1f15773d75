// The managed side of the call benchmarks.
using System.Runtime.CompilerServices;

namespace Norva.Bench
{
    public static class Calls
    {
        // Not inlined: the loop below measures real managed-to-managed calls.
        [MethodImpl(MethodImplOptions.NoInlining)]
        public static int Add(int a, int b) { return a + b; }

        public static int Loop(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; i++)
                sum = Add(sum, 1);
            return sum;
        }
    }
}
