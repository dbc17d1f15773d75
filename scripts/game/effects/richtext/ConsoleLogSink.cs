// The default sink: one line per message on standard output.
namespace RichMarkup
{
    public class ConsoleLogSink : LogSink
    {
        public override void Write(LogLevel level, string message)
        {
            System.Console.WriteLine(MarkupLiterals.SinkFormat, level, message);
        }
    }
}
