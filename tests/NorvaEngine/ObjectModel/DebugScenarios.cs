// Script messages to the engine log.
using System;
using System.Reflection;
using System.Threading;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class DebugScenarios
    {
        public static void LogEachKind()
        {
            GameObject context = new GameObject("context");
            Debug.Log("plain message");
            Debug.LogWarning("warning message", context);
            Debug.LogError("error message");
            Debug.Log(null);
            typeof(Debug).GetMethod("Internal_Log", BindingFlags.NonPublic | BindingFlags.Static).Invoke(null, new object[] { 7, "level seven", null });
            try
            {
                throw new InvalidOperationException("thrown here");
            }
            catch (Exception e)
            {
                Debug.LogException(e, context);
            }
            Assert.Throws<NullReferenceException>(() => Debug.LogWarning(null));
            Assert.Throws<NullReferenceException>(() => Debug.LogError(null, context));
            Debug.DrawRay(Vector3.zero, Vector3.up);
            Assert.IsFalse(Debug.developerConsoleVisible);
            TestNative.DestroyNow(context);
        }

        // The catcher's handler as the domain's event calls it: a chain of three
        // exceptions, a single one, and an object that is not an exception. Each
        // comes on a script-created thread: on the main thread the native half
        // would end the process.
        public static void ReportUnhandled()
        {
            MethodInfo handler = typeof(UnhandledExceptionHandler).GetMethod("HandleUnhandledException", BindingFlags.NonPublic | BindingFlags.Static);
            Exception chain = new InvalidOperationException("outer", new ArgumentException("middle", new FormatException("innermost")));
            foreach (object raised in new object[] { chain, new NotSupportedException("on a thread"), "not an exception" })
            {
                Thread thread = new Thread(() => handler.Invoke(null, new object[] { null, new UnhandledExceptionEventArgs(raised, false) }));
                thread.Start();
                thread.Join();
            }
        }
    }
}
