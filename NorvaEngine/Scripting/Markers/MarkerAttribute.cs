// The base of the declarative markers that only editor tooling reads: each
// carries its place among the markers of one member.
using System;

namespace NorvaEngine
{
    [AttributeUsage(AttributeTargets.Field, Inherited = true, AllowMultiple = false)]
    public abstract class MarkerAttribute : Attribute
    {
        public int order { get; set; }

        protected MarkerAttribute() {}
    }
}
