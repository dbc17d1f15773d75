// A managed heap of engine-like objects held by a static array, for the liveness
// walk benchmark.
namespace Norva.Bench
{
    public class Asset
    {
        public int id;
        public Asset next;
    }

    public static class Heap
    {
        public static Asset[] assets;

        public static void Fill(int count)
        {
            assets = new Asset[count];
            for (int i = 0; i < count; i++)
                assets[i] = new Asset { id = i };
            for (int i = 0; i < count; i++)
                assets[i].next = assets[(i + 1) % count];
        }
    }
}
