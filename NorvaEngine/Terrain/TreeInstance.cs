// One placed tree, 36 bytes as the engine keeps it: the position normalized to
// the terrain (0 to 1 on each axis), its scales, tints, its prototype and a
// working value of the tree drawing that scripts carry along unchanged.
namespace NorvaEngine
{
    public struct TreeInstance
    {
        public Vector3 position;
        public float widthScale;
        public float heightScale;
        Color32 m_Color;
        Color32 m_LightmapColor;
        int m_Index;
        float m_TemporaryDistance;

        public Color color { get { return m_Color; } set { m_Color = value; } }
        public Color lightmapColor { get { return m_LightmapColor; } set { m_LightmapColor = value; } }
        public int prototypeIndex { get { return m_Index; } set { m_Index = value; } }
        internal float temporaryDistance { get { return m_TemporaryDistance; } set { m_TemporaryDistance = value; } }
    }
}
