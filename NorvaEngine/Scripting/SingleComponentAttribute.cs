// A game object carries at most one component of the marked class or of its
// subclasses; the engine checks it when it adds components.
using System;

namespace NorvaEngine
{
    [AttributeUsage(AttributeTargets.Class, Inherited = false, AllowMultiple = false)]
    public sealed class SingleComponentAttribute : Attribute
    {
    }
}
