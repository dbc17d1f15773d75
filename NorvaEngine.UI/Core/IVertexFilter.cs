namespace NorvaEngine.UI
{
    public interface IVertexFilter
    {
        void FilterVertices(System.Collections.Generic.List<UIVertex> vertices);
    }
}
