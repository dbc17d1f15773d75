// The first element of the argument list the event handlers give a record before
// firing its callback.
public enum AppResultCode
{
    SessionInfoApplied = 0,
    Loaded = 1,
    InProgress = 2,
    Done = 3,
}
