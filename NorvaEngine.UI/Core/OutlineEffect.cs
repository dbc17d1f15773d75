// Four shadows, one towards each diagonal, under the graphic.
using System.Collections.Generic;

namespace NorvaEngine.UI
{
    public class OutlineEffect : DropShadowEffect
    {
        // Each pass copies the vertices the pass before appended (the unchanged
        // ones), so the list ends as four offset copies and then the originals.
        public override void FilterVertices(List<UIVertex> vertices)
        {
            if (!IsActive())
                return;
            Vector2 d = shadowOffset;
            Color32 color = shadowColor;
            int n0 = vertices.Count;
            AddShadowCopies(vertices, color, 0, vertices.Count, d.x, d.y);
            int n1 = vertices.Count;
            AddShadowCopies(vertices, color, n0, vertices.Count, d.x, -d.y);
            int n2 = vertices.Count;
            AddShadowCopies(vertices, color, n1, vertices.Count, -d.x, d.y);
            AddShadowCopies(vertices, color, n2, vertices.Count, -d.x, -d.y);
        }
    }
}
