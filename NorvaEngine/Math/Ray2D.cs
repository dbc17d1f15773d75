// A half-line in the plane; its direction is kept normalised.
namespace NorvaEngine
{
    public struct Ray2D
    {
        Vector2 m_Origin;
        Vector2 m_Direction;

        public Ray2D(Vector2 origin, Vector2 direction)
        {
            m_Origin = origin;
            m_Direction = direction.normalized;
        }

        public Vector2 origin { get { return m_Origin; } set { m_Origin = value; } }
        public Vector2 direction { get { return m_Direction; } set { m_Direction = value.normalized; } }

        public Vector2 GetPoint(float distance) { return m_Origin + m_Direction * distance; }

        public override string ToString() { return StringFormatter.Format("Origin: {0}, Dir: {1}", m_Origin, m_Direction); }

        public string ToString(string format)
        {
            return StringFormatter.Format("Origin: {0}, Dir: {1}", m_Origin.ToString(format), m_Direction.ToString(format));
        }
    }
}
