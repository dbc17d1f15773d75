// The engine's catcher of script exceptions that nothing caught, called as the script
// runtime calls it: with the sender and the event's argument record.
using System;
using System.Reflection;
using System.Threading;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class UnhandledExceptionScenarios
    {
        static void Raise(object exceptionObject)
        {
            Type handler = typeof(Debug).Assembly.GetType("NorvaEngine.UnhandledExceptionHandler");
            Assert.IsNotNull(handler);
            MethodInfo handle = handler.GetMethod("HandleUnhandledException", BindingFlags.NonPublic | BindingFlags.Static);
            handle.Invoke(null, new object[] { AppDomain.CurrentDomain, new UnhandledExceptionEventArgs(exceptionObject, false) });
        }

        // On a script-created thread: on the main thread the native half ends the process.
        static void RaiseOffTheMainThread(object exceptionObject)
        {
            Thread thread = new Thread(() => Raise(exceptionObject));
            thread.Start();
            thread.Join();
        }

        public static void ChainOfThree()
        {
            Exception innermost = new ArgumentException("innermost");
            Exception inner = new InvalidOperationException("inner", innermost);
            RaiseOffTheMainThread(new Exception("outer", inner));
            // Not an exception: nothing is logged, the native handler still runs.
            RaiseOffTheMainThread("not an exception");
        }

        public static void OnAScriptThread()
        {
            Exception failure = null;
            Thread thread = new Thread(() =>
            {
                try
                {
                    Raise(new InvalidOperationException("off the main thread"));
                }
                catch (Exception e)
                {
                    failure = e;
                }
            });
            thread.Start();
            thread.Join();
            Assert.IsNull(failure);
        }
    }
}
