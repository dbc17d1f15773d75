// Two numbers the markers' tooling keeps together.
namespace NorvaEngine
{
    public struct MarkerIntPair
    {
        public int first;
        public int second;

        public MarkerIntPair(int first, int second)
        {
            this.first = first;
            this.second = second;
        }
    }
}
