// A widget of the tests: one solid quad over its rectangle in its colour
// (alpha times its final alpha), with a material of its own, counting its
// geometry builds.
using NorvaEngine;

namespace UIKitTests
{
    public class TestQuadWidget : UIWidget
    {
        public Material material;
        public int builds;

        public override Material GetMaterial() { return material; }

        public override void SetMaterial(Material value)
        {
            if (material == value)
                return;
            material = value;
            MarkAsChanged();
        }

        public override void BuildGeometry(GrowList<Vector3> positions, GrowList<Vector2> texCoords, GrowList<Color32> colours)
        {
            ++builds;
            Vector3[] corners = GetLocalCorners();
            Color32 c = new Color(color.r, color.g, color.b, finalAlpha);
            for (int i = 0; i < 4; ++i)
            {
                positions.Append(corners[i]);
                colours.Append(c);
            }
            texCoords.Append(new Vector2(0f, 0f));
            texCoords.Append(new Vector2(0f, 1f));
            texCoords.Append(new Vector2(1f, 1f));
            texCoords.Append(new Vector2(1f, 0f));
        }
    }
}
