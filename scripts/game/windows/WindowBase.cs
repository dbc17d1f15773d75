// The base of the game's windows in its least form: the three hooks (fonts, close,
// a server response), each logged.
using NorvaEngine;

public class WindowBase : MonoBehaviour
{
    const string CloseLine = "window closed: ";

    public bool Closed;

    public virtual void ApplyFonts() { }

    public virtual void Close()
    {
        Closed = true;
        LogUtil.Log(CloseLine, GetType().Name);
    }

    public virtual void OnResponse(BaseDto record) { }
}
