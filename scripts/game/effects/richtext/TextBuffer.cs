// A pooled text builder that keeps its capacity across uses.
using System.Text;

namespace RichMarkup
{
    public class TextBuffer : PoolableObject
    {
        readonly StringBuilder builder = new StringBuilder();

        public override void OnAcquire() {}
        public override void OnRelease() { builder.Length = 0; }

        public StringBuilder Builder { get { return builder; } }
        public void AppendChar(char c) { builder.Append(c); }
        public void AppendText(string text) { builder.Append(text); }
        public override string ToString() { return builder.ToString(); }
    }
}
