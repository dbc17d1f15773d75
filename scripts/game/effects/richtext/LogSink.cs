// Where the package's messages go.
namespace RichMarkup
{
    public abstract class LogSink
    {
        public abstract void Write(LogLevel level, string message);
    }
}
