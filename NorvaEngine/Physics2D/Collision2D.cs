// What a 2D collision message carries to one receiver: the other side's body
// and collider, the contact points and the relative velocity. The engine fills
// a new one for every message and receiver.
namespace NorvaEngine
{
    public class Collision2D
    {
        internal Rigidbody2D m_OtherRigidbody;
        internal Collider2D m_OtherCollider;
        internal ContactPoint2D[] m_Contacts;
        internal Vector2 m_RelativeVelocity;

        public Collision2D() { }

        public Rigidbody2D rigidbody { get { return m_OtherRigidbody; } }
        public Collider2D collider { get { return m_OtherCollider; } }
        public ContactPoint2D[] contacts { get { return m_Contacts; } }
        // The receiver's velocity minus the other side's, at the first contact point.
        public Vector2 relativeVelocity { get { return m_RelativeVelocity; } }

        public Transform transform
        {
            get { return rigidbody != null ? rigidbody.transform : (collider != null ? collider.transform : null); }
        }

        public GameObject gameObject
        {
            get { return rigidbody != null ? rigidbody.gameObject : (collider != null ? collider.gameObject : null); }
        }
    }
}
