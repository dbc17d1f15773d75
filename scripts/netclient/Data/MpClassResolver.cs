// Resolves a class name read from the wire to a type, or null when unknown.
using System;

namespace Mpx.Entities.Data
{
    public delegate Type MpClassResolver(string className);
}
