// Script sides of the render-binding benchmarks: a mesh's vertices copied in and
// out, and immediate vertices sent to the device.
namespace NorvaEngine.Tests
{
    public static class RenderBindingsBench
    {
        public const int VertexCount = 65000;
        static Mesh s_Mesh;
        static Vector3[] s_Vertices;

        public static void Setup()
        {
            s_Mesh = new Mesh();
            s_Vertices = new Vector3[VertexCount];
            for (int i = 0; i < VertexCount; ++i)
                s_Vertices[i] = new Vector3(i, i * 0.5f, -i);
            s_Mesh.vertices = s_Vertices;
        }

        // One set and one get of every vertex per call.
        public static int VerticesSetAndGet(int rounds)
        {
            int total = 0;
            for (int r = 0; r < rounds; ++r)
            {
                s_Mesh.vertices = s_Vertices;
                total += s_Mesh.vertices.Length;
            }
            return total;
        }

        public static int VerticesSetOnly(int rounds)
        {
            for (int r = 0; r < rounds; ++r)
                s_Mesh.vertices = s_Vertices;
            return rounds;
        }

        public static int ImmediateVertices(int count)
        {
            GL.Begin(GL.TRIANGLES);
            for (int i = 0; i < count; ++i)
                GL.Vertex3(i, 0.5f, 1);
            GL.End();
            return count;
        }
    }
}
