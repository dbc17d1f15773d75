// The composite formatting behind the value types' texts: the current culture,
// and the class library's errors for a bad format.
namespace NorvaEngine
{
    public sealed class StringFormatter
    {
        public static string Format(string format, params object[] args) { return string.Format(format, args); }
    }
}
