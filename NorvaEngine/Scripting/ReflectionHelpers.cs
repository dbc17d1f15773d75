// Reflection and formatting helpers for tooling: a type by assembly name, a method
// of the helper type, and the first bytes of a buffer as text.
using System;
using System.Reflection;

namespace NorvaEngine
{
    public class ReflectionHelpers
    {
        const string kHelperTypeName = "NorvaEditor.ScriptHelpers";
        const string kHelperAssemblyName = "NorvaEditor";

        public static Type GetTypeInAssembly(string typeName, string assemblyName)
        {
            try
            {
                return Assembly.Load(assemblyName).GetType(typeName);
            }
            catch (Exception)
            {
                return null;
            }
        }

        public static MethodInfo GetFixedHelperMethod(string name)
        {
            Type helper = GetTypeInAssembly(kHelperTypeName, kHelperAssemblyName);
            if (helper == null)
                throw new InvalidOperationException("The script helper type is not available in this player");
            MethodInfo method = helper.GetMethod(name);
            if (method == null)
                throw new InvalidOperationException("The script helper type has no public method " + name);
            return method;
        }

        public static string BytesToText(byte[] bytes)
        {
            if (bytes == null || bytes.Length < 8)
                return "";
            return string.Format("{0:x2}{1:x2}{2:x2}{3:x2}{4:x2}{5:x2}{6:x2}{7:x2}", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                                 bytes[5], bytes[6], bytes[7]);
        }
    }
}
