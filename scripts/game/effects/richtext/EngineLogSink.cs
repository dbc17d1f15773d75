// The sink hosts install: warnings and errors of the package reach the
// engine's log at their own level.
namespace RichMarkup
{
    public class EngineLogSink : LogSink
    {
        public override void Write(LogLevel level, string message)
        {
            if (level >= LogLevel.Error)
                NorvaEngine.Debug.LogError(message);
            else if (level == LogLevel.Warning)
                NorvaEngine.Debug.LogWarning(message);
            else
                NorvaEngine.Debug.Log(message);
        }
    }
}
