// One lightmap of the scene: the lightmap and, for dual lightmaps, the indirect one.
namespace NorvaEngine
{
    public sealed class LightmapData
    {
        internal Texture2D m_Light;
        internal Texture2D m_Dir;

        public Texture2D lightmapFar { get { return m_Light; } set { m_Light = value; } }
        public Texture2D lightmapNear { get { return m_Dir; } set { m_Dir = value; } }
        public Texture2D lightmap { get { return m_Light; } set { m_Light = value; } }
        public Texture2D mainLightmap { get { return m_Light; } set { m_Light = value; } }
        public Texture2D indirectLightmap { get { return m_Dir; } set { m_Dir = value; } }
    }
}
