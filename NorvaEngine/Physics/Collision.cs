// The argument of the collision messages, describing the other party. The
// engine fills the fields of a fresh object without running a constructor.
using System.Collections;
using System.Runtime.InteropServices;

namespace NorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public class Collision : IEnumerable
    {
        internal Vector3 m_RelativeVelocity;
        internal Rigidbody m_Rigidbody;
        internal Collider m_Collider;
        internal ContactPoint[] m_Contacts;

        public Vector3 relativeVelocity { get { return m_RelativeVelocity; } }
        public Vector3 impactVelocity { get { return m_RelativeVelocity; } }
        public Vector3 reservedVector { get { return Vector3.zero; } }
        public Rigidbody rigidbody { get { return m_Rigidbody; } }
        public Collider collider { get { return m_Collider; } }
        public ContactPoint[] contacts { get { return m_Contacts; } }

        // The body when the other party has one (a destroyed one counts as none), else the collider.
        public Component otherComponent
        {
            get { return m_Rigidbody != null ? (Component)m_Rigidbody : m_Collider; }
        }

        public Transform transform
        {
            get { return m_Rigidbody != null ? m_Rigidbody.transform : m_Collider.transform; }
        }

        public GameObject gameObject
        {
            get { return m_Rigidbody != null ? m_Rigidbody.gameObject : m_Collider.gameObject; }
        }

        public virtual IEnumerator GetEnumerator()
        {
            return m_Contacts.GetEnumerator();
        }
    }
}
