// The multiplayer client's general error.
using System;

namespace Mpx.Exceptions
{
    public class MpError : Exception
    {
        public MpError(string message) : base(message) { }
    }
}
