// Errors of the binary object format and of packet sizes.
using System;

namespace Mpx.Exceptions
{
    public class MpCodecError : Exception
    {
        public MpCodecError(string message) : base(message) { }
    }
}
