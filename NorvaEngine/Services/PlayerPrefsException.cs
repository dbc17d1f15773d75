// Thrown when a preference value cannot be stored.
using System;

namespace NorvaEngine
{
    public sealed class PlayerPrefsException : Exception
    {
        public PlayerPrefsException(string error) : base(error) {}
    }
}
