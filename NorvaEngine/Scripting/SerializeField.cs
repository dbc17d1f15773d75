// A private field saved like a public one.
using System;

namespace NorvaEngine
{
    [AttributeUsage(AttributeTargets.Field, Inherited = true)]
    public sealed class SerializeField : Attribute
    {
    }
}
