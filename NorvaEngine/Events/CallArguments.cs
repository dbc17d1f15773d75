// The stored argument of a persistent listener, one field per argument kind.
using System;

namespace NorvaEngine.Events
{
    [Serializable]
    public class CallArguments
    {
        [SerializeField] Object m_ObjectArgument;
        [SerializeField] string m_ObjectArgumentAssemblyTypeName;
        [SerializeField] int m_IntArgument;
        [SerializeField] float m_FloatArgument;
        [SerializeField] string m_StringArgument;
        [SerializeField] bool m_BoolArgument;

        public Object objectArgument
        {
            get { return m_ObjectArgument; }
            // The type name is what the player resolves the argument's type by.
            set
            {
                m_ObjectArgument = value;
                m_ObjectArgumentAssemblyTypeName = value != null ? value.GetType().AssemblyQualifiedName : string.Empty;
            }
        }

        public string objectArgumentAssemblyTypeName { get { return m_ObjectArgumentAssemblyTypeName; } }
        public int intArgument { get { return m_IntArgument; } set { m_IntArgument = value; } }
        public float floatArgument { get { return m_FloatArgument; } set { m_FloatArgument = value; } }
        public string stringArgument { get { return m_StringArgument; } set { m_StringArgument = value; } }
        public bool boolArgument { get { return m_BoolArgument; } set { m_BoolArgument = value; } }
    }
}
