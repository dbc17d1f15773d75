// Every private field of the class is saved like a public one.
using System;

namespace NorvaEngine
{
    [AttributeUsage(AttributeTargets.Class, Inherited = false)]
    public sealed class SerializePrivateVariables : Attribute
    {
    }
}
