// Thrown to leave the rest of a GUI pass; the pass's end recognises it and stays quiet.
using System;

namespace NorvaEngine
{
    public sealed class ExitGUIException : Exception
    {
        public ExitGUIException() { }
    }
}
