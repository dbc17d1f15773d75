// What a ray cast or sweep hit. The engine writes the fields in place, so
// their order and widths are fixed; the collider is null after a miss.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public struct RaycastHit
    {
#pragma warning disable 649 // written by the engine
        Vector3 m_Point;
        Vector3 m_Normal;
        int m_FaceID;
        float m_Distance;
        Vector2 m_UV;
        Collider m_Collider;
#pragma warning restore 649

        public Vector3 point { get { return m_Point; } set { m_Point = value; } }
        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }

        // The weights of the hit triangle's three vertices.
        public Vector3 barycentricCoordinate
        {
            get { return new Vector3(1f - (m_UV.y + m_UV.x), m_UV.x, m_UV.y); }
            set { m_UV = new Vector2(value.y, value.z); }
        }

        // The hit's coordinate in the mesh collider's first or second texture
        // coordinate set; (0, 0) without a mesh or coordinates.
        public Vector2 textureCoord { get { return TexCoord(0); } }
        public Vector2 textureCoord2 { get { return TexCoord(1); } }
        public Vector2 textureCoord1 { get { return TexCoord(1); } }

        // The second set's coordinate placed in the collider renderer's lightmap.
        public Vector2 lightmapCoord
        {
            get
            {
                Vector2 coord = TexCoord(1);
                Renderer renderer = m_Collider.renderer;
                if (renderer != null)
                {
                    Vector4 o = renderer.lightmapTilingOffset;
                    coord.x = coord.x * o.x + o.z;
                    coord.y = coord.y * o.y + o.w;
                }
                return coord;
            }
        }

        Vector2 TexCoord(int channel)
        {
            Vector2 coord;
            INTERNAL_CALL_CalculateRaycastTexCoord(m_Collider, ref m_UV, ref m_Point, m_FaceID, channel, out coord);
            return coord;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_CalculateRaycastTexCoord(Collider collider, ref Vector2 uv, ref Vector3 point, int face, int channel, out Vector2 value);

        public float distance { get { return m_Distance; } set { m_Distance = value; } }
        public int triangleIndex { get { return m_FaceID; } }
        public Collider collider { get { return m_Collider; } }
        public Rigidbody rigidbody { get { return collider != null ? collider.attachedRigidbody : null; } }

        public Transform transform
        {
            get
            {
                Rigidbody body = rigidbody;
                if (body != null)
                    return body.transform;
                if (collider != null)
                    return collider.transform;
                return null;
            }
        }
    }
}
