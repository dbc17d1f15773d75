// Questions the engine asks about the annotations of a script component class.
// Each walk covers the class and its bases below MonoBehaviour, reading only the
// annotations written on each class itself.
using System;
using System.Collections.Generic;

namespace NorvaEngine
{
    internal static class AttributeHelperEngine
    {
        // The class nearest to MonoBehaviour in the ancestry that allows a single instance, or null.
        public static Type GetParentTypeDisallowingMultipleInclusion(Type type)
        {
            Stack<Type> chain = new Stack<Type>();
            for (Type current = type; current != null && current != typeof(MonoBehaviour); current = current.BaseType)
                chain.Push(current);
            while (chain.Count > 0)
            {
                Type candidate = chain.Pop();
                if (candidate.GetCustomAttributes(typeof(SingleComponentAttribute), false).Length != 0)
                    return candidate;
            }
            return null;
        }

        // The component types the class and its bases require, or null when none.
        public static Type[] GetRequiredComponents(Type type)
        {
            List<Type> required = null;
            for (Type current = type; current != null && current != typeof(MonoBehaviour); current = current.BaseType)
            {
                object[] attributes = current.GetCustomAttributes(typeof(RequiredComponentsAttribute), false);
                foreach (RequiredComponentsAttribute attribute in attributes)
                {
                    if (required == null && attributes.Length == 1 && current.BaseType == typeof(MonoBehaviour))
                        return new Type[] { attribute.m_Type0, attribute.m_Type1, attribute.m_Type2 };
                    if (required == null)
                        required = new List<Type>();
                    if (attribute.m_Type0 != null)
                        required.Add(attribute.m_Type0);
                    if (attribute.m_Type1 != null)
                        required.Add(attribute.m_Type1);
                    if (attribute.m_Type2 != null)
                        required.Add(attribute.m_Type2);
                }
            }
            return required == null ? null : required.ToArray();
        }

        public static bool CheckIsEditorScript(Type type)
        {
            for (Type current = type; current != null && current != typeof(MonoBehaviour); current = current.BaseType)
                if (current.GetCustomAttributes(typeof(EditorScriptAttribute), false).Length != 0)
                    return true;
            return false;
        }
    }
}
