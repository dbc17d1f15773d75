// The triangles of the scene's navigation mesh: vertices, three indices per
// triangle and the layer of each triangle.
namespace NorvaEngine
{
    public struct NavMeshTriangulation
    {
        public Vector3[] vertices;
        public int[] indices;
        public int[] layers;
    }
}
