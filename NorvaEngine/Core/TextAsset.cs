// A text or raw-byte asset; scripts read its contents as a string or as bytes.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public partial class TextAsset : Object
    {
        // Up to the first zero byte; empty when the bytes are not UTF-8.
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // A new copy of every byte on each call.
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public override string ToString() { return text; }
    }
}
