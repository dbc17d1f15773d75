// How an announcing control runs its callbacks: published in its class's
// current field meanwhile, which is cleared again even when a callback
// throws (the list itself logs a throw and goes on with the next entry).
using System.Collections.Generic;

public static class UIAnnouncement
{
    public static void Run<T>(ref T current, T announcer, List<UIEventHook> callbacks) where T : class
    {
        current = announcer;
        try
        {
            UIEventHook.Execute(callbacks);
        }
        finally
        {
            current = null;
        }
    }
}
