// Rings its event once when the scene starts and writes a line to the console.
// With EVENT_SCENE_UNHANDLED=1 it hands an exception to the engine's catcher on
// the main thread, as the script runtime does with one that nothing caught.
using System;
using System.Reflection;
using NorvaEngine;
using NorvaEngine.Events;

public class Bell : MonoBehaviour
{
    public NorvaEvent onRing = new NorvaEvent();

    void Start()
    {
        Debug.Log("Bell: " + onRing.GetPersistentEventCount() + " persistent listener(s)");
        onRing.Invoke();
        Console.WriteLine("Bell: rung through the console");
        if (Environment.GetEnvironmentVariable("EVENT_SCENE_UNHANDLED") == "1")
        {
            MethodInfo handler = typeof(UnhandledExceptionHandler).GetMethod("HandleUnhandledException", BindingFlags.NonPublic | BindingFlags.Static);
            Exception cracked = new InvalidOperationException("the bell cracked");
            handler.Invoke(null, new object[] { AppDomain.CurrentDomain, new UnhandledExceptionEventArgs(cracked, true) });
            Debug.Log("Bell: still running");
        }
    }
}
