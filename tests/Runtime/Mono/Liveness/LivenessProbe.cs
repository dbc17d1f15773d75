// Managed graphs for the liveness walk tests: engine-like objects held by statics,
// arrays, structs and through several paths.
namespace LivenessTests
{
    public class Asset
    {
        public int id;
        public Asset(int id) { this.id = id; }
    }

    public class DerivedAsset : Asset
    {
        public DerivedAsset(int id) : base(id) {}
    }

    public class Other
    {
        public Asset held;
    }

    public struct Pair
    {
        public int number;
        public Asset asset;
    }

    // One static per closed instance of the class.
    public static class Cache<T>
    {
        public static Asset held;
    }

    public static class Holder
    {
        public static Asset single;
        public static Asset[] array;
        public static Pair[] pairs;
        public static Pair inlinePair;
        public static int[] numbers;
        public static Other first;
        public static Other second;

        public static void Clear()
        {
            single = null;
            array = null;
            pairs = null;
            inlinePair = new Pair();
            numbers = null;
            first = null;
            second = null;
            Cache<int>.held = null;
            Cache<Other>.held = null;
            Cache<System.Collections.Generic.List<int>>.held = null;
        }

        public static void HoldInGenericStatics()
        {
            Cache<int>.held = new Asset(41);
            Cache<Other>.held = new Asset(42);
            Cache<System.Collections.Generic.List<int>>.held = new Asset(43);
        }

        public static void HoldSingle() { single = new DerivedAsset(1); }

        public static void HoldArray(int count)
        {
            array = new Asset[count];
            for (int i = 0; i < count; i++)
                array[i] = new Asset(i);
            numbers = new int[count];
        }

        public static void HoldStructs()
        {
            pairs = new Pair[3];
            pairs[1].asset = new Asset(11);
            inlinePair.asset = new Asset(12);
        }

        public static void HoldTwoPaths()
        {
            Asset shared = new Asset(21);
            first = new Other();
            first.held = shared;
            second = new Other();
            second.held = shared;
        }

        // Held by nothing managed: the caller keeps it through a handle.
        public static Other MakeRoot()
        {
            Other root = new Other();
            root.held = new Asset(31);
            return root;
        }
    }
}
