// Ray casts from scripts for the ray-cast benchmark: n rays along +z through
// the grid of boxes the native side made, counting the hits.
namespace NorvaEngine.Tests
{
    public static class RaycastBench
    {
        public static int CastRays(int n)
        {
            int hits = 0;
            RaycastHit hit;
            Vector3 forward = new Vector3(0f, 0f, 1f);
            for (int i = 0; i < n; i++)
            {
                Vector3 origin = new Vector3((i % 40) * 0.5f, ((i / 40) % 40) * 0.5f, -10f);
                if (Physics.Raycast(origin, forward, out hit))
                    hits++;
            }
            return hits;
        }
    }
}
