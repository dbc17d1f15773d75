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
        // exceptions on this thread, the same from a script-created thread, and
        // an object that is not an exception.
        public static void ReportUnhandled()
        {
            MethodInfo handler = typeof(UnhandledExceptionHandler).GetMethod("HandleUnhandledException", BindingFlags.NonPublic | BindingFlags.Static);
            Exception chain = new InvalidOperationException("outer", new ArgumentException("middle", new FormatException("innermost")));
            handler.Invoke(null, new object[] { null, new UnhandledExceptionEventArgs(chain, false) });
            Thread thread = new Thread(() => handler.Invoke(null, new object[] { null, new UnhandledExceptionEventArgs(new NotSupportedException("on a thread"), false) }));
            thread.Start();
            thread.Join();
            handler.Invoke(null, new object[] { null, new UnhandledExceptionEventArgs("not an exception", false) });
        }
    }
}
