// Stores every vertex's position in its second texture coordinate, for
// materials that shade by place.
using System.Collections.Generic;

namespace NorvaEngine.UI
{
    public class PositionToUv1Effect : VertexEffectBase
    {
        public override void FilterVertices(List<UIVertex> vertices)
        {
            if (!IsActive())
                return;
            for (int i = 0; i < vertices.Count; i++)
            {
                UIVertex v = vertices[i];
                v.uv1 = new Vector2(v.position.x, v.position.y);
                vertices[i] = v;
            }
        }
    }
}
