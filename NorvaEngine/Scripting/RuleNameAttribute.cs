// Carries the name of a rule: a RuleKind's name or any string.
using System;

namespace NorvaEngine
{
    public class RuleNameAttribute : Attribute
    {
        string m_Name;

        public RuleNameAttribute(RuleKind kind) { m_Name = kind.ToString(); }

        public RuleNameAttribute(string name) { m_Name = name; }

        public override string ToString() { return m_Name; }
    }
}
