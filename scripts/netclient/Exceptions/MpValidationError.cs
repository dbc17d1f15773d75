// A request that failed its own checks, with the reasons.
using System;
using System.Collections.Generic;

namespace Mpx.Exceptions
{
    public class MpValidationError : Exception
    {
        readonly List<string> errors;

        public MpValidationError(string message, List<string> errors) : base(message)
        {
            this.errors = errors == null ? new List<string>() : new List<string>(errors);
        }

        public List<string> Errors { get { return errors; } }
    }
}
