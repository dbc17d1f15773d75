// A persistent listener's state, stored as an int: Off disables it, any other
// value enables it; new listeners start at RuntimeOnly.
namespace NorvaEngine.Events
{
    public enum NorvaEventCallState
    {
        Off = 0,
        EditorAndRuntime = 1,
        RuntimeOnly = 2
    }
}
