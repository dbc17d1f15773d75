// The switch of the game's log wrapper. Only Off and Full have a meaning of their
// own; every other value lets warnings through and keeps normal lines back.
public enum LogLevel
{
    Off = 0,
    Full = 1,
    Quiet = 2,
}
