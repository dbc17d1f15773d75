// The marked class is an editor-time script.
using System;

namespace NorvaEngine
{
    [AttributeUsage(AttributeTargets.Class, Inherited = false, AllowMultiple = false)]
    public sealed class EditorScriptAttribute : Attribute
    {
    }
}
