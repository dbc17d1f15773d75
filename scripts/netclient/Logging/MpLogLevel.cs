// Levels of the multiplayer client's logger.
namespace Mpx.Logging
{
    public enum MpLogLevel
    {
        Debug = 100,
        Info = 200,
        Warn = 300,
        Error = 400
    }
}
