// How the terrain draws a kind of detail.
namespace NorvaEngine
{
    public enum DetailRenderMode
    {
        // Camera-facing grass quads.
        GrassBillboard = 0,
        // The kind's own mesh, lit per vertex.
        VertexLit = 1,
        // Waving grass lying along the ground.
        Grass = 2,
    }
}
