// One vertex of laid-out text and canvas geometry, as the engine keeps it: 60
// bytes that the engine copies arrays of byte for byte.
namespace NorvaEngine
{
    public struct UIVertex
    {
        public Vector3 position;
        public Vector3 normal;
        public Color32 color;
        public Vector2 uv0;
        public Vector2 uv1;
        public Vector4 tangent;

        static readonly Color32 s_DefaultColor;
        static readonly Vector4 s_DefaultTangent;
        public static UIVertex simpleVert;

        static UIVertex()
        {
            s_DefaultColor = new Color32(255, 255, 255, 255);
            s_DefaultTangent = new Vector4(1f, 0f, 0f, -1f);
            simpleVert = new UIVertex
            {
                position = Vector3.zero,
                normal = Vector3.back,
                tangent = s_DefaultTangent,
                color = s_DefaultColor,
                uv0 = Vector2.zero,
                uv1 = Vector2.zero,
            };
        }
    }
}
