// Names an earlier serialized name of a script field, so that data saved under
// that name still loads into the field.
using System;

namespace NorvaEngine.Serialization
{
    [AttributeUsage(AttributeTargets.Field, AllowMultiple = true, Inherited = false)]
    public class FormerlySerializedAsAttribute : Attribute
    {
        string m_oldName;

        public FormerlySerializedAsAttribute(string oldName) { m_oldName = oldName; }

        public string previousName { get { return m_oldName; } }
    }
}
